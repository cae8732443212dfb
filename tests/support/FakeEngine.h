// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"
#include "platform/Printers.h"
#include "platform/RunTimeError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Registry;

// A spreadsheet engine described by data: workbooks by path, their sheets and what each holds,
// failures on cue, and the user's answers to the range picker. Everything done to it is
// recorded, so a test can check what the program asked of the engine and in what order.

struct FakeSheetSpec
{
    QString name;
    bool visible = true;
    // The used range's last row and column: 1 and 1 for an empty sheet (its used range is A1).
    int lastRow = 1;
    int lastColumn = 1;
    QString a1;    // the displayed text of A1
    int index = 0; // the sheet's Index; 0 means its position among the listed sheets
};

// What the user does when the range picker is shown.
struct FakeBlockAnswer
{
    bool cancel = true;
    QString sheet;   // the sheet the block is chosen on; it becomes the active sheet
    QString address; // e.g. "$A$1:$C$4"

    static FakeBlockAnswer cancelled() { return {}; }
    static FakeBlockAnswer pick(const QString& sheet, const QString& address)
    {
        return {false, sheet, address};
    }
};

struct FakeWorkbookLayout
{
    QList<FakeSheetSpec> sheets;
    int activeSheet = 1; // 1-based position of the sheet that is active once the workbook opens
    // Workbooks.Open raises this (e.g. 1004 "The file is password-protected.").
    std::optional<RunTimeError> openError;
    // The password to open the workbook: Workbooks.Open asks the password source for it, as the
    // real engine does, and fails when the source gives up; a load ahead tries only the
    // source's known passwords.
    std::optional<QString> password;
    // The answers to the range picker, one per call; when none is left, the picker is cancelled.
    QList<FakeBlockAnswer> blockAnswers;
};

// A named operation that fails. Operation names are those of FakeOp below; workbook and sheet
// narrow the failure to one workbook path or sheet name (empty: any). The first `skip`
// matching calls go through; then `times` calls fail (-1: every one).
struct FakeFailure
{
    QString operation;
    RunTimeError error = RunTimeError::engineError(QStringLiteral("Method failed"));
    QString workbook;
    QString sheet;
    int skip = 0;
    int times = -1;
    int seen = 0; // matching calls so far
    // The failure is the engine dying (or hanging until its deadline): the instance is lost,
    // and this and every later call on it raise EngineInstanceLost with this error.
    bool losesInstance = false;
};

namespace FakeOp {
inline const QString CreateObject = QStringLiteral("CreateObject");
inline const QString GetObject = QStringLiteral("GetObject");
inline const QString ApplicationName = QStringLiteral("Application.Name");
inline const QString WorkbooksOpen = QStringLiteral("Workbooks.Open");
inline const QString WorkbooksCount = QStringLiteral("Workbooks.Count");
inline const QString WorkbooksItem = QStringLiteral("Workbooks");
inline const QString ActiveWorkbook = QStringLiteral("ActiveWorkbook");
inline const QString ActiveSheet = QStringLiteral("ActiveSheet");
inline const QString SelectedSheetsPrintOut = QStringLiteral("SelectedSheets.PrintOut");
inline const QString Visible = QStringLiteral("Visible");
inline const QString SetVisible = QStringLiteral("Visible=");
inline const QString InputBox = QStringLiteral("InputBox");
inline const QString ActivePrinter = QStringLiteral("ActivePrinter");
inline const QString SetActivePrinter = QStringLiteral("ActivePrinter=");
inline const QString DisplayAlerts = QStringLiteral("DisplayAlerts=");
inline const QString Quit = QStringLiteral("Quit");
inline const QString Worksheets = QStringLiteral("Worksheets");
inline const QString WorkbookPrintOut = QStringLiteral("Workbook.PrintOut");
inline const QString Close = QStringLiteral("Close");
inline const QString Select = QStringLiteral("Select");
inline const QString UsedRangeRows = QStringLiteral("UsedRange.Rows");
inline const QString UsedRangeColumns = QStringLiteral("UsedRange.Columns");
inline const QString Cells = QStringLiteral("Cells");
inline const QString Index = QStringLiteral("Index");
inline const QString Name = QStringLiteral("Name");
inline const QString SheetVisible = QStringLiteral("Worksheet.Visible");
inline const QString RangePrintOut = QStringLiteral("Range.PrintOut");
inline const QString SetPdfOutput = QStringLiteral("SetPdfOutput");
// Cues only (never in the log): a load ahead of the workbook fails, the document is not held.
inline const QString LoadAhead = QStringLiteral("LoadAhead");
} // namespace FakeOp

