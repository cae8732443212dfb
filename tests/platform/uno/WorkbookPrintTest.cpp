// SPDX-License-Identifier: GPL-3.0-or-later

// Whole-workbook printing of the real fixture workbooks, and the workbooks that must not print.

#include "EngineFixture.h"
#include "platform/HostPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// One row per fixture workbook: the expected page count of its whole-workbook print and a text the
// pages must contain.
struct PrintCase
{
    const char* file;
    int pages;        // with the pinned font set
    const char* text; // something the printed pages must show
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

// Parameterised over kPrints, so each fixture workbook runs as its own test instance.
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
    // The job count before printing lets the test prove that exactly one job was added, or none
    // for a workbook with nothing to print.
    const auto jobsBefore = printers().jobs().size();
    // A page count of 0 in the table marks a workbook that must refuse to print; vba.xlsm is the
    // one row with it.
    if (c.pages == 0) {
        // A workbook whose sheets are all empty has nothing to print: no job at all.
        const RunTimeError e = raised([&] { book->printOut(1, true); });
        EXPECT_EQ(e.number(), 1004);
        EXPECT_EQ(
            e.description(),
            QStringLiteral("Nothing to print in '%1': the workbook has no visible sheet with anything on it.")
                .arg(file));
        // The refusal queues nothing, so the job count is unchanged.
        EXPECT_EQ(printers().jobs().size(), jobsBefore);
    } else {
        book->printOut(1, true);
        ASSERT_EQ(printers().jobs().size(), jobsBefore + 1);
        // The job's document name is the bare file name, with no folder.
        EXPECT_EQ(printers().jobs().back().documentName, QFileInfo(file).fileName());
        EXPECT_EQ(Pdf::pageCount(pdf), c.pages);
        // Rows with an empty text pass this check for any PDF, because QString::contains of an
        // empty string is true. For those rows only the page count is checked.
        EXPECT_TRUE(Pdf::text(pdf).contains(QString::fromUtf8(c.text))) << c.file;
    }
    app->quit();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WorkbookPrint, ::testing::ValuesIn(kPrints));

// One file that must fail to open, paired with the start of the error description expected for it.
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
    // Opening the file must raise, not succeed and print garbage.
    const RunTimeError e = raised([&] { app->workbooksOpen(fixture(QString::fromUtf8(c.file))); });
    EXPECT_EQ(e.number(), 1004);
    // The description is compared as a prefix, so the engine may add more after the text in the
    // table. The zero-byte row's text, for example, ends without a full stop.
    EXPECT_TRUE(e.description().startsWith(QString::fromUtf8(c.description))) << qPrintable(e.description());
    // A failed open leaves no workbook counted in the application.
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

// Each fixture opens without error, but the whole-workbook print must raise 1004 and queue no job.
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
                         ::testing::Values("simple09.xlsx", "BadWorkbook.xlsx", "poc-xmlbomb.xlsx",
                                           "issue_385.xls", "header_image01.xlsx"));

class OpenPaths : public EngineFixture
{
};

// Each name holds characters that file URL and percent handling can misread: a space, '#', '%', a
// literal "%20" that looks like an encoded space, and accented letters. Some folders combine them.
TEST_F(OpenPaths, NamesWithSpacesHashPercentAndAccentsOpen)
{
    const QString names[] = {
        QStringLiteral("with space/Q1 report.xlsx"),   QStringLiteral("hash#folder/#1 sales#.xlsx"),
        QStringLiteral("per%cent/100% done %20.xlsx"), QStringLiteral("Ünïcødé/Café Crème.xlsx"),
        QStringLiteral("all #1 100%/é #%20 x.xlsx"),
    };
    for (const QString& name : names) {
        // Each name is copied from the same fixture into its own folder, and each gets a fresh
        // application that is quit at the end of the iteration.
        const QString path = copyFixture(QStringLiteral("landscape01.xlsx"), name);
        auto app = engine().createApplication();
        std::shared_ptr<ExcelWorkbook> book;
        try {
            book = app->workbooksOpen(path);
        } catch (const RunTimeError& e) {
            // A failed open is recorded against that name, and the loop moves on to the next one.
            ADD_FAILURE() << qPrintable(name) << ": " << qPrintable(e.description());
            continue;
        }
        const QString pdf = expectJobAt(QStringLiteral("paths.pdf"));
        book->printOut(1, true);
        EXPECT_TRUE(Pdf::text(pdf).contains(QStringLiteral("Foo"))) << qPrintable(name);
        // The printed job carries the file name as typed, with "%20" and '#' kept literally.
        EXPECT_EQ(printers().jobs().back().documentName, QFileInfo(name).fileName());
        app->quit();
    }
}

