#include "platform/registry/RegistryFile.h"

#include "platform/Ansi.h"
#include "platform/registry/PrinterTurnLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Full rights on the predefined root, as the system grants them on one's own hive.
constexpr std::uint32_t kKeyCreateSubKey = 0x0004;

struct Value
{
    QString name;
    QString text;
};

struct Key
{
    QString path;
    QList<Value> values;
};

using Hive = QList<Key>;

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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

qsizetype findKey(const Hive& hive, const QString& path)
{
    for (qsizetype i = 0; i < hive.size(); ++i) {
        if (sameName(hive[i].path, path))
            return i;
    }
    return -1;
}

// ---- the file format ----

QString hex2(int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'"')
            out += QStringLiteral("\\\"");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x") + hex2(u);
        else
            out += c;
    }
    out += u'"';
    return out;
}

// Reads a quoted text starting at pos; on success pos is just past the closing quote.
std::optional<QString> unquote(const QString& line, qsizetype& pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            pos = i + 1;
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i].unicode()) {
        case u'\\': out += u'\\'; break;
        case u'"': out += u'"'; break;
        case u'r': out += u'\r'; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'x': {
            bool ok = false;
            const int code = line.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok || line.mid(i + 1, 2).size() != 2)
                return std::nullopt;
            out += QChar(char16_t(code));
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

QString sectionName(const QString& path)
{
    QString out;
    for (QChar c : path) {
        const char16_t u = c.unicode();
        if (u == u'%' || u == u']' || u == u'[' || u < 0x20 || u == 0x7F)
            out += u'%' + hex2(u);
        else
            out += c;
    }
    return out;
}

std::optional<QString> sectionPath(const QString& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != u'%') {
            out += name[i];
            continue;
        }
        bool ok = false;
        const QString digits = name.mid(i + 1, 2);
        const int code = digits.toInt(&ok, 16);
        if (!ok || digits.size() != 2)
            return std::nullopt;
        out += QChar(char16_t(code));
        i += 2;
    }
    return out;
}

QByteArray serialize(const Hive& hive)
{
    QString text = QStringLiteral("; HKEY_CURRENT_USER\n");
    for (const Key& key : hive) {
        text += u'\n' + (u'[' + sectionName(key.path) + u']') + u'\n';
        for (const Value& v : key.values)
            text += quoted(v.name) + u'=' + quoted(v.text) + u'\n';
    }
    return text.toUtf8();
}

// Lines that do not parse are skipped: only this class writes the file, and one damaged line
// must not cost the user the other values.
Hive parse(const QByteArray& content)
{
    Hive hive;
    Key* current = nullptr;
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            const auto path = close > 0 ? sectionPath(line.mid(1, close - 1)) : std::nullopt;
            current = nullptr;
            if (!path)
                continue;
            qsizetype at = findKey(hive, *path);
            if (at < 0) {
                hive.append(Key{*path, {}});
                at = hive.size() - 1;
            }
            current = &hive[at];
            continue;
        }
        if (!current)
            continue;
        qsizetype pos = 0;
        const auto name = unquote(line, pos);
        if (!name || pos >= line.size() || line[pos] != u'=')
            continue;
        ++pos;
        const auto text = unquote(line, pos);
        if (!text || pos != line.size())
            continue;
        bool replaced = false;
        for (Value& v : current->values) {
            if (sameName(v.name, *name)) {
                v.text = *text;
                replaced = true;
            }
        }
        if (!replaced)
            current->values.append(Value{*name, *text});
    }
    return hive;
}

enum class LoadStatus { Ok, Failed };

LoadStatus load(const QString& filePath, Hive& hive)
{
    hive.clear();
    QFile file(filePath);
    if (!file.exists())
        return LoadStatus::Ok;
    if (!file.open(QIODevice::ReadOnly))
        return LoadStatus::Failed;
    hive = parse(file.readAll());
    return LoadStatus::Ok;
}

bool store(const QString& filePath, const Hive& hive)
{
    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit, so the printer reading concurrently never sees a truncated file, and a full disk
    // leaves the previous values in place.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = serialize(hive);
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

constexpr std::chrono::milliseconds kWriteLockWait{5000};

// The printer's own key: while a process of this user holds the printer's turn, its job's
// path stands there, and no other process may change it under the job.
bool isPrinterKey(const QString& path)
{
    return sameName(path, QStringLiteral("Software\\Kestrane PDF Writer"));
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

private:
    QLockFile m_lock;
    bool m_locked = false;
};

} // namespace

RegistryFile::RegistryFile(QString filePath) : m_filePath(std::move(filePath)) {}

QString RegistryFile::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/registry/HKEY_CURRENT_USER.ini");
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
        return LockViolation;
    Hive hive;
    if (load(m_filePath, hive) != LoadStatus::Ok)
        return RegistryIoFailed;

    QString path = wanted;
    if (!wanted.isEmpty()) {
        const qsizetype at = findKey(hive, wanted);
        if (at >= 0) {
            path = hive[at].path;
        } else {
            if (root != HKEY_CURRENT_USER_KEY && !(m_open.value(root).access & kKeyCreateSubKey))
                return AccessDenied;
            hive.append(Key{wanted, {}});
            if (!store(m_filePath, hive))
                return RegistryIoFailed;
        }
    }

    const RegKey handle = m_nextHandle;
    m_nextHandle += 4;
    m_open.insert(handle, OpenKey{path, access});
    *result = handle;
    return Success;
}

long RegistryFile::setValueEx(RegKey key, const QByteArray& valueName, std::uint32_t type, const QByteArray& data,
                              std::uint32_t dataLength)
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
        return LockViolation;
    Hive hive;
    if (load(m_filePath, hive) != LoadStatus::Ok)
        return RegistryIoFailed;
    qsizetype at = findKey(hive, *path);
    if (at < 0) { // removed from the file behind our back: an open key still takes values
        hive.append(Key{*path, {}});
        at = hive.size() - 1;
    }
    bool replaced = false;
    for (Value& v : hive[at].values) {
        if (sameName(v.name, name)) {
            v.text = text;
            replaced = true;
        }
    }
    if (!replaced)
        hive[at].values.append(Value{name, text});
    return store(m_filePath, hive) ? Success : RegistryIoFailed;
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
    Hive hive;
    if (load(m_filePath, hive) != LoadStatus::Ok)
        return std::nullopt;
    const qsizetype at = findKey(hive, joinPath(QString(), *parts));
    if (at < 0)
        return std::nullopt;
    for (const Value& v : hive[at].values) {
        if (sameName(v.name, valueName))
            return v.text;
    }
    return std::nullopt;
}
