// SPDX-License-Identifier: GPL-3.0-or-later

// Worksheets as the each-sheet export sees them: order, names, visibility, used range, cell
// text, selection, and printing the selected sheet beside hidden and empty ones.

#include "EngineFixture.h"

namespace {

// Fixture that writes one flat workbook of five sheets with known names, contents, visibility and
// a print area. The tests below open it and check it sheet by sheet.
class Sheets : public EngineFixture
{
  protected:
    // Alpha (2 rows), Secret (hidden, with content), Empty, Long (120 rows), Area (print area A2:A3).
    QString writeMixedWorkbook()
    {
        // Each FlatSheet gives a name, the texts for column A from row 1 down, a hidden flag and
        // an optional print area. Sheet order here is the workbook order the tests index into.
        std::vector<FlatSheet> sheets = {
            {QStringLiteral("Alpha"), {QStringLiteral("ALPHA-ONE"), QStringLiteral("ALPHA-TWO")}, false, {}},
            {QStringLiteral("Secret"), {QStringLiteral("SECRET-TEXT")}, true, {}},
            {QStringLiteral("Empty"), {}, false, {}},
            {QStringLiteral("Long"), {}, false, {}},
            {QStringLiteral("Area"),
             {QStringLiteral("OUTSIDE-AREA"), QStringLiteral("INSIDE-ONE"), QStringLiteral("INSIDE-TWO"),
              QStringLiteral("BELOW-AREA")},
             false,
             QStringLiteral("A2:A3")},
        };
        // Long is filled after the list with LONG-ROW-1 to LONG-ROW-120. Its used range therefore
        // ends at row 120, and its print runs to more than one page.
        for (int i = 1; i <= 120; ++i)
            sheets[3].cells << QStringLiteral("LONG-ROW-%1").arg(i);
        // The engine is given the Windows form of the host path that writeFile returns.
        return TestEnvironment::windowsPath(
            env().writeFile(QStringLiteral("mixed.fods"), flatWorkbook(sheets)));
    }
};

TEST_F(Sheets, ListEverySheetInOrderWithNameVisibilityAndUsedRange)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(writeMixedWorkbook());
    const auto sheets = book->worksheets();
    struct Expected
    {
        const char* name;
        bool visible;
        int lastRow;
        int lastColumn;
        const char* a1;
    };
    // Every used range ends in column 1 because all cells sit in column A. Empty still reports row
    // 1 and column 1, with an empty A1. Area's used range reaches row 4 (BELOW-AREA), even though
    // its print area stops at row 3.
    const Expected expected[] = {
        {"Alpha", true, 2, 1, "ALPHA-ONE"},
        {"Secret", false, 1, 1, "SECRET-TEXT"},
        {"Empty", true, 1, 1, ""},
        {"Long", true, 120, 1, "LONG-ROW-1"},
        {"Area", true, 4, 1, "OUTSIDE-AREA"},
    };
    ASSERT_EQ(sheets.size(), std::size(expected));
    for (size_t i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        // Sheet indexes are 1-based, so the sheet at position 0 reports index 1.
        EXPECT_EQ(sheets[i]->index(), static_cast<int>(i) + 1);
        EXPECT_EQ(sheets[i]->name(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(sheets[i]->visible(), expected[i].visible);
        EXPECT_EQ(sheets[i]->usedRangeLastRow(), expected[i].lastRow);
        EXPECT_EQ(sheets[i]->usedRangeLastColumn(), expected[i].lastColumn);
        EXPECT_EQ(sheets[i]->cellText(1, 1), QString::fromUtf8(expected[i].a1));
    }
    EXPECT_EQ(sheets[0]->cellText(2, 1), QStringLiteral("ALPHA-TWO"));
    // The last cell of the grid, row 1048576 and column 16384, is in range and simply empty. Row 0
    // and column 16385 lie just outside it and must raise 1004, with the sheet and file named in
    // the message.
    EXPECT_EQ(sheets[0]->cellText(1048576, 16384), QString());
    for (const auto& [row, column] : {std::pair{0, 1}, std::pair{1, 16385}}) {
        const RunTimeError e = raised([&] { sheets[0]->cellText(row, column); });
        EXPECT_EQ(e.number(), 1004);
        EXPECT_EQ(e.description(),
                  QStringLiteral(
                      "Application-defined or object-defined error in the sheet 'Alpha' of 'mixed.fods'"));
    }
    app->quit();
}

// The workbook opens with its first sheet active. Selecting a visible sheet makes it active, while
// selecting a hidden one raises an error.
TEST_F(Sheets, SelectingMakesTheSheetActiveAndAHiddenSheetCannotBeSelected)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(writeMixedWorkbook());
    const auto sheets = book->worksheets();
    EXPECT_EQ(app->activeSheet()->name(), QStringLiteral("Alpha"));
    sheets[3]->select();
    EXPECT_EQ(app->activeSheet()->name(), QStringLiteral("Long"));
    EXPECT_EQ(app->activeSheet()->index(), 4);
    // Selecting the hidden sheet Secret raises 1004 and leaves the active sheet as it was (Long),
    // which the check after the error confirms.
    const RunTimeError e = raised([&] { sheets[1]->select(); });
    EXPECT_EQ(e.number(), 1004);
    EXPECT_EQ(e.description(),
              QStringLiteral(
                  "Select method of Worksheet class failed: the sheet 'Secret' of 'mixed.fods' is hidden."));
    EXPECT_EQ(app->activeSheet()->name(), QStringLiteral("Long"));
    app->quit();
}

TEST_F(Sheets, EachSelectedSheetPrintsOnlyItselfBesideHiddenAndEmptySheets)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(writeMixedWorkbook());
    const auto sheets = book->worksheets();
    // Each text here must appear in a print exactly when the case lists it as shown. This proves
    // both that the selected sheet printed and that no other sheet leaked into the job. For Area,
    // OUTSIDE-AREA sits at A1, outside the print area A2:A3, so it must be absent.
    const QStringList everyText = {QStringLiteral("ALPHA-ONE"), QStringLiteral("SECRET-TEXT"),
                                   QStringLiteral("LONG-ROW-1"), QStringLiteral("INSIDE-ONE"),
                                   QStringLiteral("OUTSIDE-AREA")};
    struct Expected
    {
        int sheet;
        QStringList shown;
        int pages;
    };
    // Long has 120 rows: more than one page. Area honours its print area.
    const Expected cases[] = {
        {0, {QStringLiteral("ALPHA-ONE"), QStringLiteral("ALPHA-TWO")}, 1},
        {3, {QStringLiteral("LONG-ROW-1"), QStringLiteral("LONG-ROW-120")}, 3},
        {4, {QStringLiteral("INSIDE-ONE"), QStringLiteral("INSIDE-TWO")}, 1},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.sheet);
        sheets[c.sheet]->select();
        // The expected job is registered before printing, so the printed PDF lands at the returned
        // path.
        const QString pdf = expectJobAt(QStringLiteral("sheet.pdf"));
        app->printOutSelectedSheets(1, true);
        const QString text = Pdf::text(pdf);
        EXPECT_EQ(Pdf::pageCount(pdf), c.pages);
        for (const QString& t : everyText)
            EXPECT_EQ(text.contains(t), c.shown.contains(t)) << qPrintable(t);
        for (const QString& t : c.shown)
            EXPECT_TRUE(text.contains(t)) << qPrintable(t);
    }
    // The empty sheet has nothing to print, and says so without a job.
    sheets[2]->select();
    // The job count taken before the call is compared afterwards, which shows that the refused
    // print queued nothing.
    const auto jobs = printers().jobs().size();
    const RunTimeError e = raised([&] { app->printOutSelectedSheets(1, true); });
    EXPECT_EQ(e.description(),
              QStringLiteral(
                  "Nothing to print in the sheet 'Empty' of 'mixed.fods': the selected sheet is empty."));
    EXPECT_EQ(printers().jobs().size(), jobs);
    app->quit();
}

