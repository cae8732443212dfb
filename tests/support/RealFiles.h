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
};

// Writes a flat ODF spreadsheet (.fods) at hostPath.
void WriteFlatOds(const QString& hostPath, const QList<OdsSheet>& sheets);

namespace Pdf {
// -1 when the file is not a readable PDF.
int pageCount(const QString& hostPath);
// The text of all pages, or of one page (1-based).
QString text(const QString& hostPath, int page = 0);
} // namespace Pdf
