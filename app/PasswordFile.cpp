// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PasswordFile.h"

#include "platform/Secret.h"

#include <QFile>
#include <cstdio>

// readPasswordFile reads the whole file or standard input at once, then splits it into lines. The
// raw bytes are wiped whether the read succeeded or failed, and a failed read returns nothing
// rather than a partial list.
std::optional<QStringList> readPasswordFile(const QString& fileName)
{
    QFile file;
    bool opened = false;
    if (fileName == u"-") {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(fileName);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened)
        return std::nullopt;
    QByteArray text = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;
    QStringList passwords;
    qsizetype start = 0;
    while (!failed && start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        qsizetype length = end - start;
        // One trailing '\r' is dropped, so "\r\n" and "\n" end a line alike. A line holding only
        // "\r" is skipped as empty.
        if (length > 0 && text.at(start + length - 1) == '\r')
            --length;
        if (length > 0)
            passwords.append(QString::fromUtf8(text.constData() + start, length));
        start = end + 1;
    }
    Secret::wipe(text);
    if (failed)
        return std::nullopt;
    return passwords;
}
