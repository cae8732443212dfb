// The folder scan of "Add All Excel Files In Folder" against find(1) on the same generated tree,
// and the real list widget with 100,000 entries. Prints times and ratios; asserts nothing.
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
#include <cstdio>
#include <sys/resource.h>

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
    int scanFound = 0, findFound = 0;
    scanOnce(root, scanFound);
    findOnce(root, findFound);
    const int runs = qEnvironmentVariableIntValue("BENCH_SCAN_RUNS") > 0
                         ? qEnvironmentVariableIntValue("BENCH_SCAN_RUNS")
                         : 5;
    Timing scanBest, findBest;
    for (int run = 0; run < runs; ++run) {
        keepBest(scanBest, scanOnce(root, scanFound));
        keepBest(findBest, findOnce(root, findFound));
    }
    std::printf("folder scan (*.xls): %.3f s wall, %.3f s cpu, %d files listed\n", scanBest.wall,
                scanBest.cpu, scanFound);
    std::printf("find -iname '*.xls': %.3f s wall, %.3f s cpu, %d files listed\n", findBest.wall,
                findBest.cpu, findFound);
    std::printf("scan / find: %.2fx wall, %.2fx cpu (target <= 2x)\n", scanBest.wall / findBest.wall,
                scanBest.cpu / findBest.cpu);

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
