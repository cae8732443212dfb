// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/PathHelpers.h"

#include "platform/FileSystem.h"
#include "platform/RunTimeError.h"
#include "platform/Ui.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxPosition = 32767; // positions are held in 16-bit signed integers

// One left-to-right pass replacing each pair of backslashes by one; pairs do not overlap.
QString collapsePairs(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        // Skipping the pair's second backslash means three in a row become two, and four also
        // become two.
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'\\')
            ++i;
    }
    return out;
}

qsizetype checkedPosition(qsizetype zeroBasedIndex)
{
    // lastIndexOf gives -1 when the character is absent, so the 1-based position is 0 for none.
    const qsizetype position = zeroBasedIndex + 1; // 0 when not found
    if (position > kMaxPosition)
        throw RunTimeError::overflow();
    return position;
}

} // namespace

QString FileNameOfPath(const QString& path)
{
    // With no backslash, -1 + 1 gives 0 and the whole path is the file name; C:\a\b.xls gives
    // b.xls.
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

QString FolderOfPath(const QString& path)
{
    const qsizetype p = checkedPosition(path.lastIndexOf(u'\\'));
    // The 1-based position keeps the backslash: C:\a\b.xls gives C:\a\, and a path without one
    // gives empty.
    return p == 0 ? QString() : path.left(p);
}

QString StripExtension(const QString& path)
{
    if (path.isEmpty())
        return {};
    const qsizetype p = checkedPosition(path.lastIndexOf(u'.'));
    // Position 1 means a leading dot, so the path stays whole; a.b.xls gives a.b.
    return p >= 2 ? path.left(p - 1) : path;
}

QString CollapseBackslashes(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (path.at(0) != u'\\')
        return collapsePairs(path);
    // Any leading run of backslashes, a single one included, becomes exactly two before the rest
    // is collapsed.
    qsizetype k = 1;
    while (k < path.size() && path.at(k) == u'\\')
        ++k;
    return QStringLiteral("\\\\") + collapsePairs(QStringView(path).mid(k));
}

bool IsFolder(FileSystem& fs, const QString& path)
{
    try {
        return (fs.attributes(path) & FileAttribute::Directory) != 0;
    } catch (const RunTimeError&) {
        return false;
    }
}

bool FileExists(FileSystem& fs, const QString& path)
{
    try {
        fs.lastModified(path);
        return true;
    } catch (const RunTimeError&) {
        return false;
    }
}

void RemoveFile(FileSystem& fs, Ui& ui, const QString& path)
{
    ui.processEvents();
    try {
        fs.deleteFile(path);
        return;
    } catch (const RunTimeError&) {
    }
    // Reached only when the plain delete raised; a failure here is swallowed too.
    try {
        fs.forceDeleteFile(path);
    } catch (const RunTimeError&) {
    }
}
