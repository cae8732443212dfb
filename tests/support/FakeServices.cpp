// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FakeServices.h"

// The settings are recorded before a possible throw, so a test sees the dialog was asked for even
// when it fails; once the scripted results run out, showOpen returns "".
QString FakeOpenFileDialog::showOpen(const OpenFileDialogSettings& s)
{
    shown.append(s);
    if (failWithFullBuffer)
        throw RunTimeError::fileNameBufferTooSmall();
    return nextResults.isEmpty() ? QString() : nextResults.takeFirst();
}

QString FakeFolderDialog::browseForFolder(const QString& prompt, const QString& startFolder)
{
    calls.append({prompt, startFolder});
    return nextResults.isEmpty() ? QString() : nextResults.takeFirst();
}

std::optional<QString> MemorySettings::read(const QString& application, const QString& section,
                                            const QString& key)
{
    // Only the one application and section held in values are answered; any other pair reads as
    // absent, even for a key that values holds.
    if (application != u"Kestrane" || section != u"Orvelle")
        return std::nullopt;
    auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySettings::write(const QString& application, const QString& section, const QString& key,
                           const QString& value)
{
    // The failure is raised before anything is stored or listed in writes.
    if (failWrites)
        throw RunTimeError(5, QStringLiteral("Invalid procedure call or argument"));
    if (application == u"Kestrane" && section == u"Orvelle")
        values.insert(key, value);
    // A write for another application or section is listed here but not stored, so reading it back
    // stays absent.
    writes.append(key + u'=' + value);
}

Services FakeServices::services()
{
    // The pointers are dereferenced at this call, so a test sets them before it; a change
    // afterwards does not reach the returned bundle.
    return Services{ui,        *fileSystem, shell,     openFileDialog, folderDialog,
                    *settings, *registry,   *printers, *engine};
}
