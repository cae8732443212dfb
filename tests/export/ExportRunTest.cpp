// SPDX-License-Identifier: GPL-3.0-or-later

// The export run on a fake engine described by data: output paths for every mode, naming rule
// and location, what was printed and in which order, the messages and the progress bar, and
// how the run behaves when parts of it fail.

#include "ExportHarness.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using What = FakePrintJob::What;

namespace {

// Indices into the fake controls' option array, handed to setExportMode; the naming values below
// index the same array.
enum ModeOption
{
    EachSheet = 2,
    ActiveSheet = 3,
    Block = 4,
    AllSheets = 1
};
enum NamingOption
{
    FileName = 5,
    SheetName = 6,
    FileAndSheetName = 7
};

// A dot inside the base name must survive the removal of the extension, and the share path holds
// spaces, an umlaut, an ampersand and a hash.
const QString kBookA = u"C:\\Data\\Q1.report.xlsx"_s;
const QString kBookB = u"\\\\srv\\share\\Bücher & Co #1.xlsx"_s;
// Parentheses and a percent sign in the sheet name must reach the PDF name unchanged.
const QString kSheetB = u"Kosten (netto) 50%"_s;

// Q1.report.xlsx: a sheet with data, one with text in A1 only (the active one), an empty one.
FakeWorkbookLayout bookA()
{
    FakeWorkbookLayout layout;
    layout.sheets = {sheet(u"Sheet1"_s, 3, 2, u"Region"_s), sheet(u"Summary"_s, 1, 1, u"Total"_s),
                     sheet(u"Empty"_s, 1, 1)};
    // Index 2 is the second sheet, Summary, which the cases expect as the active one.
    layout.activeSheet = 2;
    // One block pick per instance: the Sheet1 range handed back when block mode asks.
    layout.blockAnswers = {FakeBlockAnswer::pick(u"Sheet1"_s, u"$A$1:$B$3"_s)};
    return layout;
}

// A workbook on a network share whose file and sheet names hold characters that must survive.
FakeWorkbookLayout bookB()
{
    FakeWorkbookLayout layout;
    layout.sheets = {sheet(kSheetB, 4, 4, u"Kosten"_s)};
    layout.blockAnswers = {FakeBlockAnswer::pick(kSheetB, u"$B$2:$C$4"_s)};
    return layout;
}

// Each row is run against every location case; the expected paths are these names with the
// location's folder in front and .pdf after.
struct NamingCase
{
    const char* label;
    ModeOption mode;
    NamingOption naming;
    QStringList printedA; // names of the PDFs of Q1.report.xlsx, in order
    QString emptyA;       // each-sheet mode: the empty sheet's name, neither removed nor printed
    QStringList printedB;
    // The kind of print every job must be, the same for both workbooks.
    What what;
    QList<QStringList> sheetsA; // the sheets of each job of Q1.report.xlsx
};

const QString kA = u"Q1.report"_s;
const QString kB = u"Bücher & Co #1"_s;

// Each-sheet mode numbers PDFs by sheet position, so the empty third sheet would have taken _3;
// the all-sheets job leaves out the empty sheet but still takes its sheet name from the active
// one, Summary.
const NamingCase kNamingCases[] = {
    {"EachSheet_FileName",
     EachSheet,
     FileName,
     {u"Q1.report_1"_s, u"Q1.report_2"_s},
     u"Q1.report_3"_s,
     {u"Bücher & Co #1_1"_s},
     What::SelectedSheets,
     {{u"Sheet1"_s}, {u"Summary"_s}}},
    {"EachSheet_SheetName",
     EachSheet,
     SheetName,
     {u"Sheet1"_s, u"Summary"_s},
     u"Empty"_s,
     {kSheetB},
     What::SelectedSheets,
     {{u"Sheet1"_s}, {u"Summary"_s}}},
    {"EachSheet_FileAndSheetName",
     EachSheet,
     FileAndSheetName,
     {u"Q1.report - Sheet1"_s, u"Q1.report - Summary"_s},
     u"Q1.report - Empty"_s,
     {u"Bücher & Co #1 - Kosten (netto) 50%"_s},
     What::SelectedSheets,
     {{u"Sheet1"_s}, {u"Summary"_s}}},
    {"ActiveSheet_FileName", ActiveSheet, FileName, {kA}, {}, {kB}, What::SelectedSheets, {{u"Summary"_s}}},
    {"ActiveSheet_SheetName",
     ActiveSheet,
     SheetName,
     {u"Summary"_s},
     {},
     {kSheetB},
     What::SelectedSheets,
     {{u"Summary"_s}}},
    {"ActiveSheet_FileAndSheetName",
     ActiveSheet,
     FileAndSheetName,
     {u"Q1.report - Summary"_s},
     {},
     {u"Bücher & Co #1 - Kosten (netto) 50%"_s},
     What::SelectedSheets,
     {{u"Summary"_s}}},
    // The block is chosen on Sheet1, so Sheet1 is the active sheet that names it.
    {"Block_FileName", Block, FileName, {kA}, {}, {kB}, What::Range, {{u"Sheet1"_s}}},
    {"Block_SheetName", Block, SheetName, {u"Sheet1"_s}, {}, {kSheetB}, What::Range, {{u"Sheet1"_s}}},
    {"Block_FileAndSheetName",
     Block,
     FileAndSheetName,
     {u"Q1.report - Sheet1"_s},
     {},
     {u"Bücher & Co #1 - Kosten (netto) 50%"_s},
     What::Range,
     {{u"Sheet1"_s}}},
    {"AllSheets_FileName",
     AllSheets,
     FileName,
     {kA},
     {},
     {kB},
     What::Workbook,
     {{u"Sheet1"_s, u"Summary"_s}}},
    {"AllSheets_SheetName",
     AllSheets,
     SheetName,
     {u"Summary"_s},
     {},
     {kSheetB},
     What::Workbook,
     {{u"Sheet1"_s, u"Summary"_s}}},
    {"AllSheets_FileAndSheetName",
     AllSheets,
     FileAndSheetName,
     {u"Q1.report - Summary"_s},
     {},
     {u"Bücher & Co #1 - Kosten (netto) 50%"_s},
     What::Workbook,
     {{u"Sheet1"_s, u"Summary"_s}}},
};

// Where the PDFs go; folderA and folderB differ only when each workbook's own folder is used.
struct LocationCase
{
    const char* label;
    QString folderText; // Text1 with Option8; empty means Option9
    QString folderA;    // where the PDFs of each workbook go, as the path must read
    QString folderB;
};

// A folder typed without its trailing backslash still gets one in the built paths, and the
// workbook-folder case takes each workbook's folder, the share included.
const LocationCase kLocationCases[] = {
    {"FolderWithTrailingBackslash", u"D:\\Out\\"_s, u"D:\\Out\\"_s, u"D:\\Out\\"_s},
    {"FolderWithoutTrailingBackslash", u"D:\\Out"_s, u"D:\\Out\\"_s, u"D:\\Out\\"_s},
    {"NetworkFolder", u"\\\\nas\\pdf\\"_s, u"\\\\nas\\pdf\\"_s, u"\\\\nas\\pdf\\"_s},
    {"WorkbookFolder", {}, u"C:\\Data\\"_s, u"\\\\srv\\share\\"_s},
};

// Joins folder, name and .pdf with nothing in between, so the folder must already end in a
// backslash, as every folderA and folderB does.
QStringList inFolder(const QString& folder, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out.append(folder + n + u".pdf"_s);
    return out;
}

// Parameterised over the cross product of the two tables: 12 naming cases times 4 locations, 48
// tests.
class ExportPaths : public ::testing::TestWithParam<std::tuple<NamingCase, LocationCase>>
{
};

TEST_P(ExportPaths, NamesPlacesAndPrintsEveryWorkbook)
{
    const auto& [naming, location] = GetParam();
    ExportHarness h;
    h.setExportMode(naming.mode);
    h.setNaming(naming.naming);
    // Both spellings of the output folder exist, so the case without the trailing backslash passes
    // the existence check while its paths still get the backslash.
    h.fileSystem.folders = {u"D:\\Out\\"_s, u"D:\\Out"_s, u"\\\\nas\\pdf\\"_s};
    if (location.folderText.isEmpty()) {
        // Unknown to the file system: were it checked, the folder-missing message would replace
        // Done.
        h.controls.text1.setText(u"D:\\Missing\\"_s); // not looked at
        h.useWorkbookFolder();
    } else {
        h.setOutputFolder(location.folderText);
    }
    h.addWorkbook(kBookA, bookA());
    h.addWorkbook(kBookB, bookB());

    h.click();

    // Workbook A's PDFs first, then B's, as the list is worked in order.
    QStringList printed =
        inFolder(location.folderA, naming.printedA) + inFolder(location.folderB, naming.printedB);
    // Only a path that is printed again is cleared first.
    const QStringList removed = printed;

    // With removed equal to printed, every print must be preceded by a delete attempt of the same
    // path, one for one and in the same order.
    EXPECT_EQ(h.printedPaths(), printed);
    EXPECT_EQ(h.fileSystem.deleteAttempts, removed);
    EXPECT_TRUE(h.reporter.reports.isEmpty()) << h.reporter.reports.first().description.toStdString();
    EXPECT_EQ(h.messageTexts(), QStringList{u"Done."_s});

    // Stops on a count mismatch so the index loop below cannot run past the jobs.
    ASSERT_EQ(h.engine.jobs.size(), printed.size());
    for (qsizetype i = 0; i < h.engine.jobs.size(); ++i) {
        const FakePrintJob& job = h.engine.jobs[i];
        EXPECT_EQ(job.what, naming.what);
        // Every job goes to the PDF printer, the second entry of officeAndPdfPrinters, written as
        // its name, " on ", then its port.
        EXPECT_EQ(job.printer, u"Kestrane PDF Writer on CPW2:"_s);
        EXPECT_EQ(job.copies, 1);
        EXPECT_TRUE(job.collate);
        // Workbook A's jobs come first and sheetsA has one entry per A job, so any later index is
        // B's single job on its one sheet.
        if (i < naming.sheetsA.size()) {
            EXPECT_EQ(job.workbook, kBookA);
            EXPECT_EQ(job.sheets, naming.sheetsA[i]);
        } else {
            EXPECT_EQ(job.workbook, kBookB);
            EXPECT_EQ(job.sheets, QStringList{kSheetB});
        }
    }
    if (naming.what == What::Range) {
        // Only the first job, A's block, has its range checked.
        EXPECT_EQ(h.engine.jobs[0].range, u"$A$1:$B$3"_s);
        for (const auto& app : h.engine.instances) {
            // Each instance asks for its block exactly once and is visible while it asks.
            EXPECT_EQ(app->inputBoxPrompts, QStringList{u"Highlight a block of cells with mouse"_s});
            EXPECT_EQ(app->inputBoxTypes, QList<int>{8});
            EXPECT_EQ(app->visibleAtInputBox, QList<bool>{true});
            // Shown for the pick and hidden again afterwards, in that order.
            EXPECT_EQ(app->visibleChanges, (QList<bool>{true, false}));
        }
    }

    // One instance per workbook, each ended as designed.
    ASSERT_EQ(h.engine.instances.size(), 2u);
    for (const auto& app : h.engine.instances) {
        EXPECT_TRUE(app->hasQuit);
        EXPECT_EQ(app->displayAlerts, std::optional<bool>(false));
        // The office printer, first entry of the harness list, is active again at the end even
        // though every job went to the PDF printer.
        EXPECT_EQ(app->printer, u"Office Printer on LPT1:"_s) << "the active printer is put back";
    }
    EXPECT_EQ(h.engine.opened, (QStringList{kBookA, kBookB}));
    // Two workbooks: 1 of 2 reached gives 50, 2 of 2 gives 100, then the bar is reset to 0 with
    // its caption restored.
    EXPECT_EQ(h.controls.progressBar1.values, (QList<double>{50.0, 100.0, 0.0}));
    EXPECT_EQ(h.controls.progressBar1.texts,
              (QStringList{u"Processing: Q1.report.xlsx"_s, u"Processing: Bücher & Co #1.xlsx"_s,
                           u"Progress Bar"_s}));
    // The hourglass set for the run must be undone when it ends.
    EXPECT_EQ(h.controls.window.mousePointer(), MousePointer::Default);
    EXPECT_FALSE(h.run->ExportInProgress());
}

INSTANTIATE_TEST_SUITE_P(ModesNamingLocations, ExportPaths,
                         ::testing::Combine(::testing::ValuesIn(kNamingCases),
                                            ::testing::ValuesIn(kLocationCases)),
                         [](const auto& info) {
                             // Test names join the two labels, as in
                             // EachSheet_FileName_NetworkFolder.
                             return std::string(std::get<0>(info.param).label) + "_" +
                                    std::get<1>(info.param).label;
                         });

// ---------------------------------------------------------------------------------------------

void expectProgress(const QList<double>& actual, const QList<double>& expected)
{
    // ASSERT so that a size mismatch stops before the loop indexes past the shorter list;
    // EXPECT_NEAR allows for rounding of values such as thirds.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "value " << i;
}

// One 2 by 2 sheet with text in A1, so it passes the emptiness test.
FakeWorkbookLayout oneSheetBook(const QString& sheetName = u"Sheet1"_s)
{
    FakeWorkbookLayout layout;
    layout.sheets = {sheet(sheetName, 2, 2, u"x"_s)};
    return layout;
}

TEST(ExportRunTest, StopsBeforeAnyWorkbookWhenAPreconditionFails)
{
    // exports tells whether the one workbook must reach the engine: an instance made and one job
    // printed.
    struct Case
    {
        const char* label;
        bool emptyList;
        QString folderText;
        bool workbookFolder;
        std::optional<QString> running; // the name of an instance the user runs
        MsgBoxResult answer;
        QStringList messages;
        bool exports;
    };
    // Matched exactly, including its lone carriage return after the first sentence and the two
    // carriage-return line-feed pairs before the question.
    const QString warning = u"Excel may be open. It is recommended that you close Excel first.\r"
                            "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
                            "Would you like to proceed anyway?"_s;
    // Each failing check shows just its own message and no instance is made; an instance running
    // under another name raises no warning, and answering Yes to the warning goes ahead.
    const Case cases[] = {
        {"empty list",
         true,
         u"D:\\Out\\"_s,
         false,
         std::nullopt,
         MsgBoxResult::Ok,
         {u"No files added."_s},
         false},
        {"missing folder",
         false,
         u"D:\\Gone\\"_s,
         false,
         std::nullopt,
         MsgBoxResult::Ok,
         {u"Folder does not exist. Please select another folder."_s},
         false},
        {"missing folder text with the workbook's folder",
         false,
         u"D:\\Gone\\"_s,
         true,
         std::nullopt,
         MsgBoxResult::Ok,
         {u"Done."_s},
         true},
        {"engine running, answer No",
         false,
         u"D:\\Out\\"_s,
         false,
         u"Microsoft Excel"_s,
         MsgBoxResult::No,
         {warning},
         false},
        {"engine running, answer Yes",
         false,
         u"D:\\Out\\"_s,
         false,
         u"Microsoft Excel"_s,
         MsgBoxResult::Yes,
         {warning, u"Done."_s},
         true},
        {"another application answers",
         false,
         u"D:\\Out\\"_s,
         false,
         u"Calc"_s,
         MsgBoxResult::Ok,
         {u"Done."_s},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExportHarness h;
        h.fileSystem.folders = {u"D:\\Out\\"_s};
        h.setOutputFolder(c.folderText);
        if (c.workbookFolder)
            h.useWorkbookFolder();
        h.engine.runningInstanceName = c.running;
        // The one answer the warning box gets; cases without the warning never use it.
        h.fakes.ui.nextAnswers = {c.answer};
        if (!c.emptyList)
            h.addWorkbook(u"C:\\Data\\A.xlsx"_s, oneSheetBook());

        h.click();

        EXPECT_EQ(h.messageTexts(), c.messages);
        EXPECT_EQ(h.engine.instances.empty(), !c.exports);
        EXPECT_EQ(h.engine.jobs.size(), c.exports ? 1 : 0);
        EXPECT_TRUE(h.reporter.reports.isEmpty());
        EXPECT_FALSE(h.run->ExportInProgress());
        for (const ShownMessage& m : h.fakes.ui.messages) {
            // Every box has no icon and an empty title; only the warning may have buttons other
            // than Ok.
            EXPECT_EQ(m.icon, MsgBoxIcon::None);
            EXPECT_TRUE(m.title.isEmpty()) << "the application title";
            if (m.text != warning) {
                EXPECT_EQ(m.buttons, MsgBoxButtons::Ok);
            }
        }
        // The user's own instance is only asked for its name.
        if (h.engine.runningInstance) {
            EXPECT_FALSE(h.engine.runningInstance->hasQuit);
            EXPECT_TRUE(h.engine.runningInstance->openWorkbooks.empty());
        }
    }
}

TEST(ExportRunTest, ProgressShowsTheShareOfWorkbooksReached)
{
    ExportHarness h;
    h.setOutputFolder(u"D:\\Out\\"_s);
    h.fileSystem.folders = {u"D:\\Out\\"_s};
    for (const char* name : {"a", "b", "c"})
        h.addWorkbook(u"C:\\W\\"_s + QString::fromLatin1(name) + u".xlsx"_s, oneSheetBook());

    QList<int> pointersDuringRun;
    // Lines tagged #0 belong to the look for a running instance, made before the hourglass is set;
    // every later engine call must see the hourglass.
    h.engine.onCall = [&](const QString& line) {
        if (!line.startsWith(u"#0 "_s)) // the look for the user's own instance comes first
            pointersDuringRun.append(h.controls.window.mousePointer());
    };
    h.click();

    // Three workbooks: 100/3, 200/3, then 100, and 0 when the bar is reset.
    expectProgress(h.controls.progressBar1.values, {33.333333333, 66.666666667, 100.0, 0.0});
    EXPECT_EQ(h.controls.progressBar1.text(), u"Progress Bar"_s);
    EXPECT_EQ(h.controls.window.mousePointer(), MousePointer::Default);
    for (int p : pointersDuringRun)
        ASSERT_EQ(p, MousePointer::Hourglass);
}

TEST(ExportRunTest, EndsEachWorkbookAfterTheWaitWithoutPrompts)
{
    ExportHarness h;
    h.setOutputFolder(u"D:\\Out\\"_s);
    h.fileSystem.folders = {u"D:\\Out\\"_s};
    h.addWorkbook(u"C:\\W\\a.xlsx"_s, oneSheetBook());
    // The fake clock starts at a set value and is read at the print and at the close, so the time
    // between them can be measured.
    h.fakes.ui.clockNow = 36000.0;
    double printedAt = -1, closedAt = -1;
    h.engine.onCall = [&](const QString& line) {
        if (line.contains(u"PrintOut"_s))
            printedAt = h.fakes.ui.clockNow;
        if (line.endsWith(u" Close"_s))
            closedAt = h.fakes.ui.clockNow;
    };
    h.click();

    // The last three calls: alerts off, close, quit, in that order and nothing after them.
    const QStringList tail = h.engine.log.mid(h.engine.log.size() - 3);
    EXPECT_EQ(tail, (QStringList{u"#1 DisplayAlerts=False"_s, u"#1 Close"_s, u"#1 Quit"_s}));
    ASSERT_GE(printedAt, 0);
    EXPECT_GE(closedAt - printedAt, 0.2) << "the 0.2 s wait comes before the close";
}

// Hidden sheets are passed over: no selection, no report, no PDF, and a file at the path the
// sheet would have had stays.
TEST(ExportRunTest, EachSheetModePassesOverHiddenSheets)
{
    ExportHarness h;
    h.setExportMode(EachSheet);
    h.setNaming(FileName);
    h.setOutputFolder(u"D:\\Out\\"_s);
    h.fileSystem.folders = {u"D:\\Out\\"_s};
    // The path the hidden second sheet would take; numbers follow sheet positions, so Third prints
    // as Book_3 and this file must stay untouched.
    h.fileSystem.files.insert(u"D:\\Out\\Book_2.pdf"_s, "old");
    FakeWorkbookLayout layout;
    layout.sheets = {sheet(u"First"_s, 2, 2, u"one"_s), sheet(u"Secret"_s, 5, 5, u"two"_s, false),
                     sheet(u"Third"_s, 1, 1, u"three"_s)};
    h.addWorkbook(u"C:\\W\\Book.xlsx"_s, layout);

    h.click();

    EXPECT_EQ(h.printedPaths(), (QStringList{u"D:\\Out\\Book_1.pdf"_s, u"D:\\Out\\Book_3.pdf"_s}));
    EXPECT_EQ(h.engine.jobs[0].sheets, QStringList{u"First"_s});
    EXPECT_EQ(h.engine.jobs[1].sheets, QStringList{u"Third"_s});
    // Only the visible sheets are selected.
    EXPECT_EQ(h.engine.calls(FakeOp::Select), (QStringList{u"Select First"_s, u"Select Third"_s}));
    EXPECT_TRUE(h.reporter.reports.isEmpty());
    EXPECT_FALSE(h.fileSystem.deleteAttempts.contains(u"D:\\Out\\Book_2.pdf"_s));
    EXPECT_EQ(h.fileSystem.files.value(u"D:\\Out\\Book_2.pdf"_s), QByteArray("old"));
    EXPECT_EQ(h.messageTexts(), QStringList{u"Done."_s});
}

// A workbook that cannot be opened is reported once and left alone; the others go ahead.
TEST(ExportRunTest, AWorkbookThatCannotBeOpenedIsReportedOnceAndSkipped)
{
    ExportHarness h;
    h.setOutputFolder(u"D:\\Out\\"_s);
    h.fileSystem.folders = {u"D:\\Out\\"_s};
    // An old PDF at the path the locked workbook would use stays, since nothing of that workbook
    // goes ahead.
    h.fileSystem.files.insert(u"D:\\Out\\Locked.pdf"_s, "old locked");
    FakeWorkbookLayout locked = oneSheetBook();
    // The open itself throws, before any sheet is touched.
    locked.openError = RunTimeError::engineError(u"The file is password-protected."_s);
    h.addWorkbook(u"C:\\W\\First.xlsx"_s, oneSheetBook());
    h.addWorkbook(u"C:\\W\\Locked.xlsx"_s, locked);
    h.addWorkbook(u"C:\\W\\Third.xlsx"_s, oneSheetBook());

    h.click();

    ASSERT_EQ(h.reporter.reports.size(), 1);
    const Report& r = h.reporter.reports[0];
    EXPECT_EQ(r.location, u"in Quennet2021/08/31.Form1.PushButton2_Click "_s);
    // The same tag a loss during the open carries in the lost-engine cases below.
    EXPECT_EQ(r.lineTag, 124);
    EXPECT_EQ(r.description, u"The file is password-protected."_s);
    EXPECT_EQ(h.printedPaths(), (QStringList{u"D:\\Out\\First.pdf"_s, u"D:\\Out\\Third.pdf"_s}));
    EXPECT_EQ(h.fileSystem.deleteAttempts, (QStringList{u"D:\\Out\\First.pdf"_s, u"D:\\Out\\Third.pdf"_s}));
    EXPECT_EQ(h.fileSystem.files.value(u"D:\\Out\\Locked.pdf"_s), QByteArray("old locked"));
    EXPECT_EQ(h.messageTexts(), QStringList{u"Done."_s});
    // Nothing at all was asked of the instance whose open failed, nor of the first one again.
    ASSERT_EQ(h.engine.instances.size(), 3u);
    // Three instances are made, the second for the failed open; its log may hold only its creation
    // and the open that failed.
    for (const QString& line : h.engine.log) {
        if (line.startsWith(u"#2 "_s)) {
            EXPECT_TRUE(line.startsWith(u"#2 CreateObject"_s) || line.startsWith(u"#2 Workbooks.Open"_s))
                << line.toStdString();
        }
    }
    // Only the two instances that opened their workbook are quit.
    EXPECT_EQ(h.engine.quitCount(), 2);
    // Progress still counts the failed workbook: thirds, then 100 and the reset.
    expectProgress(h.controls.progressBar1.values, {100.0 / 3.0, 200.0 / 3.0, 100.0, 0.0});
}

// The bound of the loop is read once; positions past the list's new end fail their item read
// and nothing else is done for them. The share is taken of the list as it is now, and of an
// empty list there is none.
TEST(ExportRunTest, AListShortenedDuringTheRunFailsTheMissingPositions)
{
    struct Case
    {
        const char* label;
        int keep; // entries left once the first workbook is under way
        QList<int> tags;
        QList<double> progress;
    };
    // Shortened to one, the share is taken of the current count, so positions 2 and 3 give 200 and
    // 300; cleared, no share is set once the list is empty, leaving 100/3 and the reset.
    const Case cases[] = {
        {"shortened to one", 1, {118, 118}, {100.0 / 3.0, 200.0, 300.0, 0.0}},
        {"cleared", 0, {116, 118, 116, 118}, {100.0 / 3.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExportHarness h;
        h.setOutputFolder(u"D:\\Out\\"_s);
        h.fileSystem.folders = {u"D:\\Out\\"_s};
        for (const char* name : {"a", "b", "c"})
            h.addWorkbook(u"C:\\W\\"_s + QString::fromLatin1(name) + u".xlsx"_s, oneSheetBook());
        h.fakes.ui.onProcessEvents = [&] {
            // Acts only while the first instance is the sole one, so the list is cut during
            // workbook a and never later.
            while (h.controls.listView1.count() > c.keep && h.engine.instances.size() == 1)
                h.controls.listView1.remove(h.controls.listView1.count());
        };

        h.click();

        // Only reports from the run's own location are compared.
        EXPECT_EQ(h.reporter.tags(ExportRun::kLocation), c.tags);
        for (const Report& r : h.reporter.reports) {
            // Failed item reads carry the out-of-bounds number; every other report carries 11.
            EXPECT_EQ(r.number, r.lineTag == 118 ? ErrorNumber::ListIndexOutOfBounds : 11);
        }
        // Only workbook a is ever opened and printed.
        EXPECT_EQ(h.engine.opened, QStringList{u"C:\\W\\a.xlsx"_s});
        EXPECT_EQ(h.printedPaths(), QStringList{u"D:\\Out\\a.pdf"_s});
        expectProgress(h.controls.progressBar1.values, c.progress);
        EXPECT_EQ(h.messageTexts(), QStringList{u"Done."_s});
    }
}

TEST(ExportRunTest, ASecondClickDuringARunDoesNothing)
{
    ExportHarness h;
    h.setOutputFolder(u"D:\\Out\\"_s);
    h.fileSystem.folders = {u"D:\\Out\\"_s};
    h.addWorkbook(u"C:\\W\\a.xlsx"_s, oneSheetBook());
    h.addWorkbook(u"C:\\W\\b.xlsx"_s, oneSheetBook());
    int clicksDuringRun = 0;
    bool inProgressSeen = false;
    // Each time the run yields, the hook clicks again; none of these nested clicks may start
    // anything.
    h.fakes.ui.onProcessEvents = [&] {
        ++clicksDuringRun;
        inProgressSeen = h.run->ExportInProgress();
        h.click();
    };

    h.click();

    // More than two yields shows nested clicks really were tried during the run.
    EXPECT_GT(clicksDuringRun, 2);
    EXPECT_TRUE(inProgressSeen);
    // One instance per workbook of the single run; a nested run would have added more.
    EXPECT_EQ(h.engine.instances.size(), 2u);
    EXPECT_EQ(h.engine.jobs.size(), 2);
    EXPECT_EQ(h.messageTexts(), QStringList{u"Done."_s});
    EXPECT_FALSE(h.run->ExportInProgress());
    h.fakes.ui.onProcessEvents = nullptr;
    h.click(); // and a later click starts a new run
    // Two more instances from the second run over both workbooks.
    EXPECT_EQ(h.engine.instances.size(), 4u);
}

// Asked to stop (the command line told to end), the run finishes the workbook under way, begins
// no other, and does not say "Done."; whenever the request comes while a workbook is worked on.
TEST(ExportRunTest, AStopRequestEndsTheRunAfterTheWorkbookUnderWay)
{
    // Stop asked during workbook 1, 2 or 3 of three.
    for (const int askedDuring : {1, 2, 3}) {
        SCOPED_TRACE(askedDuring);
        ExportHarness h;
        h.setOutputFolder(u"D:\\Out\\"_s);
        h.fileSystem.folders = {u"D:\\Out\\"_s};
        for (const char* name : {"a", "b", "c"})
            h.addWorkbook(u"C:\\W\\"_s + QString::fromLatin1(name) + u".xlsx"_s, oneSheetBook());
        h.engine.onCall = [&](const QString& line) {
            // PrintOut is seen before its job is recorded, so askedDuring - 1 recorded jobs means
            // this is the print of workbook askedDuring.
            if (line.contains(u"PrintOut"_s) && int(h.engine.jobs.size()) == askedDuring - 1)
                h.run->requestStop();
        };
        h.click();

        // That workbook is finished and no later one is begun, so askedDuring instances and as
        // many jobs.
        EXPECT_EQ(h.engine.instances.size(), size_t(askedDuring));
        EXPECT_EQ(h.engine.jobs.size(), askedDuring);
        const QStringList tail = h.engine.log.mid(h.engine.log.size() - 2);
        // The stopped workbook is still closed and its instance quit, as the last calls of all.
        EXPECT_EQ(tail, (QStringList{u"#%1 Close"_s.arg(askedDuring), u"#%1 Quit"_s.arg(askedDuring)}));
        // No message at all, Done. included.
        EXPECT_TRUE(h.messageTexts().isEmpty());
        EXPECT_EQ(h.controls.progressBar1.text(), u"Progress Bar"_s);
        EXPECT_EQ(h.controls.window.mousePointer(), MousePointer::Default);
        EXPECT_FALSE(h.run->ExportInProgress());
    }
}

// A cancelled choice shows its message, ends that workbook as usual and leaves the engine's
// window shown; "Done." is left out only when the last workbook was the cancelled one.
TEST(ExportRunTest, CancelledBlockChoices)
{
    struct Case
    {
        const char* label;
        QList<bool> cancelled; // per workbook
        QStringList messages;
    };
    const QString retry = u"You did not select a range. Please try again."_s;
    // Done. is missing only when the last workbook was the cancelled one; a cancel earlier in the
    // list still ends with Done.
    const Case cases[] = {
        {"first of three", {true, false, false}, {retry, u"Done."_s}},
        {"last of three", {false, false, true}, {retry}},
        {"first and last", {true, false, true}, {retry, retry}},
        {"middle", {false, true, false}, {retry, u"Done."_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExportHarness h;
        h.setExportMode(Block);
        h.setOutputFolder(u"D:\\Out\\"_s);
        h.fileSystem.folders = {u"D:\\Out\\"_s};
        QStringList expectedPrints;
        for (int i = 0; i < c.cancelled.size(); ++i) {
            FakeWorkbookLayout layout = oneSheetBook();
            // Either a cancelled pick or a pick of A1:A2 on Sheet1.
            layout.blockAnswers = {c.cancelled[i] ? FakeBlockAnswer::cancelled()
                                                  : FakeBlockAnswer::pick(u"Sheet1"_s, u"$A$1:$A$2"_s)};
            const QString name = u"w"_s + QString::number(i + 1);
            h.addWorkbook(u"C:\\W\\"_s + name + u".xlsx"_s, layout);
            // Only workbooks with a pick print, and only their paths are deleted.
            if (!c.cancelled[i])
                expectedPrints.append(u"D:\\Out\\"_s + name + u".pdf"_s);
        }

        h.click();

        EXPECT_EQ(h.messageTexts(), c.messages);
        EXPECT_EQ(h.printedPaths(), expectedPrints);
        EXPECT_EQ(h.fileSystem.deleteAttempts, expectedPrints);
        EXPECT_TRUE(h.reporter.reports.isEmpty());
        // The flag keeps the outcome of the last workbook only.
        EXPECT_EQ(h.run->RangeCancelled(), c.cancelled.last());
        ASSERT_EQ(h.engine.instances.size(), size_t(c.cancelled.size()));
        for (int i = 0; i < c.cancelled.size(); ++i) {
            const auto& app = *h.engine.instances[size_t(i)];
            EXPECT_TRUE(app.hasQuit);
            // A cancelled instance is shown and never hidden again.
            EXPECT_EQ(app.visibleChanges, c.cancelled[i] ? QList<bool>{true} : (QList<bool>{true, false}));
        }
    }
}

// An empty sheet makes no PDF and leaves a file at its path alone; text in A1 alone is worth a
// PDF; two sheets with one name share a path, the later one printing in place of the earlier.
TEST(ExportRunTest, EachSheetModeDecidesFromTheUsedRangeAndA1)
{
    ExportHarness h;
    h.setExportMode(EachSheet);
    h.setNaming(SheetName);
    h.setOutputFolder(u"D:\\Out\\"_s);
    h.fileSystem.folders = {u"D:\\Out\\"_s};
    // An old PDF where the blank sheet would print; it must survive.
    h.fileSystem.files.insert(u"D:\\Out\\Blank.pdf"_s, "old");
    FakeWorkbookLayout first;
    // Blank is 1 by 1 with an empty A1, OnlyA1 is 1 by 1 with text, and Wide and Tall each reach
    // past A1 in one direction.
    first.sheets = {sheet(u"Blank"_s, 1, 1), sheet(u"OnlyA1"_s, 1, 1, u"hello"_s), sheet(u"Wide"_s, 1, 7),
                    sheet(u"Tall"_s, 9, 1)};
    FakeWorkbookLayout second;
    second.sheets = {sheet(u"Wide"_s, 2, 2, u"again"_s)};
    h.addWorkbook(u"C:\\W\\one.xlsx"_s, first);
    h.addWorkbook(u"C:\\W\\two.xlsx"_s, second);

    h.click();

    // Wide.pdf is deleted and printed twice, once per workbook, so the second workbook's sheet is
    // the one left at that path.
    EXPECT_EQ(h.fileSystem.deleteAttempts, (QStringList{u"D:\\Out\\OnlyA1.pdf"_s, u"D:\\Out\\Wide.pdf"_s,
                                                        u"D:\\Out\\Tall.pdf"_s, u"D:\\Out\\Wide.pdf"_s}));
    EXPECT_EQ(h.fileSystem.files.value(u"D:\\Out\\Blank.pdf"_s), QByteArray("old"));
    EXPECT_EQ(h.printedPaths(), (QStringList{u"D:\\Out\\OnlyA1.pdf"_s, u"D:\\Out\\Wide.pdf"_s,
                                             u"D:\\Out\\Tall.pdf"_s, u"D:\\Out\\Wide.pdf"_s}));
    EXPECT_EQ(h.engine.jobs.last().workbook, u"C:\\W\\two.xlsx"_s);
    // A1 is only read when the used range does not decide.
    EXPECT_EQ(h.engine.calls(FakeOp::Cells), (QStringList{u"Cells Blank!1,1"_s, u"Cells OnlyA1!1,1"_s}));
}

// Options are read when their test is reached: a change made while the run yields applies to
// the next workbook.
TEST(ExportRunTest, OptionsChangedDuringTheRunApplyFromTheNextRead)
{
    ExportHarness h;
    h.setOutputFolder(u"D:\\Out\\"_s);
    h.fileSystem.folders = {u"D:\\Out\\"_s, u"E:\\Later\\"_s};
    h.addWorkbook(u"C:\\W\\a.xlsx"_s, oneSheetBook(u"Alpha"_s));
    h.addWorkbook(u"C:\\W\\b.xlsx"_s, oneSheetBook(u"Beta"_s));
    h.engine.onCall = [&](const QString& line) {
        // Once the first instance quits and before the second workbook begins, the naming rule and
        // the folder text are changed.
        if (line == u"#1 Quit"_s) {
            h.setNaming(SheetName);
            h.controls.text1.setText(u"E:\\Later\\"_s);
        }
    };

    h.click();

    // a keeps its file name and the first folder; b gets its sheet name and the new folder.
    EXPECT_EQ(h.printedPaths(), (QStringList{u"D:\\Out\\a.pdf"_s, u"E:\\Later\\Beta.pdf"_s}));
}

// A failure of one operation, limited to one sheet when a name is given, that raises an engine
// error.
FakeFailure failing(const QString& operation, const QString& sheet = {})
{
    FakeFailure f;
    f.operation = operation;
    f.error = RunTimeError::engineError(u"Engine says no"_s);
    f.sheet = sheet;
    return f;
}

// The reports are split by location: runTags for those of the run itself, printPdfTags for those
// of Print_PDF.
struct FailureCase
{
    const char* label;
    ModeOption mode;
    NamingOption naming;
    FakeFailure failure;
    QList<int> runTags;      // reports of the run, in order
    QList<int> printPdfTags; // reports of Print_PDF, in order
    QStringList removed;
    QStringList printed;
    bool endsWorkbook; // DisplayAlerts, Close and Quit still reach the instance
};

// Every failing step is reported with its own line tag and the run goes on with the next one;
// a failing test runs the branch it guards; a path that could not be built is not used.
TEST(ExportRunTest, FailingStepsAreReportedAndTheRunGoesOn)
{
    const QString book = u"C:\\W\\Book.xlsx"_s;
    // Each case fails one operation of a one-workbook run.
    const FailureCase cases[] = {
        {"failing A1 test prints the sheet anyway",
         EachSheet,
         FileName,
         failing(FakeOp::Cells, u"Two"_s),
         {180},
         {128},
         {u"D:\\Out\\Book_1.pdf"_s, u"D:\\Out\\Book_2.pdf"_s},
         {u"D:\\Out\\Book_1.pdf"_s},
         true},
        {"failing worksheet list runs the body once, then leaves the loop",
         EachSheet,
         FileName,
         failing(FakeOp::Worksheets),
         {130, 132, 134, 136, 144, 182},
         {},
         {},
         {},
         true},
        {"failing sheet name keeps the earlier PDF",
         EachSheet,
         SheetName,
         failing(FakeOp::Name, u"Two"_s),
         {154},
         {},
         {u"D:\\Out\\One.pdf"_s},
         {u"D:\\Out\\One.pdf"_s},
         true},
        {"failing select is reported and the sheet still printed",
         EachSheet,
         FileName,
         failing(FakeOp::Select, u"One"_s),
         {132},
         {},
         {u"D:\\Out\\Book_1.pdf"_s},
         {u"D:\\Out\\Book_1.pdf"_s},
         true},
        {"failing active sheet leaves the workbook without a PDF",
         ActiveSheet,
         SheetName,
         failing(FakeOp::ActiveSheet),
         {202},
         {},
         {},
         {},
         true},
        {"failing block print reaches the run",
         Block,
         FileName,
         failing(FakeOp::RangePrintOut),
         {276},
         {},
         {u"D:\\Out\\Book.pdf"_s},
         {u"D:\\Out\\Book.pdf"_s},
         true},
        {"failing print of the workbook stays inside Print_PDF",
         AllSheets,
         FileName,
         failing(FakeOp::WorkbookPrintOut),
         {},
         {126},
         {u"D:\\Out\\Book.pdf"_s},
         {u"D:\\Out\\Book.pdf"_s},
         true},
        {"failing workbook count",
         AllSheets,
         FileName,
         failing(FakeOp::WorkbooksCount),
         {126, 330},
         {},
         {u"D:\\Out\\Book.pdf"_s},
         {u"D:\\Out\\Book.pdf"_s},
         true},
        {"failing close still quits",
         AllSheets,
         FileName,
         failing(FakeOp::Close),
         {330},
         {},
         {u"D:\\Out\\Book.pdf"_s},
         {u"D:\\Out\\Book.pdf"_s},
         true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        ExportHarness h;
        h.setExportMode(c.mode);
        h.setNaming(c.naming);
        h.setOutputFolder(u"D:\\Out\\"_s);
        h.fileSystem.folders = {u"D:\\Out\\"_s};
        FakeWorkbookLayout layout;
        // One has data; Two is 1 by 1 with an empty A1, so only the A1 test decides whether it
        // prints.
        layout.sheets = {sheet(u"One"_s, 2, 2, u"a"_s), sheet(u"Two"_s, 1, 1)};
        // The block pick for block mode, on One.
        layout.blockAnswers = {FakeBlockAnswer::pick(u"One"_s, u"$A$1:$B$2"_s)};
        h.addWorkbook(book, layout);
        // Only this one operation fails.
        h.engine.failures = {c.failure};

        h.click();

        EXPECT_EQ(h.reporter.tags(ExportRun::kLocation), c.runTags);
        // Reports of Print_PDF are told apart by their location text.
        EXPECT_EQ(h.reporter.tags(u"in Quennet2021/08/31.Excel1.Print_PDF "_s), c.printPdfTags);
        EXPECT_EQ(h.fileSystem.deleteAttempts, c.removed);
        // Failed jobs are recorded too: compare the jobs that got through.
        QStringList printed;
        for (const FakePrintJob& job : h.engine.jobs)
            printed.append(job.outputFile.value_or(QString()));
        // When the print call itself is the one that fails, no job is expected; otherwise the
        // recorded output paths must match.
        if (c.failure.operation == FakeOp::WorkbookPrintOut || c.failure.operation == FakeOp::RangePrintOut)
            EXPECT_TRUE(h.engine.jobs.isEmpty());
        else
            EXPECT_EQ(printed, c.printed);
        ASSERT_EQ(h.engine.instances.size(), 1u);
        EXPECT_TRUE(h.engine.instances[0]->hasQuit);
        // Alerts are turned off and the instance is quit in every case, whatever failed before.
        EXPECT_EQ(h.engine.instances[0]->displayAlerts, std::optional<bool>(false));
        EXPECT_EQ(h.messageTexts(), QStringList{u"Done."_s});
        EXPECT_FALSE(h.run->ExportInProgress());
    }
}

// skip lets the loss land on a later matching call, such as the second sheet's select.
struct LostCase
{
    const char* label;
    ModeOption mode;
    QString operation; // the call at which the engine dies or hangs
    int skip;          // matching calls that go through first
    QString location;  // where the one report comes from
    int tag;
    QStringList removedA; // the first workbook's deletions, all before the loss
    QStringList printedA;
};

// An engine that dies or hangs while a workbook is worked on costs that workbook one report,
// naming it; nothing more is asked of its instance and no file of it is deleted after that.
// The next workbook runs on a new instance as if nothing had happened, and the run ends as
// usual.
TEST(ExportRunTest, ALostEngineCostsItsWorkbookOneReport)
{
    const QString run = ExportRun::kLocation;
    const QString printPdf = u"in Quennet2021/08/31.Excel1.Print_PDF "_s;
    // In "between sheets", skip 1 lets One's select pass, so A_1 is deleted and printed and the
    // loss comes at Two's select, before Two's path is deleted.
    const LostCase cases[] = {
        {"during open", EachSheet, FakeOp::WorkbooksOpen, 0, run, 124, {}, {}},
        {"between sheets",
         EachSheet,
         FakeOp::Select,
         1,
         run,
         132,
         {u"D:\\Out\\A_1.pdf"_s},
         {u"D:\\Out\\A_1.pdf"_s}},
        {"while a sheet's used range is read", EachSheet, FakeOp::UsedRangeColumns, 0, run, 136, {}, {}},
        {"during a sheet's print",
         EachSheet,
         FakeOp::SelectedSheetsPrintOut,
         1,
         printPdf,
         128,
         {u"D:\\Out\\A_1.pdf"_s, u"D:\\Out\\A_2.pdf"_s},
         {u"D:\\Out\\A_1.pdf"_s}},
        {"during the active sheet's print",
         ActiveSheet,
         FakeOp::SelectedSheetsPrintOut,
         0,
         printPdf,
         128,
         {u"D:\\Out\\A.pdf"_s},
         {}},
        {"while the printer is switched",
         ActiveSheet,
         FakeOp::SetActivePrinter,
         0,
         printPdf,
         116,
         {u"D:\\Out\\A.pdf"_s},
         {}},
        {"while the block is picked", Block, FakeOp::InputBox, 0, run, 230, {}, {}},
        {"during the block's print", Block, FakeOp::RangePrintOut, 0, run, 276, {u"D:\\Out\\A.pdf"_s}, {}},
        {"during the workbook's print",
         AllSheets,
         FakeOp::WorkbookPrintOut,
         0,
         printPdf,
         126,
         {u"D:\\Out\\A.pdf"_s},
         {}},
        {"after the print, before the close",
         AllSheets,
         FakeOp::DisplayAlerts,
         0,
         run,
         328,
         {u"D:\\Out\\A.pdf"_s},
         {u"D:\\Out\\A.pdf"_s}},
        {"at the close", AllSheets, FakeOp::Close, 0, run, 330, {u"D:\\Out\\A.pdf"_s}, {u"D:\\Out\\A.pdf"_s}},
    };
    for (const LostCase& c : cases) {
        SCOPED_TRACE(c.label);
        ExportHarness h;
        h.setExportMode(c.mode);
        h.setNaming(FileName);
        h.setOutputFolder(u"D:\\Out\\"_s);
        h.fileSystem.folders = {u"D:\\Out\\"_s};
        FakeWorkbookLayout a;
        // Three non-empty sheets, so each-sheet mode would print A_1 to A_3 if nothing were lost.
        a.sheets = {sheet(u"One"_s, 2, 2, u"a"_s), sheet(u"Two"_s, 3, 3, u"b"_s),
                    sheet(u"Three"_s, 4, 1, u"c"_s)};
        a.blockAnswers = {FakeBlockAnswer::pick(u"One"_s, u"$A$1:$B$2"_s)};
        FakeWorkbookLayout b;
        b.sheets = {sheet(u"Solo"_s, 2, 2, u"s"_s)};
        b.blockAnswers = {FakeBlockAnswer::pick(u"Solo"_s, u"$A$1:$B$2"_s)};
        h.addWorkbook(u"C:\\W\\A.xlsx"_s, a);
        h.addWorkbook(u"C:\\W\\B.xlsx"_s, b);
        // The loss comes at the first matching call after skip of them have gone through.
        h.engine.loseInstanceOn(c.operation,
                                RunTimeError::engineError(u"The spreadsheet engine stopped unexpectedly."_s),
                                {}, {}, c.skip);

        h.click();

        ASSERT_EQ(h.reporter.reports.size(), 1);
        const Report& r = h.reporter.reports.first();
        EXPECT_EQ(r.location, c.location);
        EXPECT_EQ(r.lineTag, c.tag);
        // The same error number whichever step met the loss.
        EXPECT_EQ(r.number, ErrorNumber::EngineMethodFailed);
        // The workbook's file name is added to the engine's description.
        EXPECT_EQ(r.description, u"The spreadsheet engine stopped unexpectedly. (workbook 'A.xlsx')"_s);

        // Nothing was asked of the lost instance after the call that met the loss.
        const QStringList firstInstance = h.engine.log.filter(QRegularExpression(u"^#1 "_s));
        // The last call of instance #1 must be the one that met the loss.
        ASSERT_FALSE(firstInstance.isEmpty());
        EXPECT_TRUE(firstInstance.last().startsWith(u"#1 "_s + c.operation))
            << firstInstance.last().toStdString();

        // B's one PDF: numbered in each-sheet mode, plain otherwise.
        const QString b1 = c.mode == EachSheet ? u"D:\\Out\\B_1.pdf"_s : u"D:\\Out\\B.pdf"_s;
        // A's deletions, all made before the loss, then B's one.
        EXPECT_EQ(h.fileSystem.deleteAttempts, c.removedA + QStringList{b1});
        EXPECT_EQ(h.printedPaths(), c.printedA + QStringList{b1});
        ASSERT_EQ(h.engine.instances.size(), 2u);
        // The new instance for B is ended as usual.
        EXPECT_TRUE(h.engine.instances[1]->hasQuit);
        EXPECT_EQ(h.messageTexts(), QStringList{u"Done."_s});
        EXPECT_EQ(h.controls.progressBar1.text(), u"Progress Bar"_s);
    }
}

} // namespace
