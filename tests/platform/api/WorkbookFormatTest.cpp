// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/WorkbookFormat.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

using WorkbookFormat::Kind;

namespace {

// Loads a fixture from the folder compiled in as ORVELLE_FIXTURES_DIR. A file that cannot be
// opened records a non-fatal failure and the test goes on; readAll on a QFile that is not open
// yields an empty array, so that row then sniffs empty bytes.
QByteArray fixtureBytes(const char* name)
{
    QFile file(QStringLiteral(ORVELLE_FIXTURES_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read fixture " << name;
    return file.readAll();
}

// Turns a Kind into its enumerator's name, so that EXPECT_STREQ reports a mismatch as two readable
// names instead of two numbers.
const char* nameOf(Kind kind)
{
    switch (kind) {
    case Kind::None:
        return "None";
    case Kind::Text:
        return "Text";
    case Kind::BinaryExcel:
        return "BinaryExcel";
    case Kind::EncryptedPackage:
        return "EncryptedPackage";
    case Kind::OfficeOpenXml:
        return "OfficeOpenXml";
    case Kind::OfficeOpenXmlBinary:
        return "OfficeOpenXmlBinary";
    case Kind::OpenDocument:
        return "OpenDocument";
    case Kind::OpenDocumentTemplate:
        return "OpenDocumentTemplate";
    case Kind::FlatOpenDocument:
        return "FlatOpenDocument";
    case Kind::Html:
        return "Html";
    case Kind::Xml2003:
        return "Xml2003";
    }
    // Reached for any value that none of the cases above names; such a value prints as "?".
    return "?";
}

} // namespace

// Real workbooks of every format are told by their bytes, whatever they are named; files that
// are no workbook are told apart before any engine sees them.
TEST(WorkbookFormat, RealFilesAreToldByTheirBytes)
{
    // Each row pairs a fixture with the kind its bytes must give. The extension does not decide:
    // too_small.xls must come out as Text and empty_0_bytes.xlsx as None.
    const struct
    {
        const char* file;
        Kind kind;
    } rows[] = {
        {"Book1.xlsx", Kind::OfficeOpenXml},
        {"strict_iso_paths.xlsx", Kind::OfficeOpenXml},
        {"test.xltx", Kind::OfficeOpenXml},
        {"vba.xlsm", Kind::OfficeOpenXml},
        {"any_sheets.xlsb", Kind::OfficeOpenXmlBinary},
        {"any_sheets.ods", Kind::OpenDocument},
        {"any_sheets.xls", Kind::BinaryExcel},
        {"password.xls", Kind::BinaryExcel},
        {"ptgexp-truncated-operand.xls", Kind::BinaryExcel}, // BIFF5 in a compound document
        {"testEXCEL_4.xls", Kind::BinaryExcel},              // a bare BIFF4 stream
        {"OOM_alloc3.xls", Kind::BinaryExcel},               // damaged inside: the engine says so
        {"encryptSHA512.xlsx", Kind::EncryptedPackage},
        {"truncated_Book1.xlsx", Kind::None}, // no ZIP directory
        {"too_small.xls", Kind::Text},
        {"empty_0_bytes.xlsx", Kind::None},
    };
    for (const auto& row : rows) {
        // All rows share one EXPECT line, so the file name is attached to any failure raised in
        // this iteration.
        SCOPED_TRACE(row.file);
        EXPECT_STREQ(nameOf(WorkbookFormat::sniff(fixtureBytes(row.file))), nameOf(row.kind));
    }
}

TEST(WorkbookFormat, MarkupIsToldByWhatItHolds)
{
    // A byte-order mark, leading spaces, a doctype or upper-case tags must not hide a table. A
    // page without a table, XML with another root, and flat OpenDocument whose mimetype is not a
    // spreadsheet are all None. The UTF-16 row passes its length, 26, because a QByteArray built
    // from a char pointer alone stops at the first NUL byte and would keep only its first three
    // bytes.
    const struct
    {
        const char* what;
        QByteArray bytes;
        Kind kind;
    } rows[] = {
        {"an HTML table", "<html><body><table><tr><td>1</td></tr></table></body></html>", Kind::Html},
        {"an HTML table with a doctype and a BOM",
         "\xEF\xBB\xBF  <!DOCTYPE "
         "html>\n<html><head><style>td{}</style></head><body><TABLE><tr><td>x</td></tr>"
         "</TABLE></body></html>",
         Kind::Html},
        {"a bare table", "<table><tr><td>1</td></tr></table>", Kind::Html},
        {"an Excel web page",
         "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><table></table></html>", Kind::Html},
        {"a web page without a table", "<!DOCTYPE html><html><body><p>Hello</p></body></html>", Kind::None},
        {"XML Spreadsheet 2003",
         "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n<Workbook "
         "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"A\"/></Workbook>",
         Kind::Xml2003},
        {"flat OpenDocument",
         "<?xml version=\"1.0\"?><office:document "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"></office:document>",
         Kind::FlatOpenDocument},
        {"flat OpenDocument text",
         "<?xml version=\"1.0\"?><office:document office:mimetype=\"application/"
         "vnd.oasis.opendocument.text\"></office:document>",
         Kind::None},
        {"other XML", "<?xml version=\"1.0\"?><rss><channel/></rss>", Kind::None},
        {"comma-separated text", "a,b\n1,2\n", Kind::Text},
        {"UTF-16 HTML", QByteArray("\xFF\xFE<\0h\0t\0m\0l\0>\0<\0t\0a\0b\0l\0e\0>\0", 26), Kind::Html},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_STREQ(nameOf(WorkbookFormat::sniff(row.bytes)), nameOf(row.kind));
    }
}

TEST(WorkbookFormat, BinaryThatIsNoWorkbookIsNothing)
{
    // The PDF, PNG, ZIP and compound-document rows pass explicit lengths (38, 16, 8, 4), which
    // keeps their embedded NUL bytes. A ZIP local header with nothing after it, the first four
    // bytes of a compound document and an empty array must all give None.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"zeros", QByteArray(4096, '\0')},
        {"a PDF",
         QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\nstream\nx\x9C\x03\x00\x00\x00\x00\x01", 38)},
        {"a PNG", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
        {"a ZIP header and nothing else", QByteArray("PK\x03\x04\x14\0\0\0", 8)},
        {"a compound document's magic cut short", QByteArray("\xD0\xCF\x11\xE0", 4)},
        {"nothing", QByteArray()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_STREQ(nameOf(WorkbookFormat::sniff(row.bytes)), nameOf(Kind::None));
    }
}

// A file of gigabytes is told by its first bytes: the reader is never asked for more than a
// small part of it.
TEST(WorkbookFormat, ReadsOnlyTheFirstBytesOfAHugeFile)
{
    // 2 GiB: 2 × 1024 × 1024 × 1024 = 2147483648. The product starts from qint64(2) because the
    // same product computed in int would overflow.
    constexpr qint64 kSize = qint64(2) * 1024 * 1024 * 1024;
    qint64 asked = 0;
    // This overload of sniff takes the total size and a reader that is called with an offset and a
    // length. The lambda adds up every length requested, whether or not it could be served in
    // full.
    const Kind kind = WorkbookFormat::sniff(kSize, [&](qint64 offset, qint64 length) {
        asked += length;
        // The reply is clamped to the bytes left after offset, so a request that runs past the end
        // gets a short array. Content that is all zero makes None the expected kind.
        return QByteArray(qsizetype(std::min(length, kSize - offset)), '\0');
    });
    EXPECT_STREQ(nameOf(kind), nameOf(Kind::None));
    // The bound applies to the sum over all calls: at most 1048576 of the 2147483648 bytes may be
    // requested.
    EXPECT_LE(asked, 1024 * 1024);
}
