// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/posix/PosixFileSystem.h"

#include "platform/Ansi.h"
#include "platform/HostPath.h"
#include "platform/RunTimeError.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kDosBits =
    FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::System | FileAttribute::Archive;

// The host path of Windows path text, in the bytes of the ANSI code page.
std::optional<QByteArray> hostPathOf(const QString& windowsPath)
{
    const std::optional<QString> host = HostPath::toHost(windowsPath);
    if (!host)
        return std::nullopt;
    return Ansi::encode(*host);
}

// A name from a listing as the ANSI code page reads it. QFile::decodeName() would read a byte
// that is not UTF-8 as U+FFFD, a valid character that names another file. A "\" would read as
// a separator in Windows path text ("a\b.xlsx" naming "b.xlsx" in the folder "a"): it shows as
// "?", as such a byte does, and the name is not found when opened.
QString nameOf(const dirent* entry)
{
    QString name = Ansi::decode(QByteArray(entry->d_name));
    name.replace(u'\\', u'?');
    return name;
}

bool expressible(const char* name)
{
    bool ascii = true;
    for (const char* c = name; *c; ++c) {
        if (*c == '\\')
            return false;
        ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
    }
    return ascii || HostPath::inexpressible(QByteArray(name)) == HostPath::Inexpressible::No;
}

// "/a/b/" names the same thing as "/a/b", but lstat() would follow a link given with the
// slash; the link bit belongs to the link itself.
QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1); // "//" ends as "/"
    return path;
}

QByteArray lastComponent(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

bool isDotOrDotDot(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool directoryExists(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A failed examination of a path, as the runtime words it: a missing name in an existing
// folder is "File not found", a missing folder on the way "Path not found".
RunTimeError examineError(int error, const QByteArray& path)
{
    switch (error) {
    case ENOENT: {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
        return directoryExists(parent) ? RunTimeError::fileNotFound() : RunTimeError::pathNotFound();
    }
    case ENOTDIR:
        return RunTimeError::pathNotFound();
    default:
        return RunTimeError::pathFileAccessError();
    }
}

RunTimeError listingError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return RunTimeError::permissionDenied();
    case ENOENT:
    case ENOTDIR:
        return RunTimeError::pathNotFound();
    default:
        return RunTimeError::pathFileAccessError();
    }
}

// getxattrat(2), relative to a folder (Linux 6.13); the C library may not offer it yet.
constexpr long kGetxattratCall = 464;
struct XattrArgs
{
    quint64 value;
    quint32 size;
    quint32 flags;
};
std::atomic<bool> getxattratMissing{false};

// The named extended attribute of name in folderFd, following a link as getxattr() does; path
// is the same file's whole host path, for a kernel without the call relative to a folder.
ssize_t readAttribute(int folderFd, const char* name, const QByteArray& path, char* buffer, size_t size)
{
    if (folderFd != AT_FDCWD && !getxattratMissing.load(std::memory_order_relaxed)) {
        XattrArgs args{reinterpret_cast<quintptr>(buffer), quint32(size), 0};
        const long result =
            ::syscall(kGetxattratCall, folderFd, name, 0, "user.DOSATTRIB", &args, sizeof args);
        if (result >= 0 || errno != ENOSYS)
            return result;
        getxattratMissing = true;
    }
    return ::getxattr(path.constData(), "user.DOSATTRIB", buffer, size);
}

// user.DOSATTRIB as Samba writes it in its text form ("0x22"); anything else is not ours to read.
std::optional<int> dosAttributes(int folderFd, const char* name, const QByteArray& path)
{
    char buffer[64];
    const ssize_t size = readAttribute(folderFd, name, path, buffer, sizeof buffer - 1);
    if (size < 3)
        return std::nullopt;
    const QByteArray text(buffer, size);
    if (!text.startsWith("0x") && !text.startsWith("0X"))
        return std::nullopt;
    qsizetype end = 2;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text.at(end))))
        ++end;
    bool ok = false;
    const int value = text.mid(2, end - 2).toInt(&ok, 16);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The attribute value of a host path whose lstat() result is at hand. With a folder
// descriptor, name is relative to it and path is still the whole host path (for the
// extended attribute, which has no call relative to a folder).
int attributesOf(int folderFd, const char* name, const QByteArray& path, const struct stat& linkStat)
{
    int attributes = 0;
    struct stat st = linkStat;
    const bool isLink = S_ISLNK(linkStat.st_mode);
    if (isLink) {
        attributes |= FileAttribute::ReparsePoint;
        struct stat target;
        if (::fstatat(folderFd, name, &target, 0) == 0)
            st = target; // a dangling link stays a plain file
    }
    attributes |= S_ISDIR(st.st_mode) ? FileAttribute::Directory : FileAttribute::Archive;
    if ((st.st_mode & S_IWUSR) == 0)
        attributes |= FileAttribute::ReadOnly;
    const QByteArray last = lastComponent(path);
    if (last.startsWith('.') && last != "." && last != "..")
        attributes |= FileAttribute::Hidden;
    if (const std::optional<int> dos = dosAttributes(folderFd, name, path))
        attributes = (attributes & ~kDosBits) | (*dos & kDosBits);
    return attributes;
}