// One print job as the engine sent it.
struct FakePrintJob
{
    enum class What
    {
        Workbook,
        SelectedSheets,
        Range
    };

    int instance = 0;
    QString workbook; // path as opened
    QString printer;  // the active printer text at the time of the job
    What what = What::Workbook;
    QStringList sheets; // the sheets that went into the job, in order
    QString range;      // the block's address for a range job
    int copies = 0;
    bool collate = false;
    // "OutputFile" of the printer's registry key at the time of the job, when a registry is attached.
    std::optional<QString> outputFile;
    // How the engine was told to make its PDFs at the time of the job.
    PdfOutput output;
};

class FakeEngine;
class FakeApplication;
class FakeWorkbook;

// One engine instance. Its state is public for tests to read.
class FakeApplication : public ExcelApplication, public std::enable_shared_from_this<FakeApplication>
{
  public:
    FakeApplication(FakeEngine& engine, int id, QString name);

    QString defaultProperty() override;
    std::shared_ptr<ExcelWorkbook> workbooksOpen(const QString& path) override;
    int workbooksCount() override;
    std::shared_ptr<ExcelWorkbook> workbooks(int n) override;
    std::shared_ptr<ExcelWorkbook> activeWorkbook() override;
    std::shared_ptr<ExcelWorksheet> activeSheet() override;
    void printOutSelectedSheets(int copies, bool collate) override;
    void renderSelectedSheetsPrintOut() override;
    bool visible() override;
    void setVisible(bool visible) override;
    std::shared_ptr<ExcelRange> inputBoxRange(const QString& prompt, int type) override;
    QString activePrinter() override;
    void setActivePrinter(const QString& printer) override;
    void setDisplayAlerts(bool displayAlerts) override;
    void quit() override;

    const int id;
    const QString name;
    bool hasQuit = false;
    // Set when a cued failure lost the instance: every later call raises it again.
    std::optional<RunTimeError> lostReason;
    bool isVisible = false;
    QList<bool> visibleChanges;
    std::optional<bool> displayAlerts;
    QString printer;
    std::vector<std::shared_ptr<FakeWorkbook>> openWorkbooks; // in the order opened, closed ones removed
    QStringList inputBoxPrompts;
    QList<int> inputBoxTypes;
    QList<bool> visibleAtInputBox; // whether the window was shown when the picker came up

    // Internal: checks that the instance still lives, records the call and raises a cued failure.
    void call(const QString& operation, const QString& detail = {}, const QString& workbook = {},
              const QString& sheet = {});
    FakeEngine& engine() { return m_engine; }

  private:
    std::shared_ptr<FakeWorkbook> requireActiveWorkbook();
    FakeEngine& m_engine;
};

class FakeWorksheet;

class FakeWorkbook : public ExcelWorkbook, public std::enable_shared_from_this<FakeWorkbook>
{
  public:
    FakeWorkbook(FakeApplication& app, QString path, const FakeWorkbookLayout& layout);
    void init();

    std::vector<std::shared_ptr<ExcelWorksheet>> worksheets() override;
    void printOut(int copies, bool collate) override;
    void renderPrintOut() override;
    void close() override;

