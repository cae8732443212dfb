// SPDX-License-Identifier: GPL-3.0-or-later

// Loading the next workbook ahead, during the wait after each workbook, on the fake engine:
// every run here is made twice, by an engine that loads ahead and by one that cannot, and
// what the user sees (the PDFs, the reports, the messages, the engine's window) must not
// differ; only which opens took a document loaded ahead does.

#include "ExportHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kA = u"C:\\W\\a.xlsx"_s;
const QString kB = u"C:\\W\\b.xlsx"_s;
const QString kC = u"C:\\W\\c.xlsx"_s;

FakeWorkbookLayout book(const QString& sheetName)
{
    FakeWorkbookLayout layout;
    layout.sheets = {sheet(sheetName, 2, 2, u"x"_s), sheet(sheetName + u" notes"_s, 1, 1, u"y"_s)};
    layout.blockAnswers = {FakeBlockAnswer::pick(sheetName, u"$A$1:$B$2"_s)};
    return layout;
}

struct Outcome
{
    QStringList printed;  // output path, workbook and sheets of every job, in order
    QStringList reports;  // number, tag and description
    QStringList messages; // other messages
    QStringList opened;
    QStringList shownAtPicker; // for each picker: the workbook of its instance, and whether shown
    QStringList takenAhead;
    QList<ExcelEngine::NextUse> aheadUses;
    bool stillHeld = false;
    int discarded = 0;
};

// A scenario: set-up of the harness, and an edit made once, during the wait after the first
// workbook (that is, after the first workbook's print, before its close).
struct Scenario
{
    const char* label;
    int mode;
    std::function<void(ExportHarness&)> setUp;
    std::function<void(ExportHarness&)> duringFirstWait;
    QStringList takenAhead; // with an engine that loads ahead
};

Outcome runOnce(const Scenario& s, bool loadsAhead)
{
    ExportHarness h;
    h.setExportMode(s.mode);
    h.setNaming(5);
    h.setOutputFolder(u"D:\\Out\\"_s);
    h.fileSystem.folders = {u"D:\\Out\\"_s};
    h.addWorkbook(kA, book(u"Alpha"_s));
    h.addWorkbook(kB, book(u"Beta"_s));
    h.addWorkbook(kC, book(u"Gamma"_s));
    h.engine.loadsAhead = loadsAhead;
    if (s.setUp)
        s.setUp(h);
    bool edited = false;
    std::function<void()> hook = [&] {
        if (!edited && !h.engine.jobs.isEmpty() && h.engine.log.last() != u"#1 Close"_s &&
            !h.engine.log.last().startsWith(u"#1 Quit"_s)) {
            edited = true;
            if (s.duringFirstWait)
                s.duringFirstWait(h);
        }
    };
    h.fakes.ui.onProcessEvents = hook;
    Outcome out;
    h.engine.onCall = [&](const QString& line) {
        if (!line.contains(u" InputBox"_s))
            return;
        const auto& instance = h.engine.instances.at(size_t(line.mid(1, line.indexOf(u' ') - 1).toInt() - 1));
        const QString workbook =
            instance->openWorkbooks.empty() ? u"(none)"_s : instance->openWorkbooks.front()->path;
        out.shownAtPicker.append(workbook + (instance->isVisible ? u" shown"_s : u" hidden"_s));
    };
    h.click();
    EXPECT_TRUE(edited || !s.duringFirstWait);

    const QStringList paths = h.printedPaths();
    for (qsizetype i = 0; i < h.engine.jobs.size(); ++i) {
        const FakePrintJob& job = h.engine.jobs[i];
        out.printed.append(paths.value(i) + u" <- "_s + job.workbook + u": "_s + job.sheets.join(u',') +
                           u' ' + job.range);
    }
    for (const Report& r : h.reporter.reports)
        out.reports.append(u"%1 at %2: %3"_s.arg(r.number).arg(r.lineTag).arg(r.description));
    out.messages = h.messageTexts();
    out.opened = h.engine.opened;
    out.takenAhead = h.engine.takenAhead;
    out.aheadUses = h.engine.aheadUses;
    out.stillHeld = h.engine.ahead.has_value();
    out.discarded = h.engine.discardedAhead;
    return out;
}

enum Mode
{
    AllSheets = 1,
    EachSheet = 2,
    ActiveSheet = 3,
    Block = 4
};