// As in Win32, "/" separates too and a path rooted without a drive is on drive C:.
TEST_F(OpenPaths, SlashesAndPathsRootedWithoutADriveOpen)
{
    // The host path is absolute and rooted without a drive letter, with forward slashes
    // throughout.
    const QString host = env().root() + QStringLiteral("/typed/Q1 report.xlsx");
    copyFixture(QStringLiteral("landscape01.xlsx"), QStringLiteral("typed/Q1 report.xlsx"));
    // Four spellings of the same file: as is, with every separator a backslash, with only the last
    // separator a backslash, and prefixed with "c:". All must open the one-sheet fixture.
    QString backslashed = host;
    backslashed.replace(u'/', u'\\');
    QString mixed = host;
    mixed.replace(QStringLiteral("/Q1"), QStringLiteral("\\Q1"));
    for (const QString& path : {host, backslashed, mixed, QStringLiteral("c:") + host}) {
        SCOPED_TRACE(path.toStdString());
        auto app = engine().createApplication();
        ASSERT_NO_THROW(app->workbooksOpen(path));
        // workbooks() is indexed from 1, so workbooks(1) is the book just opened.
        EXPECT_EQ(app->workbooks(1)->worksheets().size(), 1u);
        app->quit();
    }
}

TEST_F(OpenPaths, MissingFilesAndOtherDrivesAreNotFound)
{
    auto app = engine().createApplication();
    const QString missing = TestEnvironment::windowsPath(env().root() + QStringLiteral("/no such.xlsx"));
    // A missing file on the test's drive, a path on another drive letter, and a server share
    // written with backslashes and with slashes. All get the same not-found message, quoting the
    // path exactly as it was given.
    for (const QString& path :
         {missing, QStringLiteral("D:\\Data\\Q1.xlsx"), QStringLiteral("\\\\server\\share\\Q1.xlsx"),
          QStringLiteral("//server/share/Q1.xlsx")}) {
        const RunTimeError e = raised([&] { app->workbooksOpen(path); });
        EXPECT_EQ(e.number(), 1004);
        EXPECT_EQ(e.description(),
                  QStringLiteral("'%1' could not be found. Check the spelling of the file name, and verify "
                                 "that the file location is correct.")
                      .arg(path));
    }
    // A folder whose name ends in .xlsx exists but is refused as not a workbook, not reported as
    // missing.
    const QString folder = TestEnvironment::windowsPath(env().mkdir(QStringLiteral("a folder.xlsx")));
    EXPECT_TRUE(raised([&] { app->workbooksOpen(folder); })
                    .description()
                    .contains(QStringLiteral("is not a workbook")));
    app->quit();
}

TEST_F(OpenPaths, TextNamedLikeAWorkbookIsRefusedEvenWithoutAKnownExtension)
{
    // The format is told by the first bytes, whatever the extension: plain text is no workbook
    // and never reaches the engine's text import.
    const QString host =
        env().writeFile(QStringLiteral("notes.xlw"), "just some words, not a workbook\n1,2,3\n");
    auto app = engine().createApplication();
    // The open must fail with the damaged-or-not-a-workbook reason, not import the text as a
    // sheet.
    const RunTimeError e = raised([&] { app->workbooksOpen(TestEnvironment::windowsPath(host)); });
    EXPECT_TRUE(e.description().contains(QStringLiteral("is damaged or is not a workbook")))
        << qPrintable(e.description());
    app->quit();
}

// Workbooks named for another format, as web applications write them, open by what their bytes
// hold.
struct ContentCase
{
    // A description of the case, used only in failure messages.
    const char* what;
    const char* fixture; // copied under the name below; empty: content is written instead
    // Raw bytes for the file, used only when fixture is empty.
    QByteArray content;
    // The file name given to the copy or the written content, under the content/ folder.
    const char* name;
    int pages;
    const char* text;
};

