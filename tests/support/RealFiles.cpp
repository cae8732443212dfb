// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/RealFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString xmlEscaped(const QString& text)
{
    // Escapes <, >, & and double quotes, which covers element text and the double-quoted
    // attributes written below.
    return text.toHtmlEscaped();
}

QString run(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess p;
    p.start(program, arguments);
    *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

OdsSheet WideOdsSheet(const QString& name, int rows)
{
    // The print range spans columns A to L, twelve columns, while every row has thirteen cells, so
    // the last column lies outside it.
    OdsSheet sheet{name, {}, true, QStringLiteral("A1:L%1").arg(rows), 1, QStringLiteral("3cm")};
    QStringList title;
    // Title row: HeadA to HeadL for the twelve columns inside the print range, then "Outside".
    for (char16_t c = u'A'; c <= u'L'; ++c)
        title.append(QStringLiteral("Head") + QChar(c));
    title.append(QStringLiteral("Outside"));
    sheet.rows.append(title);
    // Data rows start at 2 so each cell text names its spreadsheet row; with rows = 1 the sheet
    // has only the title row.
    for (int r = 2; r <= rows; ++r) {
        QStringList row{QStringLiteral("Left%1").arg(r)};
        // Left, ten middle cells and Right fill A to L; row 3, for example, reads Left3, c1r3 to
        // c10r3, Right3, Outside3.
        for (int c = 1; c < 11; ++c)
            row.append(QStringLiteral("c%1r%2").arg(c).arg(r));
        row.append(QStringLiteral("Right%1").arg(r));
        row.append(QStringLiteral("Outside%1").arg(r));
        sheet.rows.append(row);
    }
    return sheet;
}

void WriteFlatOds(const QString& hostPath, const QList<OdsSheet>& sheets)
{
    // The whole spreadsheet is one flat XML document rather than a packed archive.
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"\n"
        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"\n"
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"\n"
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"\n"
        " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n");
    // Two table styles, shown and hidden, that each sheet picks by its visible flag.
    xml += QStringLiteral(" <office:automatic-styles>"
                          "<style:style style:name=\"shown\" style:family=\"table\"><style:table-properties "
                          "table:display=\"true\"/></style:style>"
                          "<style:style style:name=\"hidden\" style:family=\"table\"><style:table-properties "
                          "table:display=\"false\"/></style:style>"
                          "");
    QStringList widths;
    for (const OdsSheet& sheet : sheets) {
        // One column style per distinct width, named "w-" plus the width, so sheets with the same
        // width share it.
        if (!sheet.columnWidth.isEmpty() && !widths.contains(sheet.columnWidth)) {
            widths.append(sheet.columnWidth);
            xml += QStringLiteral("<style:style style:name=\"w-%1\" style:family=\"table-column\">"
                                  "<style:table-column-properties style:column-width=\"%1\"/></style:style>")
                       .arg(xmlEscaped(sheet.columnWidth));
        }
    }
    xml += QStringLiteral("</office:automatic-styles>\n <office:body><office:spreadsheet>\n");
    for (const OdsSheet& sheet : sheets) {
        xml += QStringLiteral("  <table:table table:name=\"%1\" table:style-name=\"%2\"")
                   .arg(xmlEscaped(sheet.name),
                        sheet.visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
        if (!sheet.printRange.isEmpty()) {
            const QStringList corners = sheet.printRange.split(u':');
            // "A1:L5" on sheet Q1 becomes table:print-ranges="'Q1'.A1:'Q1'.L5"; a range without a
            // colon leaves the second corner empty.
            xml += QStringLiteral(" table:print-ranges=\"'%1'.%2:'%1'.%3\"")
                       .arg(xmlEscaped(sheet.name), corners.value(0), corners.value(1));
        }
        xml += QStringLiteral(">\n");
        if (!sheet.columnWidth.isEmpty()) {
            // Every column gets the sheet's width: the count is the longest row's cell count, at
            // least 1, written once as a repeated column.
            qsizetype columns = 1;
            for (const QStringList& row : sheet.rows)
                columns = std::max(columns, row.size());
            xml += QStringLiteral("   <table:table-column table:style-name=\"w-%1\" "
                                  "table:number-columns-repeated=\"%2\"/>\n")
                       .arg(xmlEscaped(sheet.columnWidth))
                       .arg(columns);
        }
        for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
            const QStringList& row = sheet.rows[r];
            // With repeatedRows above 0 the header-row group opens before the first row and closes
            // after row index repeatedRows - 1; with 1 it holds only the title row.
            if (r == 0 && sheet.repeatedRows > 0)
                xml += QStringLiteral("   <table:table-header-rows>\n");
            xml += QStringLiteral("   <table:table-row>");
            for (const QString& cell : row) {
                // An empty text still becomes a cell, so later cells keep their column positions.
                if (cell.isEmpty())
                    xml += QStringLiteral("<table:table-cell/>");
                else
                    xml +=
                        QStringLiteral("<table:table-cell "
                                       "office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
                            .arg(xmlEscaped(cell));
            }
            xml += QStringLiteral("</table:table-row>\n");
            if (r + 1 == sheet.repeatedRows)
                xml += QStringLiteral("   </table:table-header-rows>\n");
        }
        // A sheet without rows still gets one row holding one empty cell.
        if (sheet.rows.isEmpty())
            xml += QStringLiteral("   <table:table-row><table:table-cell/></table:table-row>\n");
        xml += QStringLiteral("  </table:table>\n");
    }
    xml += QStringLiteral(" </office:spreadsheet></office:body>\n</office:document>\n");
    QFile f(hostPath);
    // If the file cannot be opened, nothing is written and no error is raised.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(xml.toUtf8());
}

int Pdf::pageCount(const QString& hostPath)
{
    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {hostPath}, &ok);
    if (!ok)
        return -1;
    // Multiline makes ^ match at each line start; a line such as "Pages:   3" gives 3, and a
    // missing line gives -1.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString Pdf::text(const QString& hostPath, int page)
{
    QStringList arguments;
    // -f and -l with the same number limit the text to that one page; a page of 0 or less extracts
    // every page.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // "-" sends the text to standard output, which run returns; a failed run gives whatever was
    // printed.
    arguments << hostPath << QStringLiteral("-");
    bool ok = false;
    return run(QStringLiteral("pdftotext"), arguments, &ok);
}

QString Pdf::metadata(const QString& hostPath)
{
    bool ok = false;
    // -meta makes pdfinfo print the document's XMP metadata.
    return run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), hostPath}, &ok);
}

