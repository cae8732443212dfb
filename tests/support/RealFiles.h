// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Workbooks written as flat OpenDocument text, so a test states exactly which sheets exist,
// which are shown and what they hold; and PDFs read back with poppler.

struct OdsSheet
{
    QString name;
    QList<QStringList> rows; // cell texts, row by row from A1
    bool visible = true;
    QString printRange = {};  // e.g. "A1:L90"; empty for none
    int repeatedRows = 0;     // the first rows, printed again at the top of every page
    QString columnWidth = {}; // of every column, e.g. "3cm"; empty for the default
};

// A sheet three pages wide (twelve 3 cm columns) and rows long: a title row ("HeadA" to "HeadL")
// repeated on every page, each row marked "Left<n>" and "Right<n>" at its edges, and a print
// area A1:L<rows> that leaves out a last column of "Outside" cells.
OdsSheet WideOdsSheet(const QString& name, int rows);

// Writes a flat ODF spreadsheet (.fods) at hostPath.
void WriteFlatOds(const QString& hostPath, const QList<OdsSheet>& sheets);

namespace Pdf {
// -1 when the file is not a readable PDF.
int pageCount(const QString& hostPath);
// The text of all pages, or of one page (1-based).
QString text(const QString& hostPath, int page = 0);
// The document's XMP metadata, as pdfinfo -meta shows it.
QString metadata(const QString& hostPath);
// Whether the XMP metadata says PDF/A-2b: pdfaid part 2, conformance B.
bool isPdfA2b(const QString& hostPath);
// The fonts pdffonts lists, each with whether it is embedded ("emb"); empty when none or not
// readable.
QList<QPair<QString, bool>> fonts(const QString& hostPath);
// One page's size in points as pdfinfo shows it, e.g. "595.304 x 841.89 pts (A4)".
QString pageSize(const QString& hostPath, int page);
} // namespace Pdf