    FakeApplication& app;
    const QString path;
    FakeWorkbookLayout layout;
    std::vector<std::shared_ptr<FakeWorksheet>> sheets;
    int active = 1;      // 1-based position of the active sheet
    QList<int> selected; // positions of the selected sheets of the window
    bool closed = false;
    int blockAnswersUsed = 0;

    void call(const QString& operation, const QString& detail = {}, const QString& sheet = {});
};

class FakeWorksheet : public ExcelWorksheet
{
  public:
    FakeWorksheet(FakeWorkbook& book, int position, FakeSheetSpec layout);

    void select() override;
    int usedRangeLastRow() override;
    int usedRangeLastColumn() override;
    QString cellText(int row, int column) override;
    int index() override;
    QString name() override;
    bool visible() override;

    FakeWorkbook& book;
    const int position;
    FakeSheetSpec layout;

    bool hasContent() const { return layout.lastRow > 1 || layout.lastColumn > 1 || !layout.a1.isEmpty(); }
};

class FakeRange : public ExcelRange
{
  public:
    FakeRange(FakeWorkbook& book, int sheetPosition, QString address);
    void printOut(int copies, bool collate) override;
    void renderPrintOut() override;

    FakeWorkbook& book;
    const int sheetPosition;
    const QString address;
};

class FakeEngine : public ExcelEngine
{
  public:
    FakeEngine();

    std::shared_ptr<ExcelApplication> createApplication() override;
    std::shared_ptr<ExcelApplication> getActiveApplication() override;
    // The document loaded ahead is the workbook's layout as described at the time of the
    // request, with its file's version; an open of the same path takes it while that version
    // is unchanged. A workbook that is not described, or whose open fails, holds nothing.
    void loadAhead(const QString& path, NextUse use) override;
    void discardLoadAhead() override;
    void setPasswordSource(PasswordSource* source) override { passwordSource = source; }
    // Logged as "#0 SetPdfOutput archival=<bool> fit=<as-set-up|page-width|one-page>"; a failure
    // cued on FakeOp::SetPdfOutput is raised and changes nothing.
    void setPdfOutput(const PdfOutput& output) override;

    // --- The description -------------------------------------------------------------------
    // Adds the workbooks, failures and running instance of a JSON description:
    //   { "workbooks": { "C:\\Data\\Q1.xlsx": {
    //         "sheets": [ { "name": "Sales", "lastRow": 5, "lastColumn": 3, "a1": "Region",
    //                       "visible": true, "index": 0 } ],
    //         "activeSheet": 1, "password": "secret",
    //         "openError": { "number": 1004, "description": "The file is password-protected." },
    //         "blockAnswers": [ { "cancel": true }, { "sheet": "Sales", "address": "$A$1:$B$2" } ] } },
    //     "failures": [ { "operation": "Select", "workbook": "", "sheet": "Notes", "skip": 0,
    //                     "times": -1, "number": 1004, "description": "Select method failed",
    //                     "losesInstance": false } ],
    //     "runningInstance": "Microsoft Excel" }
    // Every member but a sheet's name may be left out. Returns false, changing nothing, for text
    // that is not such a description.
    bool loadJson(const QByteArray& json);
    // Workbooks by path as Workbooks.Open is given it; a path not described here fails to open.
    QHash<QString, FakeWorkbookLayout> workbooks;
    void addWorkbook(const QString& path, const FakeWorkbookLayout& layout)
    {
        workbooks.insert(path, layout);
    }
    QList<FakeFailure> failures;
    void failOn(const QString& operation, const RunTimeError& error, const QString& workbook = {},
                const QString& sheet = {}, int skip = 0, int times = -1)
    {
        failures.append({operation, error, workbook, sheet, skip, times, 0});
    }
    // The engine dies at the matching call: the instance is lost from there on.
    void loseInstanceOn(const QString& operation, const RunTimeError& error, const QString& workbook = {},
                        const QString& sheet = {}, int skip = 0)
    {
        failures.append({operation, error, workbook, sheet, skip, 1, 0, true});
    }
    // The name of the instance the user already runs (its default property); none when unset.
    std::optional<QString> runningInstanceName;
    // The printers the engine knows when no Printers is attached: "<device> on <port>".
    QStringList knownPrinters{QStringLiteral("Office Printer on LPT1:"),
                              QStringLiteral("Kestrane PDF Writer on CPW2:")};
    // The active printer of every new instance (always accepted as a printer text).
    QString defaultPrinter = QStringLiteral("Office Printer on LPT1:");