int attributesOf(const QByteArray& path, const struct stat& linkStat)
{
    return attributesOf(AT_FDCWD, path.constData(), path, linkStat);
}

struct DirCloser
{
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The next entry of a listing, nullptr at its end; a failed read raises.
const dirent* nextEntry(DIR* dir)
{
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry && errno != 0)
        throw listingError(errno);
    return entry;
}

// Is the entry of a listing of this folder a folder, following a link to one?
bool entryIsDirectory(int folderFd, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return ::fstatat(folderFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// NTFS yields the names of a folder ordered without regard to case.
void sortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

bool hasWildcard(const QString& pattern)
{
    return pattern.contains(u'*') || pattern.contains(u'?');
}

bool sameLetter(QChar a, QChar b)
{
    if (a == b)
        return true;
    const char16_t x = a.unicode(), y = b.unicode();
    if (x < 0x80 && y < 0x80) // two ASCII letters fold as their lower case
        return (x | 0x20) == (y | 0x20) && (x | 0x20) >= u'a' && (x | 0x20) <= u'z';
    return a.toCaseFolded() == b.toCaseFolded();
}

bool matchStarsAndMarks(QStringView name, QStringView pattern)
{
    qsizetype n = 0, p = 0;
    qsizetype starPattern = -1, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

bool passesMask(int attributes, int mask)
{
    for (const int bit : {FileAttribute::Hidden, FileAttribute::System, FileAttribute::Directory}) {
        if ((attributes & bit) && !(mask & bit))
            return false;
    }
    return true;
}

// How long the folder of a listing is trusted to be the one its path names: the examinations
// that follow a listing come at once, and a folder replaced later must be found anew by path.
constexpr std::chrono::milliseconds kFolderKeptOpen{2000};

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The separator that ends the folder part of Windows path text, -1 when there is none.
qsizetype lastSeparator(const QString& text)
{
    return std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
}

} // namespace

PosixFileSystem::~PosixFileSystem()
{
    closeFolder();
}

void PosixFileSystem::closeFolder()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
    m_folderFd = -1;
    m_folderText.clear();
    m_folderPrefix.clear();
    m_listedNames.clear();
    m_listedBytes.clear();
    m_lastFound = 0;
}

void PosixFileSystem::keepFolderOpen(const QString& windowsFolder, const QByteArray& hostFolder, int fd)
{
    closeFolder();
    m_folderFd = fd;
    m_folderText = windowsFolder;
    m_folderPrefix = hostFolder == "/" ? hostFolder : hostFolder + '/';
    m_folderOpenedAt = nowMs();
}

std::optional<qsizetype> PosixFileSystem::findListed(QStringView name)
{
    const qsizetype count = m_listedNames.size();
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype at = (m_lastFound + step) % count;
        if (m_listedNames.at(at) == name) {
            m_lastFound = at;
            return at;
        }
    }
    return std::nullopt;
}

std::optional<PosixFileSystem::Resolved> PosixFileSystem::resolve(const QString& path)
{
    // A name in the open folder: the folder's text, then a name with no separator of its own.
    if (m_folderFd >= 0 && path.size() > m_folderText.size() && path.startsWith(m_folderText) &&
        lastSeparator(path) == m_folderText.size() - 1) {
        if (nowMs() - m_folderOpenedAt > kFolderKeptOpen.count()) {
            closeFolder();
        } else {
            const QStringView name = QStringView(path).mid(m_folderText.size());
            if (name != QLatin1StringView(".") && name != QLatin1StringView("..")) {
                if (const std::optional<qsizetype> listed = findListed(name))
                    return Resolved{m_folderFd, m_listedBytes.at(*listed), m_folderPrefix};
                return Resolved{m_folderFd, Ansi::encode(name.toString()), m_folderPrefix};
            }
        }
    }
    std::optional<QByteArray> host = hostPathOf(path);
    if (!host)
        return std::nullopt;
    return Resolved{AT_FDCWD, *host, {}};
}

