// SPDX-License-Identifier: GPL-3.0-or-later

#include "printer/PrinterList.h"

#include "platform/RunTimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A name or port the one-line-per-printer file could not hold back intact.
bool storable(const QString& text)
{
    // The file keeps text exactly as written, so a name that is empty or has surrounding
    // whitespace is refused up front: " CPW2:" would not be told apart from "CPW2:" when read.
    if (text.isEmpty() || text.trimmed() != text)
        return false;
    // A tab would split the field early: a name "A\tB" with port "P" would be read back as name
    // "A" and port "B\tP". A newline would end the line.
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    // A name starting with '#' would be read back as a comment and dropped.
    return !text.startsWith(u'#');
}

RunTimeError listError(const QString& what, const QString& filePath, const QString& reason)
{
    return RunTimeError(ErrorNumber::PathFileAccessError,
                        QStringLiteral("Path/File access error: the printer list %1 cannot be %2 (%3).")
                            .arg(filePath, what, reason));
}

// A list that does not exist yields no printers rather than an error. Only an existing file that
// cannot be opened raises 75.
QList<PrinterInfo> readList(const QString& filePath)
{
    QList<PrinterInfo> out;
    QFile file(filePath);
    if (!file.exists())
        return out;
    if (!file.open(QIODevice::ReadOnly))
        throw listError(QStringLiteral("read"), filePath, file.errorString());
    // Lines are split on '\n' and a trailing '\r' is chopped, so a list saved with CRLF endings
    // reads the same.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        // A line with no tab (-1) or with an empty name (tab at 0) is skipped silently.
        if (tab <= 0)
            continue;
        // The port is everything after the first tab, so any later tabs stay in the port.
        out.append(PrinterInfo{line.left(tab), line.mid(tab + 1)});
    }
    return out;
}

// Device names match exactly and case-sensitively.
bool holds(const QList<PrinterInfo>& printers, const QString& deviceName)
{
    return std::any_of(printers.begin(), printers.end(),
                       [&](const PrinterInfo& p) { return p.deviceName == deviceName; });
}

} // namespace

PrinterList::PrinterList(QString filePath, QStringList systemFilePaths)
    : m_filePath(std::move(filePath)), m_systemFilePaths(std::move(systemFilePaths))
{
}

QString PrinterList::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/printers/printers.list");
}

QStringList PrinterList::defaultSystemFilePaths()
{
    QStringList out;
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // The first is the user's own folder.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& dir : dirs) {
        // This skips the user's folder, so the user's own list is never read a second time as a
        // system list.
        if (dir != user)
            out.append(dir + QStringLiteral("/printers/printers.list"));
    }
    return out;
}

QList<PrinterInfo> PrinterList::printers() const
{
    QList<PrinterInfo> out;
    // System lists are read in the order given, most important first, and the first entry of a
    // device name wins. A system path equal to this user's list is skipped so that list is read
    // only once, below.
    for (const QString& list : m_systemFilePaths) {
        if (list == m_filePath)
            continue;
        for (const PrinterInfo& p : readList(list)) {
            if (!holds(out, p.deviceName))
                out.append(p);
        }
    }
    // The user's entries come last, and only for names that no system list already installs.
    for (const PrinterInfo& p : readList(m_filePath)) {
        if (!holds(out, p.deviceName))
            out.append(p);
    }
    return out;
}

// This returns the first system list naming the printer, in the same order that printers() uses.
QString PrinterList::systemFileInstalling(const QString& deviceName) const
{
    for (const QString& list : m_systemFilePaths) {
        if (list != m_filePath && holds(readList(list), deviceName))
            return list;
    }
    return {};
}

bool PrinterList::add(const PrinterInfo& printer)
{
    // Validation comes first, so an unstorable printer raises 5 even when one of that name is
    // installed.
    if (!storable(printer.deviceName) || !storable(printer.port))
        throw RunTimeError::invalidProcedureCall();
    // The merged list is checked, so a printer installed for everyone blocks adding it again for
    // this user.
    if (holds(printers(), printer.deviceName))
        return false;
    // Only the user's own file is rewritten; system entries are never copied into it.
    QList<PrinterInfo> own = readList(m_filePath);
    own.append(printer);
    write(own);
    return true;
}

bool PrinterList::remove(const QString& deviceName)
{
    QList<PrinterInfo> all = readList(m_filePath);
    // Every entry of that name in the user's file goes; system lists are never touched.
    const qsizetype removed = all.removeIf([&](const PrinterInfo& p) { return p.deviceName == deviceName; });
    if (removed == 0)
        return false;
    write(all);
    return true;
}

void PrinterList::write(const QList<PrinterInfo>& printers) const
{
    // A failure to create the folder surfaces as the open error just below.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Replaced in one rename: the program may be listing the printers while a tool installs one.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw listError(QStringLiteral("written"), m_filePath, file.errorString());
    // The header starts with '#', so readList skips it.
    QByteArray content = "# Installed printers, in order: device name <TAB> port\n";
    for (const PrinterInfo& p : printers)
        content += (p.deviceName + u'\t' + p.port + u'\n').toUtf8();
    // On a short write or a failed commit, QSaveFile discards its copy and the previous list stays
    // in place.
    if (file.write(content) != content.size() || !file.commit())
        throw listError(QStringLiteral("written"), m_filePath, file.errorString());
}
