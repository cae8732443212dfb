// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/SampleFiles.h"

#include "common/PathHelpers.h"
#include "common/Trap.h"
#include "filelist/AddFolder.h"
#include "filelist/FileList.h"
#include "platform/Ansi.h"
#include "platform/Controls.h"
#include "platform/RunTimeError.h"
#include "platform/Shell.h"
#include "platform/Ui.h"
#include "platform/Windows1252.h"
#include "settings/SettingsStore.h"

namespace {

constexpr qsizetype kMaxCounter = 32767; // the byte counters are 16-bit signed

// An empty keyword is refused whenever there is text to shift, because key.at(k) and k %
// key.size() need at least one key byte. With empty text an empty keyword passes.
void checkArguments(qsizetype length, const QByteArray& keyword)
{
    if (length > kMaxCounter)
        throw RunTimeError::overflow();
    if (keyword.isEmpty() && length > 0)
        throw RunTimeError::invalidProcedureCall();
}

int codeOf(char byte)
{
    // Reading the byte as unsigned makes bytes 128 to 255 give codes above 127 instead of negative
    // numbers.
    return static_cast<unsigned char>(byte);
}

} // namespace

QString SampleFiles::ScrambleText(Ui& ui, const QString& text, const QString& keyword)
{
    const QByteArray bytes = Ansi::encode(text);
    const QByteArray key = Ansi::encode(keyword);
    checkArguments(bytes.size(), key);
    QString result;
    result.reserve(bytes.size());
    qsizetype k = 0;
    for (const char b : bytes) {
        ui.processEvents();
        int code = codeOf(b) + codeOf(key.at(k));
        k = (k + 1) % key.size();
        // The wrap subtracts 255, not 256, so every result lies from 1 to 255. For example, byte
        // 200 with key byte 100 gives 300, which wraps to 45.
        if (code >= 256)
            code -= 255;
        result.append(Windows1252::character(code));
    }
    return result;
}

QString SampleFiles::UnscrambleText(Ui& ui, const QString& text, const QString& keyword)
{
    const QByteArray key = Ansi::encode(keyword);
    // The limit is checked against the number of characters, which is one per scrambled byte.
    checkArguments(text.size(), key);
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype k = 0;
    for (const QChar c : text) {
        ui.processEvents();
        int code = Windows1252::code(c) - codeOf(key.at(k));
        // This undoes the shift above: 45 minus key byte 100 gives -55, and adding 255 gives 200
        // again. A result of 0 becomes 255.
        if (code <= 0)
            code += 255;
        bytes.append(char(code));
        k = (k + 1) % key.size();
    }
    const QString decoded = Ansi::decode(bytes);
    // If the bytes come back unchanged after decoding and re-encoding, they were valid UTF-8. Any
    // other bytes are read one by one as Windows-1252 characters.
    if (Ansi::encode(decoded) == bytes)
        return decoded;
    // Not UTF-8: a list recorded while Windows-1252 was the code page, whose paths held accents.
    // Read it as it was written, so those samples are still found.
    QString recorded;
    recorded.reserve(bytes.size());
    for (const char b : bytes)
        recorded.append(Windows1252::character(codeOf(b)));
    return recorded;
}

void SampleFiles::RecordSampleFiles()
{
    const QString folder = m_ui.applicationFolder() + kSamplesFolder;
    AddFolder addFolder(m_fs, m_ui, m_reporter);
    QString text;
    for (const QString& name : addFolder.GetFilesInFolder(folder, QStringLiteral("*.*")))
        text += folder + u'\\' + name + u'|';
    // This drops the trailing '|'. An empty folder leaves the text empty, so an empty Snapshot is
    // stored and the next start records the paths again.
    if (!text.isEmpty())
        text.chop(1);
    m_store.write(SettingsKey::Snapshot, ScrambleText(m_ui, text, kKeyword));
}

void SampleFiles::LoadSampleFiles(ListViewControl& list)
{
    // A missing key reads as "False". That text is unscrambled like any stored value, and the
    // result is added only if it names an existing file.
    const QString stored = m_store.read(SettingsKey::Snapshot, QStringLiteral("False"));
    const QString paths = UnscrambleText(m_ui, stored, kKeyword);
    // An empty text gives no parts. Splitting it would yield one empty path.
    const QStringList parts = paths.isEmpty() ? QStringList() : paths.split(u'|');
    for (const QString& part : parts) {
        // Files that no longer exist, and files already in the list, are skipped.
        if (FileExists(m_fs, part) && !IsInList(list, part))
            list.add(part);
    }
    // The question is asked even when no sample was added.
    const MsgBoxResult answer = m_ui.messageBox(kOpenFolderQuestion, MsgBoxButtons::YesNo, MsgBoxIcon::None);
    if (answer == MsgBoxResult::Yes)
        m_shell.open(QStringLiteral("\"") + m_ui.applicationFolder() + QStringLiteral("\\Samples\\\""));
}

void SampleFiles::PushButton8_Click(ListViewControl& list)
{
    Trap trap(m_reporter, kLocation);
    trap.step(100, [&] { LoadSampleFiles(list); });
}
