// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/EngineProfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kProfileSlots = 32;

// The office's own version key, "7.4" for 7.4.x: the profile records it as the last version
// run, which spares every start the first-start work (graphics tests, what's-new).
QString officeSetupVersion(const QString& programDir)
{
    // The version key is read from the office's registry data beside its program folder. An
    // unreadable file yields an empty version, and seed() then writes no last-version item.
    QFile file(programDir + QStringLiteral("/../share/registry/main.xcd"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // The pattern is static, so it is compiled once. It takes the first ooSetupVersion value,
    // capturing everything up to the next "<".
    static const QRegularExpression pattern(
        QStringLiteral(R"(<prop oor:name="ooSetupVersion">\s*<value>([^<]+)</value>)"));
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Builds one item of the profile's registry modifications file, setting the property name under
// path to value. seed() concatenates these.
QString seedItem(const QString& path, const QString& name, const QString& value)
{
    return QStringLiteral("<item oor:path=\"%1\"><prop oor:name=\"%2\" "
                          "oor:op=\"fuse\"><value>%3</value></prop></item>\n")
        .arg(path, name, value);
}

} // namespace

// The folder is examined with lstat, so a symbolic link is never taken for it. It must be a real
// directory whose owner is the effective user.
bool ownedPrivateFolder(const QString& path)
{
    struct stat st
    {
    };
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Any group or other permission bit is cleared by setting the mode to 0700. When that chmod
    // fails, the folder does not count as private.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

RunTimeError engineStartError(const QString& why)
{
    return RunTimeError::engineError(
        QStringLiteral("The spreadsheet engine (LibreOffice Calc) could not be started: ") + why);
}

EngineProfile::EngineProfile(QString root) : m_root(std::move(root)) {}

EngineProfile::~EngineProfile()
{
    // Closing the descriptor releases the slot's flock; an unclaimed profile holds -1 and closes
    // nothing.
    if (m_lock >= 0)
        ::close(m_lock);
}

void EngineProfile::claim()
{
    // A second claim keeps the slot already held.
    if (m_lock >= 0)
        return;
    // The root is made and checked first, so the lock files and profile folders below it are
    // reachable only by this user.
    if (!QDir().mkpath(m_root) || !ownedPrivateFolder(m_root))
        throw engineStartError(
            QStringLiteral("its profile folder %1 is not a private folder of this user.").arg(m_root));
    // Slots are tried from 1 upward, and the first lock that can be taken without waiting wins.
    // For example, with slots 1 and 2 held by two other running copies, this one takes slot 3 and
    // the folder engine-3.
    for (int slot = 1; slot <= kProfileSlots; ++slot) {
        const QString lockPath = m_root + QStringLiteral("/engine-%1.lock").arg(slot);
        // O_NOFOLLOW refuses a lock file that is a symbolic link, and O_CLOEXEC keeps the
        // descriptor out of the spawned office. A slot whose file cannot be opened is skipped.
        const int fd =
            ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            continue;
        // LOCK_NB makes flock fail at once when another process holds the slot. The lock lasts
        // while the descriptor stays open, which is until this object is destroyed.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_lock = fd;
            m_dir = m_root + QStringLiteral("/engine-%1").arg(slot);
            if (!QDir().mkpath(m_dir) || !ownedPrivateFolder(m_dir))
                throw engineStartError(
                    QStringLiteral("its profile folder %1 is not a private folder of this user.").arg(m_dir));
            return;
        }
        ::close(fd);
    }
    // Reached when every slot is held by another process or its lock file could not be opened.
    throw engineStartError(QStringLiteral("too many copies of the program are running."));
}

void EngineProfile::seed(const QString& officeProgramDir)
{
    const QString version = officeSetupVersion(officeProgramDir);
    // items is the exact text appended to the file, and it also serves as the marker of an earlier
    // seed.
    QString items;
    if (!version.isEmpty())
        items += seedItem(QStringLiteral("/org.openoffice.Setup/Product"),
                          QStringLiteral("ooSetupLastVersion"), version);
    // Nothing may ask the (absent) user anything, even when a document window is shown.
    items += seedItem(QStringLiteral("/org.openoffice.Setup/Product"),
                      QStringLiteral("LastTimeGetInvolvedShown"), QStringLiteral("4102444800"));
    items += seedItem(QStringLiteral("/org.openoffice.Setup/Product"), QStringLiteral("LastTimeDonateShown"),
                      QStringLiteral("4102444800"));
    items += seedItem(QStringLiteral("/org.openoffice.Office.Common/Misc"), QStringLiteral("FirstRun"),
                      QStringLiteral("false"));
    items += seedItem(QStringLiteral("/org.openoffice.Office.Common/Misc"), QStringLiteral("ShowTipOfTheDay"),
                      QStringLiteral("false"));
    for (const char* bar : {"Readonly", "Signature", "Donate", "GetInvolved", "HyphenationMissing",
                            "WhatsNew", "HiddenTrackChanges"})
        items += seedItem(QStringLiteral("/org.openoffice.Office.UI/Infobar/Enabled"),
                          QString::fromLatin1(bar), QStringLiteral("false"));
    items += seedItem(QStringLiteral("/org.openoffice.Office.Recovery/AutoSave"), QStringLiteral("Enabled"),
                      QStringLiteral("false"));

    // The office keeps its user settings in "user" under the profile folder.
    const QString userDir = m_dir + QStringLiteral("/user");
    QDir().mkpath(userDir);
    const QString path = userDir + QStringLiteral("/registrymodifications.xcu");
    QFile file(path);
    QString text;
    // A missing or unreadable file leaves text empty, and a fresh document is made below.
    if (file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.readAll());
        file.close();
    }
    const QString closing = QStringLiteral("</oor:items>");
    // When the whole block is already present, nothing is written, so repeated starts do not grow
    // the file. After an office update changes the version key, the block no longer matches and a
    // new one is added; earlier items stay.
    if (!text.isEmpty() && text.contains(items))
        return;
    // A file without the closing tag is replaced by an empty items document, dropping what it
    // held.
    if (text.isEmpty() || !text.contains(closing)) {
        text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                              "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n") +
               closing + u'\n';
    }
    // The items go just before the last closing tag, after every earlier entry.
    text.insert(text.lastIndexOf(closing), items);
    // The text is written to a neighbouring file and renamed over the original, so the office
    // never reads a half-written file. When the temporary cannot be opened, the profile stays as
    // it was.
    const QString temporary = path + QStringLiteral(".orvelle");
    QFile out(temporary);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(text.toUtf8());
        out.close();
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
    }
}

void EngineProfile::endStrays() const
{
    // Every process of this effective user whose arguments include exactly this profile's argument
    // is killed with SIGKILL.
    const QByteArray profileArgument = argument();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        // Only numeric /proc entries are processes, and this program itself is skipped.
        const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
        if (!number || pid == ::getpid())
            continue;
        struct stat st
        {
        };
        // The owner of /proc/<pid> is the process's owner, so other users' processes are left
        // alone.
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &st) != 0 ||
            st.st_uid != ::geteuid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // cmdline holds NUL-separated arguments, and each one is compared whole. A process on
        // engine-10 therefore does not match the argument for engine-1.
        if (!cmdline.readAll().split('\0').contains(profileArgument))
            continue;
        ::kill(pid, SIGKILL);
        // Gone once its command line reads empty (a zombie has none).
        for (int i = 0; i < 100; ++i) {
            // The loop waits at most 100 times 10 ms, about a second, for the process to go; a
            // failed open also ends the wait.
            QFile again(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (!again.open(QIODevice::ReadOnly) || again.readAll().isEmpty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

QByteArray EngineProfile::argument() const
{
    return QByteArrayLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_dir).toEncoded();
}
