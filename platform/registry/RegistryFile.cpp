// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/registry/RegistryFile.h"

#include "platform/Ansi.h"
#include "platform/RunTimeError.h"
#include "platform/registry/PrinterTurnLock.h"
#include "platform/registry/RegistryLocation.h"
#include "platform/registry/RegistryText.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <sys/statvfs.h>

namespace {

// Full rights on the predefined root, as the system grants them on one's own hive.
constexpr std::uint32_t kKeyCreateSubKey = 0x0004;

// Text as a C caller passes it: it ends at the first NUL.
QString ansiText(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return Ansi::decode(nul < 0 ? bytes : bytes.left(nul));
}

// A sub-key as the caller wrote it, as key path components. Nothing when the system would
// refuse it (a leading backslash or an empty component in the middle).
std::optional<QStringList> splitKeyPath(const QString& subKey)
{
    if (subKey.isEmpty())
        return QStringList();
    if (subKey.startsWith(u'\\'))
        return std::nullopt;
    QStringList parts = subKey.split(u'\\');
    if (parts.last().isEmpty()) // one trailing backslash is accepted
        parts.removeLast();
    for (const QString& part : parts) {
        if (part.isEmpty())
            return std::nullopt;
    }
    return parts;
}

QString joinPath(const QString& parent, const QStringList& parts)
{
    QStringList all;
    if (!parent.isEmpty())
        all.append(parent);
    all.append(parts);
    return all.join(u'\\');
}

constexpr std::chrono::milliseconds kWriteLockWait{5000};

// The printer's own key: while a process of this user holds the printer's turn, its job's
// path stands there, and no other process may change it under the job.
bool isPrinterKey(const QString& path)
{
    return RegistryHive::sameName(path, QStringLiteral("Software\\Kestrane PDF Writer"));
}

// Serialises read-modify-write cycles of several processes (two program instances, or the
// program and a tool) on the same file; readers need no lock since every write is a rename.
class WriteLock
{
  public:
    explicit WriteLock(const QString& filePath) : m_lock(filePath + QStringLiteral(".lock"))
    {
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        m_locked = m_lock.tryLock(int(kWriteLockWait.count()));
    }
    bool locked() const { return m_locked; }
    // Not locked because another writer held the lock, rather than because the lock file could
    // not be written.
    bool busy() const { return m_lock.error() == QLockFile::LockFailedError; }

  private:
    QLockFile m_lock;
    bool m_locked = false;
};

} // namespace

RegistryFile::RegistryFile(QString filePath) : m_filePath(std::move(filePath)) {}

QString RegistryFile::defaultFilePath()
{
    return RegistryLocation::defaultFilePath();
}

std::optional<QString> RegistryFile::pathOf(RegKey key) const
{
    if (key == HKEY_CURRENT_USER_KEY)
        return QString();
    const auto it = m_open.constFind(key);
    if (it == m_open.constEnd())
        return std::nullopt;
    return it->path;
}

long RegistryFile::createKeyEx(RegKey root, const QByteArray& subKey, std::uint32_t /*options*/,
                               std::uint32_t access, RegKey* result)
{
    if (!result)
        return InvalidParameter;
    const auto parent = pathOf(root);
    if (!parent)
        return InvalidHandle;
    const auto parts = splitKeyPath(ansiText(subKey));
    if (!parts)
        return BadPathname;
    const QString wanted = joinPath(*parent, *parts);

    WriteLock lock(m_filePath);
    if (!lock.locked())
        return lock.busy() ? LockViolation : writeFailure();
    std::optional<RegistryHive> hive = RegistryText::load(m_filePath);
    if (!hive)
        return RegistryIoFailed;

    QString path = wanted;
    if (!wanted.isEmpty()) {
        if (const RegistryHive::Key* existing = hive->find(wanted)) {
            path = existing->path;
        } else {
            if (root != HKEY_CURRENT_USER_KEY && !(m_open.value(root).access & kKeyCreateSubKey))
                return AccessDenied;
            hive->keys.append(RegistryHive::Key{wanted, {}});
            if (const long stored = store(*hive); stored != Success)
                return stored;
        }
    }

    const RegKey handle = m_nextHandle;
    m_nextHandle += 4;
    m_open.insert(handle, OpenKey{path, access});
    *result = handle;
    return Success;
}

long RegistryFile::setValueEx(RegKey key, const QByteArray& valueName, std::uint32_t type,
                              const QByteArray& data, std::uint32_t dataLength)
{
    const auto path = pathOf(key);
    if (!path)
        return InvalidHandle;
    if (key != HKEY_CURRENT_USER_KEY && !(m_open.value(key).access & KeySetValue))
        return AccessDenied;
    if (type != REG_SZ_TYPE || dataLength > std::uint32_t(data.size()))
        return InvalidParameter;
    const QString name = ansiText(valueName);
    const QString text = ansiText(data.left(qsizetype(dataLength)));

    // Nests when this process holds the turn for its job, as a program handing over a job does.
    PrinterTurnLock printerTurn(PrinterTurnLock::filePathFor(m_filePath), kWriteLockWait);
    std::optional<PrinterTurn::Hold> turn;
    if (isPrinterKey(*path)) {
        turn.emplace(printerTurn);
        if (!turn->held())
            return LockViolation;
    }
    WriteLock lock(m_filePath);
    if (!lock.locked())
        return lock.busy() ? LockViolation : writeFailure();
    std::optional<RegistryHive> hive = RegistryText::load(m_filePath);
    if (!hive)
        return RegistryIoFailed;
    // Added when removed from the file behind our back: an open key still takes values.
    hive->findOrAdd(*path).setValue(name, text);
    return store(*hive);
}

long RegistryFile::store(const RegistryHive& hive) const
{
    QString why;
    if (RegistryText::store(m_filePath, hive, &why))
        return Success;
    return RunTimeError::isDiskFull(0, why) ? DiskFull : writeFailure();
}

long RegistryFile::writeFailure() const
{
    // The lock file's own write does not say why it failed: the file system does.
    struct statvfs space
    {
    };
    const QByteArray folder = QFile::encodeName(QFileInfo(m_filePath).absolutePath());
    if (::statvfs(folder.constData(), &space) == 0 && space.f_bavail == 0)
        return DiskFull;
    return RegistryIoFailed;
}

long RegistryFile::closeKey(RegKey key)
{
    if (key == HKEY_CURRENT_USER_KEY)
        return Success;
    return m_open.remove(key) ? Success : InvalidHandle;
}

std::optional<QString> RegistryFile::queryString(const QString& subKey, const QString& valueName)
{
    const auto parts = splitKeyPath(subKey);
    if (!parts)
        return std::nullopt;
    const std::optional<RegistryHive> hive = RegistryText::load(m_filePath);
    if (!hive)
        return std::nullopt;
    const RegistryHive::Key* key = hive->find(joinPath(QString(), *parts));
    if (!key)
        return std::nullopt;
    return key->value(valueName);
}