bool Pdf::isPdfA2b(const QString& hostPath)
{
    const QString xmp = metadata(hostPath);
    const auto valueOf = [&](const QString& name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("pdfaid:%1(?:>|=[\"'])\\s*(\\w+)").arg(name)).match(xmp);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    // Both must match exactly, part 2 with conformance B; part 3 or conformance U gives false.
    return valueOf(QStringLiteral("part")) == u"2" && valueOf(QStringLiteral("conformance")) == u"B";
}

QList<QPair<QString, bool>> Pdf::fonts(const QString& hostPath)
{
    bool ok = false;
    const QStringList lines = run(QStringLiteral("pdffonts"), {hostPath}, &ok).split(u'\n');
    QList<QPair<QString, bool>> out;
    // The first two lines of pdffonts output are the column titles and a rule of dashes, so fonts
    // start at the third line.
    if (!ok || lines.size() < 2)
        return out;
    // Each line ends in the columns emb, sub, uni, object and generation; a name may be longer
    // than its column.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // Splitting on runs of spaces lets a type such as "Type 1C" take two columns; counting
        // from the end still finds emb: "Foo Type 1C Custom yes no no 7 0" has nine columns, and
        // index 4 is "yes".
        const QStringList columns = lines[i].split(u' ', Qt::SkipEmptyParts);
        // Lines with fewer than six columns, such as the empty one after the final newline, are
        // skipped.
        if (columns.size() < 6)
            continue;
        out.append({columns.first(), columns[columns.size() - 5] == u"yes"});
    }
    return out;
}

QString Pdf::pageSize(const QString& hostPath, int page)
{
    bool ok = false;
    // With -f and -l set to one page, pdfinfo prints a size line for that page.
    const QString info = run(
        QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), hostPath},
        &ok);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Page\\s+\\d+ size:\\s+(.*)$"),
                                                         QRegularExpression::MultilineOption)
                                          .match(info);
    // For "Page    1 size: 595 x 842 pts (A4)" this gives "595 x 842 pts (A4)"; no match gives "".
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}
