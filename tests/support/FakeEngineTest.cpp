// SPDX-License-Identifier: GPL-3.0-or-later

// The fake engine is what the export run's unit tests stand on: these pin the behaviour they
// rely on (objects dying with their instance, failures on cue, the picker's answers, jobs
// handed to a printer as readable PDFs).

#include "support/FakeEngine.h"
#include "support/FakePrinters.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Workbooks.Open must be given exactly this text for the layout stored under it by addWorkbook to
// be found.
const QString kBook = QStringLiteral("C:\\Data\\Q1.xlsx");

FakeWorkbookLayout twoSheets()
{
    FakeWorkbookLayout layout;
    // Sales has a used range to row 5 and column 3 with A1 "Region", so it has content. Notes
    // keeps the empty defaults (1, 1, no A1 text), so it counts as an empty sheet. Both leave
    // index at 0, so each sheet's Index is its position.
    layout.sheets = {{QStringLiteral("Sales"), true, 5, 3, QStringLiteral("Region")},
                     {QStringLiteral("Notes"), true, 1, 1, QString()}};
    return layout;
}

} // namespace

TEST(FakeEngineTest, ObjectsDieWithTheirInstance)
{
    FakeEngine engine;
    engine.addWorkbook(kBook, twoSheets());
    auto app = engine.createApplication();
    auto book = app->workbooksOpen(kBook);
    auto sheets = book->worksheets();
    ASSERT_EQ(sheets.size(), 2u);
    // The spec's index 0 falls back to the position, so the second sheet reports 2.
    EXPECT_EQ(sheets[1]->index(), 2);
    // The sheet and workbook objects outlive quit as shared pointers, but each of their calls
    // checks the instance first, so all three calls below raise.
    app->quit();
    EXPECT_THROW(sheets[0]->select(), RunTimeError);
    EXPECT_THROW(book->close(), RunTimeError);
    EXPECT_THROW(app->workbooksCount(), RunTimeError);
    EXPECT_EQ(engine.quitCount(), 1);
}

// A cued death loses its instance for good: every later call on it and on its objects raises
// EngineInstanceLost with the same error, while a new instance answers as usual.
TEST(FakeEngineTest, ALostInstanceStaysLost)
{
    FakeEngine engine;
    engine.addWorkbook(kBook, twoSheets());
    // With losesInstance and times 1, the first Select fails and loses the instance; its lost
    // reason then makes calls without a cue of their own raise too.
    ASSERT_TRUE(engine.loadJson(R"({ "failures": [ { "operation": "Select", "losesInstance": true, "times": 1,
                                     "description": "gone" } ] })"));
    auto app = engine.createApplication();
    auto book = app->workbooksOpen(kBook);
    auto sheets = book->worksheets();
    // The calls span a worksheet, the workbook and the application, quit included, to show that
    // the loss reaches every object of the instance and not just the one that failed.
    const std::function<void()> calls[] = {
        [&] { sheets[0]->select(); },          [&] { sheets[1]->name(); }, [&] { book->close(); },
        [&] { app->setDisplayAlerts(false); }, [&] { app->quit(); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Reaching this line means the call returned. An exception of any type other than
            // EngineInstanceLost escapes the catch and fails the test.
            ADD_FAILURE() << "a call on the lost instance went through";
        } catch (const EngineInstanceLost& e) {
            EXPECT_EQ(e.description(), QStringLiteral("gone"));
        }
    }
    // The cue's single time is spent and the lost state belongs to the old instance, so the new
    // one opens the book and selects Notes without raising.
    auto next = engine.createApplication();
    EXPECT_NO_THROW(next->workbooksOpen(kBook)->worksheets()[1]->select());
}

TEST(FakeEngineTest, CuedFailuresHonourWorkbookSheetSkipAndTimes)
{
    FakeEngine engine;
    engine.addWorkbook(kBook, twoSheets());
    // With skip 1 and times 1, narrowed to Notes in kBook, the first matching call passes, the
    // second fails and later ones pass.
    engine.failOn(FakeOp::Select, RunTimeError::engineError(QStringLiteral("boom")), kBook,
                  QStringLiteral("Notes"), 1, 1);
    auto app = engine.createApplication();
    auto sheets = app->workbooksOpen(kBook)->worksheets();
    // Sales does not match the sheet narrowing, so it neither fails nor counts toward the skip.
    EXPECT_NO_THROW(sheets[0]->select());
    EXPECT_NO_THROW(sheets[1]->select()); // skipped once
    EXPECT_THROW(sheets[1]->select(), RunTimeError);
    EXPECT_NO_THROW(sheets[1]->select()); // failed only once
}

TEST(FakeEngineTest, OpenFailsAsDescribed)
{
    FakeEngine engine;
    FakeWorkbookLayout locked;
    // The test below expects 1004, which this relies on engineError supplying.
    locked.openError = RunTimeError::engineError(QStringLiteral("The file is password-protected."));
    engine.addWorkbook(kBook, locked);
    auto app = engine.createApplication();
    try {
        app->workbooksOpen(kBook);
        FAIL() << "opened";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), 1004);
        EXPECT_EQ(e.description(), QStringLiteral("The file is password-protected."));
    }
    // An undescribed path fails as well. The opened list keeps failed attempts, so it holds both
    // paths.
    EXPECT_THROW(app->workbooksOpen(QStringLiteral("C:\\nowhere.xlsx")), RunTimeError);
    EXPECT_EQ(engine.opened.size(), 2);
}

