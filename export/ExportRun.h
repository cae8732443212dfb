#pragma once

#include "common/Trap.h"
#include "platform/Controls.h"
#include "platform/Services.h"

#include <QString>
#include <memory>

class ExcelApplication;
class ExcelWorkbook;
class ExcelWorksheet;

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
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    void PushButton2_Click();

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

    Form1Controls m_controls;
    Services m_services;
    RunReporter m_reporter;

    bool m_exportInProgress = false;
    bool m_rangeCancelled = false;
    bool m_stopRequested = false;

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
