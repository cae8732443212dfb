// SPDX-License-Identifier: GPL-3.0-or-later

#include "printer/PdfWriter.h"

#include "platform/AbruptEnd.h"
#include "platform/HostPath.h"
#include "platform/Registry.h"
#include "platform/RunTimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace PdfWriter {

namespace {

QString folderText(const QString& windowsPath)
{
    // "/" separates as a backslash does, as in Win32: a folder may be typed either way.
    return windowsPath.left(std::max(windowsPath.lastIndexOf(u'\\'), windowsPath.lastIndexOf(u'/')) + 1);
}

} // namespace

void printJob(Registry& registry, const QString& jobFile, const QString& documentName)
{
    // Read when the job arrives, not before: the program writes the values just before it prints.
    const QString bypass = registry.queryString(kRegistryKey, kBypassSaveAsValue).value_or(QString());
    const QString output = registry.queryString(kRegistryKey, kOutputFileValue).value_or(QString());
    if (bypass != u"1")
        throw RunTimeError::printerError(
            QStringLiteral("%1 needs to be told where to save \"%2\": it saves without asking only "
                           "when \"BypassSaveAs\" is \"1\" under HKEY_CURRENT_USER\\%3, and it "
                           "cannot ask for a file name.")
                .arg(kName, documentName, kRegistryKey));
    if (output.isEmpty())
        throw RunTimeError::printerError(
            QStringLiteral("%1 needs to be told where to save \"%2\": \"OutputFile\" under "
                           "HKEY_CURRENT_USER\\%3 is empty.")
                .arg(kName, documentName, kRegistryKey));

    // Windows allows neither in a file name; here "?" is what a character lost in conversion
    // leaves, and two different names that lost theirs would be saved into one file.
    if (output.contains(u'?') || output.contains(u'*'))
        throw RunTimeError(
            ErrorNumber::PathFileAccessError,
            QStringLiteral("Path/File access error: %1 cannot save \"%2\": a file name cannot hold "
                           "\"?\" or \"*\" (a \"?\" stands for a character that was lost on the way).")
                .arg(kName, output));

    const auto host = HostPath::toHost(output);
    const QFileInfo target(host.value_or(QString()));
    if (!host || !QFileInfo(target.absolutePath()).isDir())
        throw RunTimeError(
            ErrorNumber::PathNotFound,
            QStringLiteral("Path not found: the folder \"%1\" does not exist, so %2 cannot save \"%3\", "
                           "the PDF of \"%4\".")
                .arg(folderText(output), kName, output, documentName));
    const auto accessError = [&](const QString& reason) {
        // A full disk is the runtime's own error, and says what to do about it.
        if (RunTimeError::isDiskFull(errno, reason))
            return RunTimeError(ErrorNumber::DiskFull,
                                QStringLiteral("Disk full: %1 cannot write \"%2\", the PDF of \"%3\" (%4).")
                                    .arg(kName, output, documentName, reason));
        return RunTimeError(
            ErrorNumber::PathFileAccessError,
            QStringLiteral("Path/File access error: %1 cannot write \"%2\", the PDF of \"%3\" (%4).")
                .arg(kName, output, documentName, reason));
    };
    if (target.isDir())
        throw accessError(QStringLiteral("a folder of that name exists"));

    QFile job(jobFile);
    if (!job.open(QIODevice::ReadOnly))
        throw RunTimeError::printerError(QStringLiteral("the print job of \"%1\" cannot be read (%2).")
                                             .arg(documentName, job.errorString()));
    // The engine hands over rendered PDF; anything else would be saved as a .pdf that no reader opens.
    if (!job.peek(5).startsWith("%PDF-"))
        throw RunTimeError::printerError(
            QStringLiteral("the print job of \"%1\" is not a PDF document.").arg(documentName));

    // An abrupt end of the program waits for the file to be in place (or its copy gone).
    const AbruptEnd::Hold hold;
    QSaveFile out(*host);
    if (!out.open(QIODevice::WriteOnly))
        throw accessError(out.errorString());
    constexpr qint64 kChunk = 1 << 20;
    while (!job.atEnd()) {
        const QByteArray chunk = job.read(kChunk);
        if (chunk.isEmpty() && job.error() != QFileDevice::NoError)
            throw RunTimeError::printerError(QStringLiteral("the print job of \"%1\" cannot be read (%2).")
                                                 .arg(documentName, job.errorString()));
        if (out.write(chunk) != chunk.size())
            throw accessError(out.errorString());
    }
    if (!out.commit())
        throw accessError(out.errorString());
    job.close();
    QFile::remove(jobFile);
}

} // namespace PdfWriter