// Four rows copy a real fixture under another format's extension. Two write a web-style file by
// hand, an HTML table and an XML Spreadsheet 2003 document, each under a .xls name. Each row must
// print its expected page count and text.
const ContentCase kContents[] = {
    {"an .xlsx package named .xls", "Book1.xlsx", {}, "x.xls", 5, "Monitor"},
    {"a binary workbook named .xlsx", "any_sheets.xls", {}, "y.xlsx", 2, "This workbook contains 4 sheets"},
    {"an .xlsb package named .xlsx", "any_sheets.xlsb", {}, "z.xlsx", 2, "This workbook contains 4 sheets"},
    {"an OpenDocument package named .xls",
     "any_sheets.ods",
     {},
     "o.xls",
     3,
     "This workbook contains 4 sheets"},
    {"an HTML table named .xls", "",
     "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Report</title></head><body>"
     "<table><tr><td>Region</td><td>Sales</td></tr><tr><td>North Web</td><td>42</td></tr></table>"
     "</body></html>\n",
     "web.xls", 1, "North Web"},
    {"an XML Spreadsheet 2003 named .xls", "",
     "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
     "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
     "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
     "<Worksheet ss:Name=\"Sheet1\"><Table><Row><Cell><Data ss:Type=\"String\">South XML</Data></Cell>"
     "</Row></Table></Worksheet>\n</Workbook>\n",
     "xml2003.xls", 1, "South XML"},
};

class WorkbookContent : public EngineFixture, public ::testing::WithParamInterface<ContentCase>
{
};

