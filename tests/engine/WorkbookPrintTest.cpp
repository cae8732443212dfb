// Whole-workbook printing of the real fixture workbooks, and the workbooks that must not print.

#include "EngineFixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct PrintCase
{
    const char* file;
    int pages;           // with the pinned font set
    const char* text;    // something the printed pages must show
};

// Page counts follow the pinned fonts; every workbook format the engine reads is here.
const PrintCase kPrints[] = {
    {"12561-1.xls", 4, "WWS作業リスト"},
    {"56278.xlsx", 18, "Market Rates"},
    {"56644.xlsx", 5, "IMPORTANT NOTES:"},
    {"57523.xlsx", 27, "Entertainment_Media"},
    {"58896.xlsx", 66, "Filed income taxes"},
    {"any_sheets.ods", 3, "This workbook contains 4 sheets"},
    {"any_sheets.xls", 2, "This workbook contains 4 sheets"},
    {"any_sheets.xlsb", 2, "This workbook contains 4 sheets"},
    {"any_sheets.xlsx", 2, "This workbook contains 4 sheets"},
    {"AverageTaxRates.xlsx", 3, "AVERAGE TAX RATES ON ANNUAL EARNINGS"},
    {"Book1.xlsx", 5, "Monitor"},
    {"comment03.xlsx", 1, "Foo"},
    {"DateFormatTests.xlsx", 3, "Date Format Tests"},
    {"landscape01.xlsx", 1, "Foo"},
    {"page_breaks03.xlsx", 1, "Foo"},
    {"picture.xls", 4, ""},
    {"picture.xlsx", 2, ""},
    {"pivots.xlsx", 9, "Sum of Size"},
    {"ptgexp-truncated-operand.xls", 1, "Commissions"},
    {"RepeatingRowsCols.xlsx", 4, "no repeating rows or columns"},
    {"simple-monthly-budget.xlsx", 2, "SIMPLE MONTHLY BUDGET"},
    {"SimpleWithPrintArea.xls", 1, "hi this is some text"},
    {"strict_iso_paths.xlsx", 15, "Thickness"},
    {"test.xltx", 1, "test"},
    {"testEXCEL_4.xls", 9, "Examination Coverage"},
    {"utf8_03_Café.xlsx", 1, "Café"},
    {"vba.xlsm", 0, ""},
    {"workbookProtection-workbook_password-2013.xlsx", 1, "testcontent"},
    {"xls_cross_sheet_chart.xls", 3, "HEADER TEXT A1"},
};

class WorkbookPrint : public EngineFixture, public ::testing::WithParamInterface<PrintCase>
{
};

TEST_P(WorkbookPrint, PrintsTheWholeWorkbookAsOneJob)
{
    const PrintCase c = GetParam();
    const QString file = QString::fromUtf8(c.file);
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(fixture(file));
    ASSERT_EQ(app->workbooksCount(), 1);
    const QString pdf = expectJobAt(file + QStringLiteral(".pdf"));
    const auto jobsBefore = printers().jobs().size();
    if (c.pages == 0) {
        // A workbook whose sheets are all empty has nothing to print: no job at all.
        const RunTimeError e = raised([&] { book->printOut(1, true); });
        EXPECT_EQ(e.number(), 1004);
        EXPECT_EQ(
            e.description(),
            QStringLiteral("Nothing to print in '%1': the workbook has no visible sheet with anything on it.")
                .arg(file));
        EXPECT_EQ(printers().jobs().size(), jobsBefore);
    } else {
        book->printOut(1, true);
        ASSERT_EQ(printers().jobs().size(), jobsBefore + 1);
        EXPECT_EQ(printers().jobs().back().documentName, QFileInfo(file).fileName());
        EXPECT_EQ(Pdf::pageCount(pdf), c.pages);
        EXPECT_TRUE(Pdf::text(pdf).contains(QString::fromUtf8(c.text))) << c.file;
    }
    app->quit();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WorkbookPrint, ::testing::ValuesIn(kPrints));

struct RefusalCase
{
    const char* file;
    const char* description; // what the error must say
};

// Files that are no workbook the engine can read fail at the open, with a reason a user can
// act on; the engine must not read them as text and print pages of garbage.
const RefusalCase kRefusals[] = {
    {"encryptSHA512.xlsx", "The file 'encryptSHA512.xlsx' is password-protected."},
    {"password.xls", "The file 'password.xls' is password-protected."},
    {"truncated_Book1.xlsx", "The file 'truncated_Book1.xlsx' is damaged or is not a workbook."},
    {"too_small.xls", "The file 'too_small.xls' is damaged or is not a workbook."},
    {"OOM_alloc3.xls", "The file 'OOM_alloc3.xls' is damaged or is not a workbook."},
    {"empty_0_bytes.xlsx", "The file 'empty_0_bytes.xlsx' is empty (0 bytes)"},
};

class WorkbookRefusal : public EngineFixture, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(WorkbookRefusal, FailsToOpenWithAReason)
{
    const RefusalCase c = GetParam();
    auto app = engine().createApplication();
    const RunTimeError e = raised([&] { app->workbooksOpen(fixture(QString::fromUtf8(c.file))); });
    EXPECT_EQ(e.number(), 1004);
    EXPECT_TRUE(e.description().startsWith(QString::fromUtf8(c.description))) << qPrintable(e.description());
    EXPECT_EQ(app->workbooksCount(), 0);
    // The engine is still good for the next workbook.
    auto book = app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
    EXPECT_EQ(app->workbooksCount(), 1);
    app->quit();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WorkbookRefusal, ::testing::ValuesIn(kRefusals));