TEST_F(Sheets, WholeWorkbookSkipsHiddenAndEmptySheetsAndHonoursPrintAreas)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(writeMixedWorkbook());
    const QString pdf = expectJobAt(QStringLiteral("whole.pdf"));
    book->printOut(1, true);
    const QString text = Pdf::text(pdf);
    // The whole-workbook print must show the visible sheets and, for Area, only the inside of its
    // print area. Hidden Secret and the rows outside A2:A3 must be absent.
    for (const char* shown : {"ALPHA-ONE", "LONG-ROW-1", "LONG-ROW-120", "INSIDE-ONE", "INSIDE-TWO"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    for (const char* hidden : {"SECRET-TEXT", "OUTSIDE-AREA", "BELOW-AREA"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(hidden))) << hidden;
    // Alpha 1 page, Long 3, Area 1; nothing for Secret or Empty.
    const int pages = Pdf::pageCount(pdf);
    // Five pages: 1 for Alpha, 3 for Long and 1 for Area.
    EXPECT_EQ(pages, 5);
    int alone = 0;
    // Prints each non-empty visible sheet on its own and sums their pages. Equality with the
    // whole-workbook count means the combined job adds no page and drops none.
    for (int sheet : {0, 3, 4}) {
        book->worksheets()[sheet]->select();
        const QString one = expectJobAt(QStringLiteral("one.pdf"));
        app->printOutSelectedSheets(1, true);
        alone += Pdf::pageCount(one);
    }
    EXPECT_EQ(pages, alone);
    app->quit();
}

// The real workbooks with hidden, very hidden, chart and empty sheets.
class FixtureSheets : public EngineFixture, public ::testing::WithParamInterface<const char*>
{
};

// Runs once per fixture format listed below. Each file is expected to hold the sheets Visible,
// Hidden, VeryHidden and Chart, in that order.
TEST_P(FixtureSheets, TheVisibleSheetPrintsAloneAndHiddenOnesRefuseSelection)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(fixture(QString::fromUtf8(GetParam())));
    const auto sheets = book->worksheets();
    ASSERT_EQ(sheets.size(), 4u);
    const char* names[] = {"Visible", "Hidden", "VeryHidden", "Chart"};
    for (size_t i = 0; i < sheets.size(); ++i)
        EXPECT_EQ(sheets[i]->name(), QString::fromUtf8(names[i]));
    EXPECT_TRUE(sheets[0]->visible());
    EXPECT_FALSE(sheets[1]->visible());
    EXPECT_FALSE(sheets[2]->visible());
    // A very hidden sheet refuses selection with the same error number as a plain hidden one.
    EXPECT_EQ(raised([&] { sheets[2]->select(); }).number(), 1004);
    sheets[0]->select();
    const QString pdf = expectJobAt(QStringLiteral("visible.pdf"));
    app->printOutSelectedSheets(1, true);
    EXPECT_EQ(Pdf::pageCount(pdf), 1);
    const QString text = Pdf::text(pdf);
    // The visible sheet prints alone on one page and carries the fixture's text about its four
    // sheets.
    EXPECT_TRUE(text.contains(QStringLiteral("This workbook contains 4 sheets")));
    // The chart sheet comes in as a sheet holding the chart: A1 is empty, as the run's empty
    // check expects.
    EXPECT_EQ(sheets[3]->cellText(1, 1), QString());
    app->quit();
}

