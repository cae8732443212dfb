// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>

// What a file is, told by its bytes rather than its name. Files named .xls that hold an .xlsx
// package, an HTML table or an XML Spreadsheet are common (many web applications write them);
// a file that is no workbook at all by its first bytes must never reach the engine, which would
// read anything as text, or spend gigabytes on a file of zeros.
namespace WorkbookFormat {

enum class Kind
{
    None,                // nothing the engine should be given
    Text,                // plain text, read as a workbook only where asked for (comma-separated)
    BinaryExcel,         // a compound document (BIFF8 and its kin) or a bare BIFF stream
    EncryptedPackage,    // a compound document holding an encrypted .xlsx package
    OfficeOpenXml,       // a ZIP package whose main part is a workbook in XML
    OfficeOpenXmlBinary, // a ZIP package whose main part is a binary workbook (.xlsb)
    OpenDocument,        // a ZIP package of an OpenDocument spreadsheet
    OpenDocumentTemplate,
    FlatOpenDocument, // an OpenDocument spreadsheet in one XML file
    Html,             // a web page holding a table
    Xml2003,          // XML Spreadsheet 2003
};

// Reads up to length bytes of the file at offset; fewer at its end, none past it.
using Reader = std::function<QByteArray(qint64 offset, qint64 length)>;

// The kind of a file of size bytes. Reads its first bytes, and for a ZIP package its central
// directory and the part that names its content type; never the whole file.
Kind sniff(qint64 size, const Reader& read);

// The same over bytes at hand (tests, and files already read).
Kind sniff(const QByteArray& bytes);

} // namespace WorkbookFormat