TEST(FakeEngineTest, PickerAnswersMakeTheirSheetActive)
{
    FakeEngine engine;
    FakeWorkbookLayout layout = twoSheets();
    // Answers are used one per picker call in order. The first cancels and yields null, the second
    // picks a block on Notes and makes it active, and a third call finds none left and is
    // cancelled.
    layout.blockAnswers = {FakeBlockAnswer::cancelled(),
                           FakeBlockAnswer::pick(QStringLiteral("Notes"), QStringLiteral("$B$2:$C$3"))};
    engine.addWorkbook(kBook, layout);
    auto app = engine.createApplication();
    app->workbooksOpen(kBook);
    EXPECT_EQ(app->inputBoxRange(QStringLiteral("p"), 8), nullptr);
    auto block = app->inputBoxRange(QStringLiteral("p"), 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(app->activeSheet()->name(), QStringLiteral("Notes"));
    EXPECT_EQ(app->inputBoxRange(QStringLiteral("p"), 8), nullptr); // answers used up: cancelled
}

TEST(FakeEngineTest, NothingToPrintRaisesAndPrintsNothing)
{
    FakeEngine engine;
    engine.addWorkbook(kBook, twoSheets());
    auto app = engine.createApplication();
    auto sheets = app->workbooksOpen(kBook)->worksheets();
    // Only the empty Notes is selected, so printing raises and records no job. The later job lists
    // only Sales, so selecting a sheet replaces the selection rather than adding to it.
    sheets[1]->select();
    EXPECT_THROW(app->printOutSelectedSheets(1, true), RunTimeError);
    sheets[0]->select();
    app->printOutSelectedSheets(1, true);
    ASSERT_EQ(engine.jobs.size(), 1);
    EXPECT_EQ(engine.jobs[0].sheets, QStringList{QStringLiteral("Sales")});
}

TEST(FakeEngineTest, JobsReachAttachedPrintersAsReadablePdf)
{
    TestEnvironment env;
    FakeEngine engine;
    FakePrinters printers;
    // With printers attached, the known printers are theirs, so a printer text not among them is
    // refused while the writer's text is accepted.
    printers.list = {FakePrinters::pdfWriter()};
    engine.printers = &printers;
    engine.addWorkbook(kBook, twoSheets());
    auto app = engine.createApplication();
    EXPECT_THROW(app->setActivePrinter(QStringLiteral("Other on LPT9:")), RunTimeError);
    app->setActivePrinter(QStringLiteral("Kestrane PDF Writer on CPW2:"));
    // The job is rendered as a PDF, one page per printed sheet, and handed over under the
    // workbook's file name as the document name.
    app->workbooksOpen(kBook)->printOut(1, true);
    ASSERT_EQ(printers.received.size(), 1);
    EXPECT_EQ(printers.received[0].device, QStringLiteral("Kestrane PDF Writer"));
    EXPECT_EQ(printers.received[0].document, QStringLiteral("Q1.xlsx"));

    const QString pdf = env.writeFile(QStringLiteral("job.pdf"), printers.received[0].content);
    QProcess text;
    // The saved content is run through a PDF text extractor, with ten seconds allowed for it to
    // finish.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Sales"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Region"))) << out.toStdString();
    // Notes has no content, so it gets no page and its name never appears.
    EXPECT_FALSE(out.contains(QStringLiteral("Notes"))) << "an empty sheet is no page";
}

TEST(FakeEngineTest, ReadsItsDescriptionFromJson)
{
    FakeEngine engine;
    // Text that is not JSON is refused, and so is a sheet without a name. The empty workbooks list
    // afterwards shows that a refused description adds nothing.
    EXPECT_FALSE(engine.loadJson("not json"));
    EXPECT_FALSE(engine.loadJson(R"({"workbooks": {"C:\\a.xlsx": {"sheets": [{"visible": false}]}}})"));
    EXPECT_TRUE(engine.workbooks.isEmpty());

    ASSERT_TRUE(engine.loadJson(R"({
        "workbooks": {
            "C:\\Data\\Q1.xlsx": {
                "sheets": [{"name": "Sales", "lastRow": 5, "lastColumn": 3, "a1": "Region"},
                           {"name": "Hidden", "visible": false, "index": 4}],
                "blockAnswers": [{"sheet": "Sales", "address": "$A$1:$B$2"}]
            },
            "C:\\Data\\Locked.xlsx": {"openError": {"number": 1004, "description": "The file is password-protected."}}
        },
        "failures": [{"operation": "Close", "description": "Close failed", "times": 1}],
        "runningInstance": "Microsoft Excel"
    })"));

    auto app = engine.createApplication();
    auto sheets = app->workbooksOpen(kBook)->worksheets();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0]->usedRangeLastRow(), 5);
    EXPECT_EQ(sheets[0]->usedRangeLastColumn(), 3);
    EXPECT_EQ(sheets[0]->cellText(1, 1), QStringLiteral("Region"));
    EXPECT_FALSE(sheets[1]->visible());
    EXPECT_EQ(sheets[1]->index(), 4);
    // The single block answer picks on Sales, so the picker returns a block.
    EXPECT_NE(app->inputBoxRange(QStringLiteral("p"), 8), nullptr);
    try {
        app->workbooksOpen(QStringLiteral("C:\\Data\\Locked.xlsx"));
        ADD_FAILURE() << "opened";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("The file is password-protected."));
    }
    // The Close cue has no workbook or sheet narrowing and fails once, so this first close raises.
    EXPECT_THROW(app->activeWorkbook()->close(), RunTimeError);
    // getActiveApplication hands out the running instance, whose default property is the name
    // given in the description.
    EXPECT_EQ(engine.getActiveApplication()->defaultProperty(), QStringLiteral("Microsoft Excel"));
}