// Workbooks that open but hold nothing a print would put on paper: an empty workbook, an
// invalid package without sheets, a hostile XML bomb, an empty sheet behind the default
// password, a sheet whose only content is a header picture.
class NothingToPrint : public EngineFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(NothingToPrint, RaisesInsteadOfPrintingABlankPage)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(fixture(QString::fromUtf8(GetParam())));
    const auto jobsBefore = printers().jobs().size();
    const RunTimeError e = raised([&] { book->printOut(1, true); });
    EXPECT_EQ(e.number(), 1004);
    EXPECT_EQ(
        e.description(),
        QStringLiteral("Nothing to print in '%1': the workbook has no visible sheet with anything on it.")
            .arg(QString::fromUtf8(GetParam())));
    EXPECT_EQ(printers().jobs().size(), jobsBefore);
    app->quit();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NothingToPrint,
                         ::testing::Values("simple09.xlsx", "BadWorkbook.xlsx", "poc-xmlbomb.xlsx", "issue_385.xls",
                                           "header_image01.xlsx"));

class OpenPaths : public EngineFixture
{
};

TEST_F(OpenPaths, NamesWithSpacesHashPercentAndAccentsOpen)
{
    const QString names[] = {
        QStringLiteral("with space/Q1 report.xlsx"),
        QStringLiteral("hash#folder/#1 sales#.xlsx"),
        QStringLiteral("per%cent/100% done %20.xlsx"),
        QStringLiteral("Ünïcødé/Café Crème.xlsx"),
        QStringLiteral("all #1 100%/é #%20 x.xlsx"),
    };
    for (const QString& name : names) {
        const QString path = copyFixture(QStringLiteral("landscape01.xlsx"), name);
        auto app = engine().createApplication();
        std::shared_ptr<ExcelWorkbook> book;
        try {
            book = app->workbooksOpen(path);
        } catch (const RunTimeError& e) {
            ADD_FAILURE() << qPrintable(name) << ": " << qPrintable(e.description());
            continue;
        }
        const QString pdf = expectJobAt(QStringLiteral("paths.pdf"));
        book->printOut(1, true);
        EXPECT_TRUE(Pdf::text(pdf).contains(QStringLiteral("Foo"))) << qPrintable(name);
        EXPECT_EQ(printers().jobs().back().documentName, QFileInfo(name).fileName());
        app->quit();
    }
}

// As in Win32, "/" separates too and a path rooted without a drive is on drive C:.
TEST_F(OpenPaths, SlashesAndPathsRootedWithoutADriveOpen)
{
    const QString host = env().root() + QStringLiteral("/typed/Q1 report.xlsx");
    copyFixture(QStringLiteral("landscape01.xlsx"), QStringLiteral("typed/Q1 report.xlsx"));
    QString backslashed = host;
    backslashed.replace(u'/', u'\\');
    QString mixed = host;
    mixed.replace(QStringLiteral("/Q1"), QStringLiteral("\\Q1"));
    for (const QString& path : {host, backslashed, mixed, QStringLiteral("c:") + host}) {
        SCOPED_TRACE(path.toStdString());
        auto app = engine().createApplication();
        ASSERT_NO_THROW(app->workbooksOpen(path));
        EXPECT_EQ(app->workbooks(1)->worksheets().size(), 1u);
        app->quit();
    }
}

TEST_F(OpenPaths, MissingFilesAndOtherDrivesAreNotFound)
{
    auto app = engine().createApplication();
    const QString missing = TestEnvironment::windowsPath(env().root() + QStringLiteral("/no such.xlsx"));
    for (const QString& path :
         {missing, QStringLiteral("D:\\Data\\Q1.xlsx"), QStringLiteral("\\\\server\\share\\Q1.xlsx"),
          QStringLiteral("//server/share/Q1.xlsx")}) {
        const RunTimeError e = raised([&] { app->workbooksOpen(path); });
        EXPECT_EQ(e.number(), 1004);
        EXPECT_EQ(e.description(), QStringLiteral("'%1' could not be found. Check the spelling of the file name, and verify "
                                                  "that the file location is correct.")
                                       .arg(path));
    }
    const QString folder = TestEnvironment::windowsPath(env().mkdir(QStringLiteral("a folder.xlsx")));
    EXPECT_TRUE(raised([&] { app->workbooksOpen(folder); }).description().contains(QStringLiteral("is not a workbook")));
    app->quit();
}

TEST_F(OpenPaths, TextNamedLikeAWorkbookIsRefusedEvenWithoutAKnownExtension)
{
    // An unknown extension leaves the format to the engine's detection; its text import must
    // still not pass for a workbook.
    const QString host = env().writeFile(QStringLiteral("notes.xlw"), "just some words, not a workbook\n1,2,3\n");
    auto app = engine().createApplication();
    const RunTimeError e = raised([&] { app->workbooksOpen(TestEnvironment::windowsPath(host)); });
    EXPECT_TRUE(e.description().contains(QStringLiteral("is damaged or is not a workbook"))) << qPrintable(e.description());
    app->quit();
}

} // namespace