const Scenario kScenarios[] = {
    {"EveryModeTakesTheNextWorkbook_AllSheets", AllSheets, nullptr, nullptr, {kB, kC}},
    {"EveryModeTakesTheNextWorkbook_EachSheet", EachSheet, nullptr, nullptr, {kB, kC}},
    {"EveryModeTakesTheNextWorkbook_ActiveSheet", ActiveSheet, nullptr, nullptr, {kB, kC}},
    // The engine's window comes up for the workbook taken from the load ahead.
    {"BlockModeShowsTheWindowOfTheRightWorkbook", Block, nullptr, nullptr, {kB, kC}},
    {"AWorkbookReplacedDuringTheWaitIsLoadedAfresh",
     AllSheets,
     nullptr,
     [](ExportHarness& h) {
         h.engine.fileVersions[kB] = 1;
         h.engine.workbooks[kB] = book(u"Beta v2"_s);
     },
     {kC}},
    {"AnEntryRemovedDuringTheWaitIsNotExported",
     AllSheets,
     nullptr,
     [](ExportHarness& h) { h.controls.listView1.remove(2); },
     {}},
    {"EntriesMovedDuringTheWaitAreExportedInTheirNewOrder",
     AllSheets,
     nullptr,
     [](ExportHarness& h) {
         h.controls.listView1.setItemText(2, kC);
         h.controls.listView1.setItemText(3, kB);
     },
     {kB}}, // c was not loaded ahead; b was, during the wait after c
    {"AnOptionChangedDuringTheWaitApplies",
     AllSheets,
     nullptr,
     [](ExportHarness& h) {
         h.controls.option[Option::AllSheets].setValue(false);
         h.controls.option[Option::EachSheet].setValue(true);
     },
     {kB, kC}},
    {"APasswordProtectedWorkbookIsReportedAsAlways",
     AllSheets,
     [](ExportHarness& h) {
         h.engine.workbooks[kB].openError = RunTimeError::engineError(
             u"The file 'b.xlsx' is password-protected. Remove the password, then try again."_s);
     },
     nullptr,
     {}}, // no wait follows a workbook that does not open
    // The engine died during the load ahead: that load is lost, and the open loads afresh.
    {"AFailedLoadAheadCostsOnlyThatLoad",
     AllSheets,
     [](ExportHarness& h) {
         h.engine.failOn(FakeOp::LoadAhead, RunTimeError::engineError(u"engine died"_s), kB);
     },
     nullptr,
     {kC}},
    {"AWorkbookThatIsNotThereIsReportedAsAlways",
     AllSheets,
     [](ExportHarness& h) { h.engine.workbooks.remove(kB); },
     nullptr,
     {}},
};

class LoadAhead : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(LoadAhead, ChangesNothingTheUserSees)
{
    const Scenario& s = GetParam();
    const Outcome plain = runOnce(s, false);
    const Outcome ahead = runOnce(s, true);

    EXPECT_EQ(ahead.printed, plain.printed);
    EXPECT_EQ(ahead.reports, plain.reports);
    EXPECT_EQ(ahead.messages, plain.messages);
    EXPECT_EQ(ahead.opened, plain.opened);
    EXPECT_EQ(ahead.shownAtPicker, plain.shownAtPicker);
    EXPECT_EQ(ahead.takenAhead, s.takenAhead);
    EXPECT_FALSE(ahead.stillHeld) << "a run leaves no document loaded ahead behind";
    EXPECT_TRUE(plain.takenAhead.isEmpty());
    EXPECT_FALSE(plain.printed.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, LoadAhead, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.label); });

// The outcomes the scenarios compare are themselves right: the replaced file's new content
// is what was printed, a removed entry was not exported, the block's window was shown.
TEST(LoadAheadTest, ScenariosPrintWhatTheFilesHoldNow)
{
    const Outcome replaced = runOnce(kScenarios[4], true);
    ASSERT_EQ(replaced.printed.size(), 3);
    EXPECT_TRUE(replaced.printed[1].contains(u"Beta v2"_s)) << replaced.printed[1].toStdString();

    const Outcome removed = runOnce(kScenarios[5], true);
    EXPECT_EQ(removed.opened, (QStringList{kA, kC}));

    const Outcome block = runOnce(kScenarios[3], true);
    EXPECT_EQ(block.shownAtPicker, (QStringList{kA + u" shown"_s, kB + u" shown"_s, kC + u" shown"_s}))
        << block.shownAtPicker.join(u',').toStdString();

    const Outcome locked = runOnce(kScenarios[8], true);
    ASSERT_EQ(locked.reports.size(), 1);
    EXPECT_TRUE(locked.reports[0].startsWith(u"1004 at 124: "_s)) << locked.reports[0].toStdString();
}

// Only a run that prints whole workbooks asks for the print to be rendered ahead. The option is
// read at each request, so a mode changed during a wait shows from the next request on.
TEST(LoadAheadTest, TheWholePrintIsAskedForAheadOnlyWhenTheNextPrintIsWhole)
{
    using enum ExcelEngine::NextUse;
    const struct
    {
        int scenario;
        QList<ExcelEngine::NextUse> uses;
    } cases[] = {
        {0, {PrintWholeWorkbook, PrintWholeWorkbook}},
        {1, {Open, Open}},
        {2, {Open, Open}},
        {3, {Open, Open}},
        {7, {PrintWholeWorkbook, Open}}, // switched to each sheet in the first wait
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kScenarios[c.scenario].label);
        EXPECT_EQ(runOnce(kScenarios[c.scenario], true).aheadUses, c.uses);
    }
}

// At most one document is held: a new request throws the previous one away, and an open of
// another path throws it away too.
TEST(LoadAheadTest, TheEngineHoldsAtMostOneDocument)
{
    FakeEngine engine;
    engine.addWorkbook(kA, book(u"Alpha"_s));
    engine.addWorkbook(kB, book(u"Beta"_s));
    engine.loadAhead(kA, ExcelEngine::NextUse::Open);
    engine.loadAhead(kB, ExcelEngine::NextUse::Open);
    EXPECT_EQ(engine.discardedAhead, 1);
    ASSERT_TRUE(engine.ahead);
    EXPECT_EQ(engine.ahead->path, kB);
    engine.createApplication()->workbooksOpen(kA);
    EXPECT_FALSE(engine.ahead);
    EXPECT_EQ(engine.discardedAhead, 2);
    EXPECT_TRUE(engine.takenAhead.isEmpty());
}

} // namespace
