#include "support/RealFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString xmlEscaped(const QString& text)
{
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

void WriteFlatOds(const QString& hostPath, const QList<OdsSheet>& sheets)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"\n"
        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"\n"
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"\n"
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"\n"
        " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n");
    xml += QStringLiteral(" <office:automatic-styles>"
                          "<style:style style:name=\"shown\" style:family=\"table\"><style:table-properties "
                          "table:display=\"true\"/></style:style>"
                          "<style:style style:name=\"hidden\" style:family=\"table\"><style:table-properties "
                          "table:display=\"false\"/></style:style>"
                          "</office:automatic-styles>\n <office:body><office:spreadsheet>\n");
    for (const OdsSheet& sheet : sheets) {
        xml += QStringLiteral("  <table:table table:name=\"%1\" table:style-name=\"%2\">\n")
                   .arg(xmlEscaped(sheet.name),
                        sheet.visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
        for (const QStringList& row : sheet.rows) {
            xml += QStringLiteral("   <table:table-row>");
            for (const QString& cell : row) {
                if (cell.isEmpty())
                    xml += QStringLiteral("<table:table-cell/>");
                else
                    xml +=
                        QStringLiteral("<table:table-cell "
                                       "office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
                            .arg(xmlEscaped(cell));
            }
            xml += QStringLiteral("</table:table-row>\n");
        }
        if (sheet.rows.isEmpty())
            xml += QStringLiteral("   <table:table-row><table:table-cell/></table:table-row>\n");
        xml += QStringLiteral("  </table:table>\n");
    }
    xml += QStringLiteral(" </office:spreadsheet></office:body>\n</office:document>\n");
    QFile f(hostPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(xml.toUtf8());
}

int Pdf::pageCount(const QString& hostPath)
{
    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {hostPath}, &ok);
    if (!ok)
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString Pdf::text(const QString& hostPath, int page)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    arguments << hostPath << QStringLiteral("-");
    bool ok = false;
    return run(QStringLiteral("pdftotext"), arguments, &ok);
}