    // When set, each job is rendered as a small PDF (one page per printed sheet or block,
    // holding the workbook's file name, the sheet's name and A1 text, or the block) and handed
    // to these printers, as the real engine does; the known printers are then theirs.
    Printers* printers = nullptr;
    // When set, each job records the printer's "OutputFile" value at the time of the job.
    Registry* registry = nullptr;
    // False: requests to load ahead are ignored, as by an engine that cannot.
    bool loadsAhead = true;
    // The version of each workbook's file on disk (0 when unset): a test raises it, and changes
    // the description, to stand for a file replaced while a document of it is held.
    QHash<QString, int> fileVersions;
    // Runs at every request to load ahead, before the document is loaded.
    std::function<void(const QString& path)> onLoadAhead;
    // Runs at every recorded call, with its log line, before a cued failure is raised.
    std::function<void(const QString& line)> onCall;
    // Runs when a print is rendered ahead of its hand-over ("Workbook", "SelectedSheets" or
    // "Range"); such a rendering is not logged.
    std::function<void(const QString& what)> onRender;

    // --- What happened ---------------------------------------------------------------------
    std::vector<std::shared_ptr<FakeApplication>> instances; // created by CreateObject, in order
    std::shared_ptr<FakeApplication> runningInstance;        // the one handed out by GetObject
    // "#<instance> <operation> <detail>", e.g. "#1 Select Sheet1", "#1 Visible=True", "#0 GetObject".
    QStringList log;
    QList<FakePrintJob> jobs;
    PdfOutput pdfOutput;      // as last set
    QStringList opened;       // paths passed to Workbooks.Open, in order (failed ones too)
    QStringList loadedAhead;  // paths whose load ahead was asked for, in order
    QList<NextUse> aheadUses; // and what each request said would come next
    QStringList takenAhead;   // paths whose open took the document loaded ahead, in order
    int discardedAhead = 0;   // documents loaded ahead and thrown away unused
    struct AheadDocument
    {
        QString path;
        int version = 0;
        FakeWorkbookLayout layout;
    };
    std::optional<AheadDocument> ahead;       // the document held now
    PasswordSource* passwordSource = nullptr; // as set by the program
    // Every password tried on a protected workbook, "<path>: <password>", in order; "(ahead)"
    // before the path marks one tried by a load ahead.
    QStringList passwordsTried;
    // Internal: the document loaded ahead for this open, if it may be taken; any other is
    // thrown away.
    std::optional<FakeWorkbookLayout> takeAhead(const QString& path);

    int quitCount() const;
    // The log lines of one operation ("Select", "Workbooks.Open" ...), without the instance.
    QStringList calls(const QString& operation) const;

    // Internal.
    // Logs the call and raises a cued failure that matches it (unless failures are not applied).
    void record(int instance, const QString& operation, const QString& detail, const QString& workbook,
                const QString& sheet, bool applyFailures = true);
    QStringList printerTexts();
    // Asks the password source for the workbook's password until it fits; raises when the
    // source gives up, or when there is none.
    void askPassword(const QString& path, const QString& password);
    void submit(FakeApplication& app, FakePrintJob job, const QList<QStringList>& pages);

  private:
    int m_nextId = 1;
};

// Writes a minimal, valid PDF with one page per entry, each page showing its lines of text.
void WriteSimplePdf(const QString& hostPath, const QList<QStringList>& pages);
