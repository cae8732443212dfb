// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Trap.h"
#include "platform/Controls.h"
#include "platform/Services.h"

#include <QString>
#include <QStringList>
#include <memory>

class ExcelApplication;
class ExcelWorkbook;
class ExcelWorksheet;
class WorkbookPasswords;

// The PDF names a batch has handed out. A caller that runs many workbooks (the command line)
// asks the run to check each name with it before an older file there is removed and the PDF is
// printed: claim raises a run-time error when the PDF must not be made at that path, and the
// step then leaves that print. The window gives none: a later PDF of the same name replaces
// the earlier one.
class OutputNames
{
  public:
    virtual ~OutputNames() = default;
    // outputPath and workbook as the run holds them (Windows path text); lineTag is the step
    // that would remove the older file.
    virtual void claim(const QString& outputPath, const QString& workbook, int lineTag) = 0;
};

// "Start Exporting To PDF": every workbook of the list, one engine instance each, printed to
// the PDF printer as the export, naming and location options say.
class ExportRun
{
  public:
    static inline const QString kLocation = QStringLiteral("in Quennet2021/08/31.Form1.PushButton2_Click ");
    static inline const QString kNoFilesAdded = QStringLiteral("No files added.");
    static inline const QString kFolderDoesNotExist =
        QStringLiteral("Folder does not exist. Please select another folder.");
    static inline const QString kNoRangeSelected =
        QStringLiteral("You did not select a range. Please try again.");
    static inline const QString kDone = QStringLiteral("Done.");
    static inline const QString kProcessing = QStringLiteral("Processing: ");
    static inline const QString kProgressBarText = QStringLiteral("Progress Bar");
    static constexpr double kWaitAfterWorkbook = 0.2; // seconds

    ExportRun(const Form1Controls& controls, const Services& services, ErrorReporter& reporter);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    void PushButton2_Click();
    // Passwords for the next run (a password file's lines): tried, in this order, on each
    // workbook that needs a password to open, before anyone is asked. The run wipes them at its
    // end, as it wipes every password it was told.
    void givePasswords(QStringList passwords);

    // For a caller that runs the loop over the list itself, one workbook at a time, each perhaps
    // on an engine of its own (the command line): steps 6 and 7 for the entry at this position,
    // with the run's error trap. The list's checks (steps 2 to 5) are the caller's. The calls
    // of one ExportRun are one run as far as passwords go: the given ones, and one that opened
    // a workbook, are tried on every later workbook, and wiped when the ExportRun goes.
    void ExportWorkbookAt(int position);

    // Names checked with outputs before each PDF is made; nullptr (the window's) checks none.
    void setOutputNames(OutputNames* outputs) { m_outputNames = outputs; }
    // Whether the run waits after each workbook (the window's designed pause, which lets the
    // window answer between workbooks and the engine load the next one). A run that nobody
    // watches goes straight on.
    void setWaitAfterWorkbook(bool wait) { m_waitAfterWorkbook = wait; }

    bool ExportInProgress() const { return m_exportInProgress; }
    // Asks the run to end where it next yields between two workbooks: the workbook under way is
    // finished, no later one is started, and "Done." is not said. The command line asks this
    // when it is told to end; the window never does (closing it ends the program at once).
    void requestStop() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested; }
    bool RangeCancelled() const { return m_rangeCancelled; }

  private:
    enum class Mode
    {
        EachSheet,
        ActiveSheet,
        Block,
        AllSheets
    };

    // Ends the work on a workbook whose engine instance is lost.
    struct WorkbookLost
    {
    };

    // Reports the run's errors, and those of the procedures it calls. An engine instance that
    // is lost would fail every later step of its workbook, each with a report, and the run
    // would delete older PDFs that no print can replace: its first error is reported once,
    // naming the workbook, and leaves the steps of that workbook (WorkbookLost).
    class RunReporter : public ErrorReporter
    {
      public:
        RunReporter(ErrorReporter& reporter, const QString& sourcePath)
            : m_reporter(reporter), m_sourcePath(sourcePath)
        {
        }
        void report(const RunTimeError& error, const QString& location, int lineTag) override;

      private:
        ErrorReporter& m_reporter;
        const QString& m_sourcePath;
    };

    // Runs steps 2 to 8; returning means going to step 9.
    void run(Trap& trap);
    // Steps 6 and 7 for the workbook at this position of the list.
    void exportWorkbook(Trap& trap, int counter);
    void exportWorkbookSteps(Trap& trap, int counter);
    void exportEachSheet(Trap& trap);
    // During the wait after a workbook, the engine is idle: it loads the list's next entry, so
    // that the next open only has to take it. Nothing of this is reported.
    void loadNextAhead(int counter);
    // One of the four seventeen-step blocks that build the output path, starting at firstTag.
    // The sheet is the worksheet of the each-sheet loop; the other modes name after the
    // application's active sheet. True when a path for this print was built.
    bool buildOutputPath(Trap& trap, int firstTag, Mode mode, const std::shared_ptr<ExcelWorksheet>& sheet);
    void showMessage(Trap& trap, int tag, const QString& text);
    // Whether the PDF at m_outputPath may be made: asks the output names, if any, reporting a
    // refusal at tag.
    bool outputNameFree(Trap& trap, int tag);

    Form1Controls m_controls;
    Services m_services;
    RunReporter m_reporter;

    QStringList m_givenPasswords;
    // The passwords of the workbooks exported one at a time (ExportWorkbookAt), made at the first.
    std::unique_ptr<WorkbookPasswords> m_batchPasswords;
    bool m_exportInProgress = false;
    bool m_rangeCancelled = false;
    bool m_stopRequested = false;
    OutputNames* m_outputNames = nullptr;
    bool m_waitAfterWorkbook = true;

    // The run's variables, kept between workbooks as the handler's locals are.
    QString m_sourcePath;
    QString m_baseName;
    QString m_outputPath;
    int m_lastRow = 0;
    int m_lastColumn = 0;
    int m_count = 0; // the loop's bound
    std::shared_ptr<ExcelApplication> m_application;
    std::shared_ptr<ExcelWorkbook> m_workbook;
};