// One instance per format, so the same expectations hold for xlsx, xls, xlsb and ods.
INSTANTIATE_TEST_SUITE_P(Formats, FixtureSheets,
                         ::testing::Values("any_sheets.xlsx", "any_sheets.xls", "any_sheets.xlsb",
                                           "any_sheets.ods"));

TEST_F(Sheets, PrintAreaOfAnOldWorkbookAndItsEmptySheets)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(fixture(QStringLiteral("SimpleWithPrintArea.xls")));
    const auto sheets = book->worksheets();
    // The old-format workbook is expected to have three sheets. Only the first holds text inside
    // its print area, which prints on one page.
    ASSERT_EQ(sheets.size(), 3u);
    sheets[0]->select();
    const QString pdf = expectJobAt(QStringLiteral("area.pdf"));
    app->printOutSelectedSheets(1, true);
    EXPECT_EQ(Pdf::pageCount(pdf), 1);
    EXPECT_TRUE(Pdf::text(pdf).contains(QStringLiteral("hi this is some text")));
    // Sheets at positions 1 and 2 are empty. Their names in the message come from empty + 1,
    // giving Sheet2 and Sheet3.
    for (int empty : {1, 2}) {
        sheets[empty]->select();
        EXPECT_EQ(raised([&] { app->printOutSelectedSheets(1, true); }).description(),
                  QStringLiteral("Nothing to print in the sheet 'Sheet%1' of 'SimpleWithPrintArea.xls': the "
                                 "selected sheet is empty.")
                      .arg(empty + 1));
    }
    app->quit();
}

TEST_F(Sheets, SheetNamesKeepTheirCharacters)
{
    auto app = engine().createApplication();
    struct Case
    {
        const char* file;
        int index;
        const char* name;
    };
    // Each case gives a fixture file, the 1-based index of a sheet in it, and the exact name that
    // sheet must report, including non-ASCII characters and a name 31 characters long.
    const Case cases[] = {
        {"12561-1.xls", 1, "作業リスト"},
        {"test.xltx", 2, "Лист2"},
        {"utf8_03_Café.xlsx", 1, "Café"},
        {"56278.xlsx", 5, "Member Option Fixed-Rate Advanc"},
        {"ptgexp-truncated-operand.xls", 1, "Tab 1"},
    };
    for (const Case& c : cases) {
        auto book = app->workbooksOpen(fixture(QString::fromUtf8(c.file)));
        // The index is 1-based in the table, hence c.index - 1 into the list.
        EXPECT_EQ(book->worksheets()[c.index - 1]->name(), QString::fromUtf8(c.name)) << c.file;
        // Each workbook is closed before the next opens, so one application serves every case.
        book->close();
    }
    app->quit();
}

} // namespace
