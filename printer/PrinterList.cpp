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
    if (text.isEmpty() || text.trimmed() != text)
        return false;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return !text.startsWith(u'#');
}

RunTimeError listError(const QString& what, const QString& filePath, const QString& reason)
{
    return RunTimeError(ErrorNumber::PathFileAccessError,
                        QStringLiteral("Path/File access error: the printer list %1 cannot be %2 (%3).")
                            .arg(filePath, what, reason));
}

} // namespace

PrinterList::PrinterList(QString filePath) : m_filePath(std::move(filePath)) {}

QString PrinterList::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/printers/printers.list");
}

QList<PrinterInfo> PrinterList::printers() const
{
    QList<PrinterInfo> out;
    QFile file(m_filePath);
    if (!file.exists())
        return out;
    if (!file.open(QIODevice::ReadOnly))
        throw listError(QStringLiteral("read"), m_filePath, file.errorString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        out.append(PrinterInfo{line.left(tab), line.mid(tab + 1)});
    }
    return out;
}

bool PrinterList::add(const PrinterInfo& printer)
{
    if (!storable(printer.deviceName) || !storable(printer.port))
        throw RunTimeError::invalidProcedureCall();
    QList<PrinterInfo> all = printers();
    for (const PrinterInfo& p : all) {
        if (p.deviceName == printer.deviceName)
            return false;
    }
    all.append(printer);
    write(all);
    return true;
}

bool PrinterList::remove(const QString& deviceName)
{
    QList<PrinterInfo> all = printers();
    const qsizetype removed = all.removeIf([&](const PrinterInfo& p) { return p.deviceName == deviceName; });
    if (removed == 0)
        return false;
    write(all);
    return true;
}

void PrinterList::write(const QList<PrinterInfo>& printers) const
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Replaced in one rename: the program may be listing the printers while a tool installs one.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw listError(QStringLiteral("written"), m_filePath, file.errorString());
    QByteArray content = "# Installed printers, in order: device name <TAB> port\n";
    for (const PrinterInfo& p : printers)
        content += (p.deviceName + u'\t' + p.port + u'\n').toUtf8();
    if (file.write(content) != content.size() || !file.commit())
        throw listError(QStringLiteral("written"), m_filePath, file.errorString());
}