bool PosixFileSystem::matchesWildcard(const QString& name, const QString& pattern)
{
    if (matchStarsAndMarks(name, pattern))
        return true;
    if (pattern.endsWith(QStringLiteral(".*")) && matchStarsAndMarks(name, QStringView(pattern).chopped(2)))
        return true;
    // On a Windows system drive a name with a longer extension also has a short 8.3 name whose
    // extension is the first three letters ("Book.xlsx" is also "BOOK~1.XLS"), and the
    // enumeration matches that too: users rely on "*.xls" finding .xlsx, .xlsm and .xlsb.
    // A leading dot starts no extension (".xlsx" has none), as in the short name.
    constexpr qsizetype kShortExtension = 3;
    const qsizetype patternDot = pattern.lastIndexOf(u'.');
    const qsizetype nameDot = name.lastIndexOf(u'.');
    if (patternDot < 0 || pattern.size() - patternDot - 1 != kShortExtension || nameDot <= 0 ||
        name.size() - nameDot - 1 <= kShortExtension)
        return false;
    return matchStarsAndMarks(QStringView(name).left(nameDot + 1 + kShortExtension), pattern);
}

int PosixFileSystem::attributes(const QString& path)
{
    if (path.isEmpty())
        throw RunTimeError::fileNotFound();
    const std::optional<Resolved> resolved = resolve(path);
    if (!resolved)
        throw RunTimeError::pathNotFound();
    struct stat st;
    if (resolved->folderFd != AT_FDCWD) {
        if (::fstatat(resolved->folderFd, resolved->name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            throw examineError(errno, resolved->path());
        return attributesOf(resolved->folderFd, resolved->name.constData(), resolved->path(), st);
    }
    const QByteArray& host = resolved->name;
    const QByteArray target = withoutTrailingSlashes(host);
    if (::lstat(target.constData(), &st) != 0)
        throw examineError(errno, target);
    const int attributes = attributesOf(target, st);
    if (target != host && !(attributes & FileAttribute::Directory))
        throw RunTimeError::fileNotFound(); // "C:\book.xls\" names no file
    return attributes;
}

QDateTime PosixFileSystem::lastModified(const QString& path)
{
    if (path.isEmpty())
        throw RunTimeError::fileNotFound();
    const std::optional<QByteArray> host = hostPathOf(path);
    if (!host)
        throw RunTimeError::pathNotFound();
    struct stat st;
    if (::stat(host->constData(), &st) != 0)
        throw examineError(errno, withoutTrailingSlashes(*host));
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

namespace {

// The file to delete; folders and missing paths are "File not found", as the runtime says.
QByteArray fileToDelete(const QString& path, struct stat& st)
{
    if (path.isEmpty())
        throw RunTimeError::fileNotFound();
    const std::optional<QByteArray> host = hostPathOf(path);
    if (!host)
        throw RunTimeError::pathNotFound();
    if (::lstat(host->constData(), &st) != 0) {
        const int error = errno;
        throw error == EACCES ? RunTimeError::permissionDenied() : examineError(error, *host);
    }
    if (S_ISDIR(st.st_mode))
        throw RunTimeError::fileNotFound();
    return *host;
}

void unlinkOrRaise(const QByteArray& host)
{
    if (::unlink(host.constData()) == 0)
        return;
    switch (errno) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
        throw RunTimeError::permissionDenied();
    case ENOENT:
        throw RunTimeError::fileNotFound();
    default:
        throw RunTimeError::pathFileAccessError();
    }
}

} // namespace

void PosixFileSystem::deleteFile(const QString& path)
{
    struct stat st;
    const QByteArray host = fileToDelete(path, st);
    // Permission bits do not stop root, but the runtime's delete never removes a read-only file.
    if (attributesOf(host, st) & FileAttribute::ReadOnly)
        throw RunTimeError::pathFileAccessError();
    unlinkOrRaise(host);
}

void PosixFileSystem::forceDeleteFile(const QString& path)
{
    struct stat st;
    unlinkOrRaise(fileToDelete(path, st));
}

QStringList PosixFileSystem::listDirectory(const QString& folderAndPattern, int attributeMask)
{
    const QString text = Ansi::roundTrip(folderAndPattern);
    const qsizetype split = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
    if (split < 0)
        return {}; // no folder: a drive-relative or bare name names nothing here
    QString pattern = text.mid(split + 1);
    const std::optional<QByteArray> folderHost = hostPathOf(text.left(split + 1));
    if (!folderHost)
        return {};
    const QByteArray folder = withoutTrailingSlashes(*folderHost);

    if (!pattern.isEmpty() && !hasWildcard(pattern)) {
        // One named file or folder: looked up directly, no listing needed.
        const QByteArray path = (folder == "/" ? folder : folder + '/') + Ansi::encode(pattern);
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !passesMask(attributesOf(path, st), attributeMask))
            return {};
        return {pattern};
    }
    if (pattern.isEmpty())
        pattern = QStringLiteral("*");

    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {};
        throw listingError(error);
    }
    const int listingFd = ::dup(folderFd);
    DirHandle dir(listingFd < 0 ? nullptr : ::fdopendir(listingFd));
    if (!dir) {
        const int error = errno;
        if (listingFd >= 0)
            ::close(listingFd);
        ::close(folderFd);
        throw listingError(error);
    }
    const QString folderText = folderAndPattern.left(split + 1);
    if (folderText == text.left(split + 1))
        keepFolderOpen(folderText, folder, folderFd);
    else
        ::close(folderFd); // text the code page cannot carry: its paths are resolved in full
    const int examineFd = ::dirfd(dir.get());
    const QByteArray prefix = folder == "/" ? folder : folder + '/';
    const bool hiddenAndSystemWanted = (attributeMask & (FileAttribute::Hidden | FileAttribute::System)) ==
                                       (FileAttribute::Hidden | FileAttribute::System);
    QStringList names;
    QSet<QString> withoutText; // names shown for host names that have no exact text
    while (const dirent* entry = nextEntry(dir.get())) {
        if (isDotOrDotDot(entry->d_name))
            continue;
        const QString name = nameOf(entry);
        if (!matchesWildcard(name, pattern))
            continue;
        if (hiddenAndSystemWanted && entry->d_type == DT_REG) {
            // Only the folder bit can exclude it, and the entry type already says it is none.
        } else {
            struct stat st;
            if (::fstatat(examineFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                !passesMask(attributesOf(examineFd, entry->d_name, prefix + entry->d_name, st),
                            attributeMask))
                continue; // vanished while listing, or not asked for
        }
        names.append(name);
        if (!expressible(entry->d_name))
            withoutText.insert(name);
    }
    sortNames(names);
    if (m_folderFd >= 0 && folderText == m_folderText) {
        m_listedNames = names;
        m_listedBytes.clear();
        m_listedBytes.reserve(names.size());
        // A text shown for a host name without exact text names nothing here (an empty name
        // is found nowhere), even where a file of that very text stands beside it: which of the
        // two it stood for cannot be told.
        for (const QString& name : std::as_const(names))
            m_listedBytes.append(withoutText.contains(name) ? QByteArray() : Ansi::encode(name));
    }
    return names;
}

bool PosixFileSystem::canOpen(const QString& path)
{
    if (path.isEmpty())
        return false;
    const std::optional<Resolved> resolved = resolve(path);
    if (!resolved)
        return false;
    // Opening with no access rights needs only that the name resolves to something that is
    // not a folder; stat() asks exactly that without holding a descriptor.
    struct stat st;
    return ::fstatat(resolved->folderFd, resolved->name.constData(), &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

FolderInfo PosixFileSystem::getFolder(const QString& path)
{
    const std::optional<QByteArray> host = path.isEmpty() ? std::nullopt : hostPathOf(path);
    if (!host)
        throw RunTimeError::pathNotFound();
    const QByteArray folder = withoutTrailingSlashes(*host);
    struct stat linkStat;
    if (::lstat(folder.constData(), &linkStat) != 0)
        throw errno == EACCES ? RunTimeError::permissionDenied() : RunTimeError::pathNotFound();
    FolderInfo info;
    info.attributes = attributesOf(folder, linkStat); // follows a link to learn what it names
    if (!(info.attributes & FileAttribute::Directory))
        throw RunTimeError::pathNotFound();
    info.isRootFolder = folder == "/";
    return info;
}

QStringList PosixFileSystem::subFolderNames(const QString& path)
{
    const std::optional<QByteArray> host = path.isEmpty() ? std::nullopt : hostPathOf(path);
    if (!host)
        throw RunTimeError::pathNotFound();
    const QByteArray folder = withoutTrailingSlashes(*host);
    DirHandle dir(::opendir(folder.constData()));
    if (!dir)
        throw listingError(errno);
    QStringList names;
    while (const dirent* entry = nextEntry(dir.get())) {
        if (!isDotOrDotDot(entry->d_name) && entryIsDirectory(::dirfd(dir.get()), entry))
            names.append(nameOf(entry));
    }
    sortNames(names);
    return names;
}

bool PosixFileSystem::canCreateFilesIn(const QString& folder)
{
    const std::optional<QByteArray> host = folder.isEmpty() ? std::nullopt : hostPathOf(folder);
    if (!host)
        return false;
    struct stat st;
    // Creating a file asks the effective user's rights, so this asks them too.
    return ::stat(host->constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, host->constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::optional<FolderIdentity> PosixFileSystem::folderIdentity(const QString& path)
{
    const std::optional<QByteArray> host = path.isEmpty() ? std::nullopt : hostPathOf(path);
    if (!host)
        return std::nullopt;
    struct stat st;
    if (::stat(host->constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}