TEST_P(WorkbookContent, OpensByWhatItHoldsNotByItsName)
{
    const ContentCase c = GetParam();
    const QString name = QStringLiteral("content/") + QString::fromUtf8(c.name);
    // An empty fixture name selects the written content. writeFile returns a host path, so it is
    // converted to the Windows form here, which the copyFixture branch does not need.
    const QString path = *c.fixture ? copyFixture(QString::fromUtf8(c.fixture), name)
                                    : TestEnvironment::windowsPath(env().writeFile(name, c.content));
    auto app = engine().createApplication();
    std::shared_ptr<ExcelWorkbook> book;
    try {
        book = app->workbooksOpen(path);
    } catch (const RunTimeError& e) {
        // FAIL ends the test here, so book is never used unset.
        FAIL() << c.what << ": " << qPrintable(e.description());
    }
    // The PDF is named after the case's file name, so each parameter prints to its own path.
    const QString pdf = expectJobAt(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
    book->printOut(1, true);
    EXPECT_EQ(Pdf::pageCount(pdf), c.pages) << c.what;
    EXPECT_TRUE(Pdf::text(pdf).contains(QString::fromUtf8(c.text))) << c.what;
    app->quit();
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookContent, ::testing::ValuesIn(kContents));

// What is no workbook by its first bytes is refused before the engine sees it: a file of zeros
// of gigabytes named .xlsx costs neither the engine's memory nor a copy in the temporary folder.
TEST_F(OpenPaths, FilesThatAreNoWorkbookByTheirBytesNeverReachTheEngine)
{
    // The file is resized to 2 GiB: 2 × 1024 × 1024 × 1024 = 2147483648 bytes. The arithmetic is
    // done in qint64 because that value does not fit in a 32-bit int.
    const QString zeros = env().writeFile(QStringLiteral("nothing/zeros.xlsx"));
    ASSERT_TRUE(QFile::resize(zeros, qint64(2) * 1024 * 1024 * 1024)); // sparse: costs no disk
    // The byte count 25 is passed explicitly, so the array holds exactly those bytes and does not
    // stop at a terminator.
    const QString pdf = env().writeFile(QStringLiteral("nothing/report.xls"),
                                        QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n\x01\x02", 25));
    // An HTML page with no table. Unlike web.xls in kContents, which holds a table and opens, this
    // one must be refused.
    const QString page = env().writeFile(QStringLiteral("nothing/page.xls"),
                                         "<!DOCTYPE html><html><body><p>No table here</p></body></html>");
    auto app = engine().createApplication();
    for (const QString& host : {zeros, pdf, page}) {
        SCOPED_TRACE(host.toStdString());
        const RunTimeError e = raised([&] { app->workbooksOpen(TestEnvironment::windowsPath(host)); });
        // Each of the three files is refused with the same message, which names only the file, not
        // its folder.
        EXPECT_EQ(
            e.description(),
            QStringLiteral("The file '%1' is damaged or is not a workbook.").arg(QFileInfo(host).fileName()));
        EXPECT_EQ(app->workbooksCount(), 0);
    }
    // Nothing the size of the file was copied anywhere under the test's home and temp folders.
    QDirIterator it(env().root(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Walks every file under the test root, hidden ones included. Anything other than the zero
    // file itself must stay under 64 MiB (67108864 bytes), far below 2 GiB, so a full copy of it
    // anywhere would fail the check.
    while (it.hasNext()) {
        const QString file = it.next();
        if (file != zeros) {
            EXPECT_LT(QFileInfo(file).size(), qint64(64) * 1024 * 1024) << qPrintable(file);
        }
    }
    app->quit();
}

// ---------------------------------------------------------------------------------------------
// A workbook saved with a group of selected sheets.

quint32 crc32Of(const QByteArray& data)
{
    // This is the CRC-32 of the zip format: it starts from all ones, processes each byte
    // least-significant bit first with the reflected polynomial 0xEDB88320, and is inverted at the
    // end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // The byte is widened as unsigned, so a char with the high bit set does not sign-extend
        // into the upper bits of crc.
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The final inversion pairs with the all-ones start value.
    return ~crc;
}

// A zip archive with its entries stored as they are, which is all an .xlsx package needs.
QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    // out receives each local header followed by its data. directory collects the central records,
    // which are appended only after all entries have been written.
    QByteArray out;
    QByteArray directory;
    // Every zip field is little-endian. le32 writes the low 16 bits first, then the high 16.
    auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, quint16(v & 0xFFFF));
        le16(b, quint16(v >> 16));
    };
    for (const auto& [name, data] : entries) {
        // The local header's offset is taken before anything is appended, so the central record
        // can point back to it.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32Of(data);
        // Writes a local header or a central record. The central record starts with its own
        // signature plus a "version made by" field, and adds comment, disk, attribute and offset
        // fields before the name. Both kinds end with the entry name.
        auto header = [&](QByteArray& b, bool central) {
            le32(b, central ? 0x02014b50u : 0x04034b50u);
            if (central)
                le16(b, 20);
            le16(b, 20);   // version needed
            le16(b, 0);    // flags
            le16(b, 0);    // stored
            le16(b, 0);    // time
            le16(b, 0x21); // date: 1980-01-01
            le32(b, crc);
            // Compressed and uncompressed sizes are the same because entries are stored without
            // compression.
            le32(b, quint32(data.size()));
            le32(b, quint32(data.size()));
            le16(b, quint16(name.size()));
            le16(b, 0); // extra
            if (central) {
                le16(b, 0); // comment
                le16(b, 0); // disk
                le16(b, 0); // internal attributes
                le32(b, 0); // external attributes
                le32(b, offset);
            }
            b.append(name);
        };
        // A local header and its data go to out, and the matching central record goes to
        // directory.
        header(out, false);
        out.append(data);
        header(directory, true);
    }
    // start is the offset of the central directory, recorded in the end record below.
    const quint32 start = quint32(out.size());
    out.append(directory);
    // End-of-central-directory record: disk numbers 0, the entry count for this disk and in total,
    // the directory's size and offset, and a comment length of 0. Counts are 16-bit and sizes
    // 32-bit, so the archive must stay below those limits.
    le32(out, 0x06054b50u);
    le16(out, 0);
    le16(out, 0);
    le16(out, quint16(entries.size()));
    le16(out, quint16(entries.size()));
    le32(out, quint32(directory.size()));
    le32(out, start);
    le16(out, 0);
    return out;
}

// Three sheets, each with one word in A1; the sheets in `selected` are saved as a selected
// group, the first of them in front.
QByteArray groupedWorkbook(const QStringList& words, const QList<int>& selected)
{
    // Three buffers gather per-sheet fragments for workbook.xml, its relationships and the content
    // types. parts gathers the sheet documents themselves.
    QByteArray sheetsXml;
    QByteArray rels;
    QByteArray types;
    QList<std::pair<QByteArray, QByteArray>> parts;
    for (int i = 0; i < words.size(); ++i) {
        // n is the 1-based sheet number, used for sheetId, the relationship id rIdN and the part
        // name sheetN.xml, which tie the three fragments together.
        const QByteArray n = QByteArray::number(i + 1);
        sheetsXml +=
            "<sheet name=\"" + words[i].toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        types +=
            "<Override PartName=\"/xl/worksheets/sheet" + n +
            ".xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // selected holds 1-based sheet numbers. Each sheet in it gets tabSelected="1" in its sheet
        // view.
        const QByteArray tabSelected = selected.contains(i + 1) ? " tabSelected=\"1\"" : "";
        parts.append({"xl/worksheets/sheet" + n + ".xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<sheetViews><sheetView" +
                          tabSelected +
                          " workbookViewId=\"0\"/></sheetViews>"
                          "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                          words[i].toUtf8() + " page</t></is></c></row></sheetData></worksheet>"});
    }
    // activeTab is 0-based and taken from the first selected sheet, so {2, 1, 3} gives "1" and
    // Beta is in front. With an empty list, value(0, 1) falls back to sheet 1, giving "0".
    const QByteArray active = QByteArray::number(selected.value(0, 1) - 1);
    QList<std::pair<QByteArray, QByteArray>> entries = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>" +
             types + "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<bookViews><workbookView activeTab=\"" +
                                active + "\"/></bookViews><sheets>" + sheetsXml + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
             rels + "</Relationships>"},
    };
    // The sheet parts follow the four package parts in the archive.
    entries += parts;
    return storedZip(entries);
}

struct GroupCase
{
    const char* name;
    QList<int> selected;
    // Words expected in the print, in the order they must appear.
    QStringList printed; // the words of the pages, in order
};

// The sheets selected when the workbook was saved print as one job, in workbook order, and
// only they; a sheet selected on its own prints alone, and so does one selected by the program.
TEST_F(EngineFixture, SelectedSheetsOfAGroupPrintTogether)
{
    // Sheet i + 1 gets words[i] as both its name and its A1 text.
    const QStringList words = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    // The second case lists Beta first but must still print Alpha, Beta, Gamma in workbook order.
    // The third selects a single sheet.
    const GroupCase cases[] = {
        {"first and last", {1, 3}, {QStringLiteral("Alpha"), QStringLiteral("Gamma")}},
        {"all three, the second in front", {2, 1, 3}, words},
        {"one", {2}, {QStringLiteral("Beta")}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same file, and Truncate drops the previous case's bytes.
        const QString host = env().root() + QStringLiteral("/grouped.xlsx");
        QFile file(host);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(groupedWorkbook(words, c.selected));
        file.close();

        auto app = engine().createApplication();
        // The workbook is opened through HostPath::fromHost, which builds the engine path from the
        // host path.
        auto book = app->workbooksOpen(HostPath::fromHost(host));
        const QString pdf = expectJobAt(QStringLiteral("grouped.pdf"));
        app->printOutSelectedSheets(1, true);
        // One page per selected sheet, since each sheet holds one cell.
        ASSERT_EQ(Pdf::pageCount(pdf), c.printed.size());
        const QString text = Pdf::text(pdf);
        // after is the position of the last printed word found so far. Each word that must print
        // has to appear later in the text, which proves workbook order. A word not in the case
        // must be absent entirely.
        qsizetype after = -1;
        for (const QString& word : words) {
            const qsizetype at = text.indexOf(word + QStringLiteral(" page"));
            if (!c.printed.contains(word)) {
                EXPECT_EQ(at, -1) << word.toStdString();
                continue;
            }
            EXPECT_GT(at, after) << word.toStdString() << " in " << text.toStdString();
            after = at;
        }

        // Selecting a sheet ends the group.
        book->worksheets().at(2)->select();
        const QString single = expectJobAt(QStringLiteral("single.pdf"));
        app->printOutSelectedSheets(1, true);
        EXPECT_EQ(Pdf::pageCount(single), 1);
        EXPECT_TRUE(Pdf::text(single).contains(QStringLiteral("Gamma page")));
        app->quit();
    }
}

} // namespace
