// SPDX-License-Identifier: GPL-3.0-or-later

// The folder scan of "Add All Excel Files In Folder" against find(1) on the same generated tree,
// and the real list widget with 100,000 entries. Prints times and ratios; asserts nothing.
//
// Beside find, the floor: the host calls that the scan makes by its design and nothing else,
// made straight from C. For each folder: its attributes and its folder information once while
// walking and again as each level of the walk takes the folders found below it (so 1 + depth
// times each), and two listings (sub-folders, then files); for
// each matching file (short names included: "*.xls" also matches ".xlsx"): two opens and one read
// of its attributes. find reads only the listings, so no scan can come nearer find than this.
//
//   file_list_bench [folders] [files per folder]      (defaults: 2000 folders, 10 files each)

#include "common/Trap.h"
#include "filelist/FolderScan.h"
#include "platform/HostPath.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/FileListView.h"
#include "platform/qt/MainWindow.h"
#include "settings/SettingsStore.h"
#include "support/FakeControls.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

class QuietReporter : public ErrorReporter
{
  public:
    void report(const RunTimeError& e, const QString& location, int lineTag) override
    {
        std::fprintf(stderr, "error report: %s %s%d\n", e.what(), qPrintable(location), lineTag);
    }
};

// Folders in two levels (a few dozen parents, the rest their children), each with the same
// mix of names: .xls in both cases, .xlsx, .txt.
int makeTree(const QString& root, int folders, int filesPerFolder)
{
    static const char* const kExtensions[] = {".xls", ".xlsx", ".txt", ".XLS",  ".xlsx",
                                              ".xls", ".doc",  ".xls", ".xlsm", ".csv"};
    const int parents = std::max(1, folders / 50);
    int made = 0, files = 0;
    for (int p = 0; p < parents && made < folders; ++p) {
        const QString parent = QStringLiteral("%1/dept%2").arg(root).arg(p, 3, 10, QChar(u'0'));
        QDir().mkpath(parent);
        QStringList dirs{parent};
        ++made;
        for (int c = 0; made < folders && c < folders / parents - 1; ++c, ++made) {
            dirs.append(QStringLiteral("%1/team%2").arg(parent).arg(c, 3, 10, QChar(u'0')));
            QDir().mkpath(dirs.last());
        }
        for (const QString& dir : dirs) {
            for (int f = 0; f < filesPerFolder; ++f) {
                QFile file(QStringLiteral("%1/report%2%3")
                               .arg(dir)
                               .arg(f, 2, 10, QChar(u'0'))
                               .arg(QString::fromLatin1(kExtensions[f % 10])));
                file.open(QIODevice::WriteOnly);
                ++files;
            }
        }
    }
    return files;
}

struct Timing
{
    double wall = 1e9;
    double cpu = 1e9; // user + system of whoever did the work
};

double cpuSeconds(int who)
{
    rusage usage;
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

Timing scanOnce(const QString& root, int& found)
{
    PosixFileSystem fs;
    FakeUi ui;
    ui.nextInputs = {QStringLiteral("xls")};
    FakeFolderDialog folderDialog;
    folderDialog.nextResults = {HostPath::fromHost(root)};
    MemorySettings settings;
    SettingsStore store(settings);
    FakeWindow window;
    FakeListView list;
    QuietReporter reporter;
    FolderScan scan(window, list, ui, fs, folderDialog, store, reporter);
    QElapsedTimer timer;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    timer.start();
    scan.PushButton4_Click();
    Timing t{timer.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_SELF) - cpuBefore};
    found = list.count();
    return t;
}

// The attribute value's extended attribute, relative to a folder (getxattrat, Linux 6.13), or by
// the whole path where the kernel lacks the call.
void readDosAttribute(int folderFd, const char* name, const std::string& path)
{
    struct
    {
        quint64 value;
        quint32 size;
        quint32 flags;
    } args;
    char buffer[64];
    args = {reinterpret_cast<quintptr>(buffer), sizeof buffer, 0};
    if (::syscall(464, folderFd, name, 0, "user.DOSATTRIB", &args, sizeof args) < 0 && errno == ENOSYS)
        ::getxattr(path.c_str(), "user.DOSATTRIB", buffer, sizeof buffer);
}

bool matchesXls(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot && dot != name && ::strncasecmp(dot, ".xls", 4) == 0;
}

void floorWalk(const std::string& folder, int depth, int& found)
{
    struct stat st;
    char buffer[64];
    for (int i = 0; i < 2 * (1 + depth); ++i) {
        ::lstat(folder.c_str(), &st);
        ::getxattr(folder.c_str(), "user.DOSATTRIB", buffer, sizeof buffer);
    }
    std::vector<std::string> subFolders;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_type == DT_DIR && e->d_name[0] != '.')
                subFolders.push_back(folder + '/' + e->d_name);
        }
        ::closedir(dir);
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd)) {
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_type == DT_DIR || !matchesXls(e->d_name))
                continue;
            ::fstatat(fd, e->d_name, &st, 0);
            ::fstatat(fd, e->d_name, &st, 0);
            ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW);
            readDosAttribute(fd, e->d_name, folder + '/' + e->d_name);
            ++found;
        }
        ::closedir(dir);
    }
    for (const std::string& sub : subFolders)
        floorWalk(sub, depth + 1, found);
}

