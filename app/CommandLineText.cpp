// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CommandLineText.h"

#include "platform/HostPath.h"
#include "platform/Ui.h"

#include <QDir>
#include <QUrl>

namespace {

// Control characters of a text escaped, so that it stays on its one line.
QString withControlsEscaped(const QString& text, bool backslashToo)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x") + QString::number(int(u), 16).toUpper().rightJustified(2, u'0');
        else if (u == u'\\' && backslashToo)
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out;
}

// The program's Windows path text ("C:\tmp\Q1.xlsx") as the host path it stands for
// ("/tmp/Q1.xlsx"), each up to the quote that closes it.
QString inHostTerms(const QString& description)
{
    QString out;
    qsizetype at = 0;
    while (at < description.size()) {
        // Each pass looks for the next ":\" after at. Only one that follows C or c, with that
        // letter not ending a longer word ("XC:\" is skipped), starts a path. Anything else is
        // copied through up to and past the ":\", and the search goes on from there.
        const qsizetype drive = description.indexOf(QStringLiteral(":\\"), at);
        if (drive < 1 || (description.at(drive - 1) != u'C' && description.at(drive - 1) != u'c') ||
            (drive >= 2 && description.at(drive - 2).isLetterOrNumber())) {
            // When no ":\" is left, drive is -1, so mid copies the whole rest and the loop ends.
            out += description.mid(at, drive < 0 ? -1 : drive + 2 - at);
            if (drive < 0)
                break;
            at = drive + 2;
            continue;
        }
        // The path runs from the drive letter to the next single or double quote, or to the end.
        // In "cannot open 'C:\tmp\Q1.xlsx'." it is C:\tmp\Q1.xlsx, and the closing quote is copied
        // on the next pass.
        qsizetype end = drive;
        while (end < description.size() && description.at(end) != u'\'' && description.at(end) != u'"')
            ++end;
        const QString path = description.mid(drive - 1, end - drive + 1);
        out += description.mid(at, drive - 1 - at);
        // A path that has no host form is kept as it was written.
        out += HostPath::toHost(path).value_or(path);
        at = end;
    }
    return out;
}

} // namespace

namespace CommandLineText {

QString shown(const QString& hostPath)
{
    // Backslashes are escaped here too, so a name holding "\" cannot be mistaken for one of the
    // escapes.
    return withControlsEscaped(hostPath, true);
}

QString inUserTerms(const QString& description)
{
    // Paths are converted before escaping, so control characters inside converted paths are
    // escaped as well. Backslashes that remain in the description stay as they are.
    return withControlsEscaped(inHostTerms(description), false);
}

QString inexpressibleReason(const QString& hostPath)
{
    switch (HostPath::inexpressibleDecoded(hostPath)) {
    case HostPath::Inexpressible::Backslash:
        return QStringLiteral("its name holds a backslash (\\), which a path here cannot hold; rename it");
    case HostPath::Inexpressible::NotText:
        return QStringLiteral("its name is not UTF-8 text, so it cannot be opened; rename it");
    // Only this case falls through, giving the empty string that means the path can be taken.
    case HostPath::Inexpressible::No:
        break;
    }
    return {};
}

// Without trailing slashes, so that a folder reads the same however it was typed.
QString hostPathOf(const QString& argument)
{
    QString path = argument;
    // A file URL is turned into its local path before the path is made absolute.
    if (path.startsWith(QStringLiteral("file://")))
        path = QUrl(path).toLocalFile();
    // A relative path resolves against the current folder, and cleanPath drops ".", ".." and
    // trailing slashes. From /home/u, "docs/../Q1/" gives /home/u/Q1.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

void writeLine(Ui& console, const QString& text)
{
    console.messageBox(text, MsgBoxButtons::Ok, MsgBoxIcon::None);
}

} // namespace CommandLineText