Timing floorOnce(const QString& root, int& found)
{
    found = 0;
    QElapsedTimer timer;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    timer.start();
    floorWalk(root.toStdString(), 0, found);
    return {timer.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_SELF) - cpuBefore};
}

Timing findOnce(const QString& root, int& found)
{
    QProcess find;
    QElapsedTimer timer;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    timer.start();
    find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*.xls")});
    find.waitForFinished(-1);
    const QByteArray out = find.readAllStandardOutput();
    Timing t{timer.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore};
    found = int(out.count('\n'));
    return t;
}

void keepBest(Timing& best, const Timing& t)
{
    best.wall = std::min(best.wall, t.wall);
    best.cpu = std::min(best.cpu, t.cpu);
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int folders = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int filesPerFolder = argc > 2 ? std::atoi(argv[2]) : 10;

    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/tree");
    const int files = makeTree(root, folders, filesPerFolder);
    std::printf("tree: %d folders, %d files\n", folders, files);
    if (qEnvironmentVariableIsSet("BENCH_PAUSE_FOR_TRACE")) {
        // Lets a tracer attach to the scan alone: the tree is ready, the scan waits for a line.
        std::printf("pid %lld, tree ready; press Enter to scan\n", QCoreApplication::applicationPid());
        std::fflush(stdout);
        std::getchar();
    }

    // Warm the caches once, then take the best of several runs of each, alternating. The
    // machine may be shared, so the processor time of each side is printed beside the wall time.
    int scanFound = 0, findFound = 0, floorFound = 0;
    scanOnce(root, scanFound);
    findOnce(root, findFound);
    floorOnce(root, floorFound);
    const int runs = qEnvironmentVariableIntValue("BENCH_SCAN_RUNS") > 0
                         ? qEnvironmentVariableIntValue("BENCH_SCAN_RUNS")
                         : 5;
    Timing scanBest, findBest, floorBest;
    for (int run = 0; run < runs; ++run) {
        keepBest(scanBest, scanOnce(root, scanFound));
        keepBest(findBest, findOnce(root, findFound));
        keepBest(floorBest, floorOnce(root, floorFound));
    }
    std::printf("folder scan (*.xls): %.3f s wall, %.3f s cpu, %d files listed\n", scanBest.wall,
                scanBest.cpu, scanFound);
    std::printf("find -iname '*.xls': %.3f s wall, %.3f s cpu, %d files listed\n", findBest.wall,
                findBest.cpu, findFound);
    std::printf("floor (the scan's host calls alone): %.3f s wall, %.3f s cpu, %d files\n", floorBest.wall,
                floorBest.cpu, floorFound);
    std::printf("scan / find: %.2fx wall, %.2fx cpu (target <= 2x)\n", scanBest.wall / findBest.wall,
                scanBest.cpu / findBest.cpu);
    std::printf("floor / find: %.2fx wall, %.2fx cpu\n", floorBest.wall / findBest.wall,
                floorBest.cpu / findBest.cpu);
    std::printf("scan / floor: %.2fx wall, %.2fx cpu\n", scanBest.wall / floorBest.wall,
                scanBest.cpu / floorBest.cpu);

    const long before = residentKilobytes();
    MainWindow window;
    window.show();
    FileListView& list = window.listView1();
    QCoreApplication::processEvents();
    const int entries = 100000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < entries; ++i)
        list.add(QStringLiteral(
                     "C:\\Users\\ann\\Documents\\Reports\\2024\\Department %1\\Quarterly report %2.xlsx")
                     .arg(i % 40)
                     .arg(i));
    const double appendSeconds = timer.nsecsElapsed() / 1e9;
    list.ensureVisible(entries);
    QCoreApplication::processEvents();
    const double appendShownSeconds = timer.nsecsElapsed() / 1e9;
    const long withEntries = residentKilobytes();
    timer.restart();
    list.clear();
    QCoreApplication::processEvents();
    const double clearSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("list: append %d entries %.3f s (%.3f s with the repaint; target < 1 s)\n", entries,
                appendSeconds, appendShownSeconds);
    std::printf("list: clear %.4f s (target: instant)\n", clearSeconds);
    std::printf("resident memory with %d entries: %.1f MB (%.1f MB before the window; target <= 100 MB)\n",
                entries, withEntries / 1024.0, before / 1024.0);
    return 0;
}
