// SPDX-License-Identifier: GPL-3.0-or-later

// A long run in the real window, as a user starts it: the program's own wiring (real engine, PDF
// printer, registry file and settings, in a private folder), the window attached to its logic,
// all sheets into one PDF per workbook, named after the workbook, into one folder.
//
// Beside the run, a thread plays the desktop: every 50 ms it asks the window's thread to answer
// (as a window manager's ping does) and measures how long the answer took; every 0.25 s the
// answer also asks the window's accessibility a question, as a screen reader following the
// progress does (the progress bar's name and value, the list's size). The longest time without
// an answer is the window's longest silence. The thread also samples the engine's resident memory.
//
// First round: the bench's fixture workbooks and the 1,639-page 53105.xlsx, once; it prints the
// longest silence beside the longest engine call of the same run. Second round, the soak: the
// fixture workbooks repeated to --count workbooks, printing the seconds of every hundred, the
// peak memory of the program and of the engine, and the last hundred against the first.
//
// Usage: soak_bench [--count N] [--no-client | --atspi] [--skip-first] [fixture folder]
//   --count N     workbooks in the soak (default 1000; a hundred takes about half a minute).
//   --no-client   nobody asks the window's accessibility anything (the pings still run).
//   --atspi       the questions come from a screen reader of its own (atspi_client.py) over
//                 AT-SPI instead, which also listens to every change the window reports. Run as
//                 dbus-run-session -- xvfb-run -a env QT_QPA_PLATFORM=xcb
//                 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 soak_bench --atspi
//   --skip-first  leaves out the first round.
//   --frozen      the window waits for the engine on its own thread, as it did before its engine
//                 calls moved off that thread: it answers only where the run yields.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another (xcb under Xvfb).

#include "BenchWorkbooks.h"
#include "app/Form1.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/ResponsiveWait.h"
#include "platform/wiring/RealPlatform.h"
#include "printer/PrinterList.h"
#include "support/EngineStart.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

qint64 statusKiB(const QString& statusFile, const QByteArray& field)
{
    QFile status(statusFile);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Asks what a screen reader following the progress asks: the progress bar's name and value,
// and how many entries the list holds. Returns a number so the question is not optimised away.
qint64 askAccessibility(QWidget& window)
{
    qint64 answer = 0;
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&window);
    if (!top)
        return 0;
    for (int i = 0; i < top->childCount(); ++i) {
        QAccessibleInterface* child = top->child(i);
        if (!child)
            continue;
        if (child->role() == QAccessible::ProgressBar) {
            answer += child->text(QAccessible::Name).size() + child->text(QAccessible::Value).size();
            if (QAccessibleValueInterface* value = child->valueInterface())
                answer += value->currentValue().toInt();
        } else if (child->role() == QAccessible::List || child->role() == QAccessible::Table) {
            answer += child->childCount();
        }
    }
    return answer;
}

// The desktop beside the window: pings, questions and memory samples from a thread of its own.
class Desktop
{
  public:
    Desktop(QWidget& window, UnoEngine& engine, bool client)
        : m_window(window), m_engine(engine), m_client(client)
    {
        m_thread = std::thread([this] { loop(); });
    }
    ~Desktop()
    {
        m_quit = true;
        // Its last pings still need this thread to answer them.
        while (!m_ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_thread.join();
    }
    // Longest silence and peak engine memory since the last reset.
    double longestSilenceSeconds() const { return m_longestNs.load() / 1e9; }
    qint64 enginePeakKiB() const { return m_enginePeakKiB.load(); }
    long questions() const { return m_questions.load(); }
    int engineStarts() const { return m_engineStarts.load(); }
    void reset()
    {
        m_longestNs = 0;
        m_enginePeakKiB = 0;
    }

  private:
    void loop()
    {
        QElapsedTimer clock;
        clock.start();
        for (long tick = 0; !m_quit; ++tick) {
            const qint64 pid = m_engine.enginePid();
            if (pid > 0 && pid != m_lastPid) {
                m_lastPid = pid;
                ++m_engineStarts;
            }
            if (pid > 0) {
                const qint64 rss = statusKiB(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
                qint64 peak = m_enginePeakKiB.load();
                while (rss > peak && !m_enginePeakKiB.compare_exchange_weak(peak, rss)) {
                }
            }
            // Pings waiting for an answer count as silence too, though they have none yet.
            const qint64 posted = clock.nsecsElapsed();
            const bool ask = m_client && tick % 5 == 0;
            ++m_outstanding;
            QMetaObject::invokeMethod(
                &m_window,
                [this, posted, ask, &clock] {
                    const qint64 waited = clock.nsecsElapsed() - posted;
                    qint64 longest = m_longestNs.load();
                    while (waited > longest && !m_longestNs.compare_exchange_weak(longest, waited)) {
                    }
                    if (ask) {
                        m_sink += askAccessibility(m_window);
                        ++m_questions;
                    }
                    --m_outstanding;
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The answers still to come use the clock and this object.
        while (m_outstanding > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_ended = true;
    }

    QWidget& m_window;
    UnoEngine& m_engine;
    bool m_client;
    std::atomic<bool> m_quit{false};
    std::atomic<qint64> m_longestNs{0};
    std::atomic<qint64> m_enginePeakKiB{0};
    std::atomic<long> m_questions{0};
    std::atomic<int> m_outstanding{0};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_engineStarts{0};
    qint64 m_lastPid = 0;
    qint64 m_sink = 0;
    std::thread m_thread;
};

struct RunResult
{
    double seconds = 0;
    QList<double> hundreds; // seconds of each hundred workbooks (the last may hold fewer)
    QList<double> waits;    // of those, the seconds the window waited for the engine or the printer
    QStringList boxes;
};

// One press of the start button over the listed workbooks.
RunResult runWindow(MainWindow& window, const QStringList& books, const QString& out)
{
    RunResult result;
    Form1Controls controls = window.controls();
    controls.listView1.clear();
    for (const QString& book : books)
        controls.listView1.add(TestEnvironment::windowsPath(book));
    window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(TestEnvironment::windowsPath(out));

    QElapsedTimer clock;
    QList<double> starts; // when each workbook's turn came
    QList<double> waited; // the engine's time by then
    const ResponsiveWait& wait = ResponsiveWait::instance();
    const qsizetype count = books.size();
    const auto connection =
        QObject::connect(&window.progressBar1(), &QProgressBar::valueChanged, [&](int value) {
            if (value > 0) {
                starts.append(clock.nsecsElapsed() / 1e9);
                waited.append(wait.totalWaitMs() / 1000.0);
            }
        });
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            result.boxes.append(box->text());
            box->defaultButton() ? box->defaultButton()->click() : box->accept();
        }
    });
    answerer.start(20);
    clock.start();
    window.pushButton(2).click();
    result.seconds = clock.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    starts.append(result.seconds);
    waited.append(wait.totalWaitMs() / 1000.0);
    for (qsizetype first = 0; first + 1 < starts.size() && first < count; first += 100) {
        const qsizetype last = std::min(first + 100, starts.size() - 1);
        result.hundreds.append(starts[last] - starts[first]);
        result.waits.append(waited[last] - waited[first]);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = application.arguments().mid(1);
    const bool atspi = args.removeAll(QStringLiteral("--atspi")) > 0;
    const bool client = args.removeAll(QStringLiteral("--no-client")) == 0 && !atspi;
    const bool skipFirst = args.removeAll(QStringLiteral("--skip-first")) > 0;
    const bool frozen = args.removeAll(QStringLiteral("--frozen")) > 0;
    int count = 1000;
    if (const qsizetype at = args.indexOf(QStringLiteral("--count")); at >= 0 && at + 1 < args.size()) {
        count = std::max(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    const QString fixtures = args.isEmpty() ? QStringLiteral(ORVELLE_FIXTURES_DIR) : args.first();

    TestEnvironment env;
    PrinterList().add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")});
    const QString bookFolder = env.mkdir(QStringLiteral("books"));
    QStringList books;
    for (const char* name : kBenchWorkbooks) {
        const QString target = bookFolder + u'/' + QString::fromUtf8(name);
        if (!QFile::copy(fixtures + u'/' + QString::fromUtf8(name), target)) {
            std::fprintf(stderr, "missing fixture %s\n", name);
            return 2;
        }
        books.append(target);
    }
    const QString wide = bookFolder + QStringLiteral("/53105.xlsx");
    if (!QFile::copy(fixtures + QStringLiteral("/53105.xlsx"), wide)) {
        std::fprintf(stderr, "missing fixture 53105.xlsx\n");
        return 2;
    }

    DesktopPlatform platform;
    MainWindow window;
    const Services frozenServices{
        platform.ui,           platform.fileSystem, platform.shell,    platform.openFileDialog,
        platform.folderDialog, platform.settings,   platform.registry, platform.printers,
        platform.engine};
    Form1 form(window.controls(), frozen ? frozenServices : platform.services());
    window.attach(&form);
    startEngine(platform.engine);
    form.Form_Load();
    window.showCentered();
    for (int option : {1, 5, 8})
        window.option(option).click();
    QApplication::processEvents();
    ResponsiveWait& wait = ResponsiveWait::instance();

    std::printf("machine: %u processor(s), shared with other work; platform %s; accessibility client: %s\n",
                std::thread::hardware_concurrency(), qPrintable(QApplication::platformName()),
                atspi    ? "a screen reader over AT-SPI"
                : client ? "asking every 0.25 s"
                         : "none");
    if (frozen)
        std::printf("engine calls on the window's thread (--frozen): no engine call is timed\n");
    QProcess screenReader;
    if (atspi) {
        screenReader.setProcessChannelMode(QProcess::ForwardedChannels);
        screenReader.start(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral(ORVELLE_BENCH_DIR "/atspi_client.py"),
                            QString::number(QCoreApplication::applicationPid())});
    }
    Desktop desktop(window, platform.engine, client);

    {
        // Warm-up, not counted: the engine's first documents.
        runWindow(window, books.mid(0, 2), env.mkdir(QStringLiteral("warm")));
    }

    if (!skipFirst) {
        desktop.reset();
        wait.resetLongestWait();
        const RunResult first =
            runWindow(window, QStringList(books) << wide, env.mkdir(QStringLiteral("first")));
        std::printf("first round: %lld workbooks with 53105.xlsx in %.1f s\n",
                    static_cast<long long>(books.size() + 1), first.seconds);
        std::printf("  longest silence of the window: %.3f s (target at most 0.25 s)\n",
                    desktop.longestSilenceSeconds());
        std::printf("  longest engine call:           %.3f s\n", wait.longestWaitMs() / 1000.0);
        std::printf("  engine peak resident memory:   %.0f MB\n", desktop.enginePeakKiB() / 1024.0);
    }

    QStringList soak;
    while (soak.size() < count)
        soak.append(books.at(soak.size() % books.size()));
    desktop.reset();
    wait.resetLongestWait();
    const long questionsBefore = desktop.questions();
    const int startsBefore = desktop.engineStarts();
    const RunResult run = runWindow(window, soak, env.mkdir(QStringLiteral("soak")));
    std::printf("soak: %d workbooks in %.1f s (%ld accessibility questions), last message: %s\n", count,
                run.seconds, desktop.questions() - questionsBefore,
                qPrintable(run.boxes.value(run.boxes.size() - 1)));
    for (qsizetype i = 0; i < run.hundreds.size(); ++i)
        std::printf(
            "  workbooks %4lld-%4lld: %.1f s (waiting for the engine and printer %.1f s, the rest %.1f s)\n",
            static_cast<long long>(i * 100 + 1),
            static_cast<long long>(std::min<qsizetype>((i + 1) * 100, count)), run.hundreds[i], run.waits[i],
            run.hundreds[i] - run.waits[i]);
    if (run.hundreds.size() >= 2 && count % 100 == 0)
        std::printf("  last hundred / first hundred: %.2f (target at most 1.10)\n",
                    run.hundreds.last() / run.hundreds.first());
    std::printf("  longest silence of the window: %.3f s, longest engine call: %.3f s\n",
                desktop.longestSilenceSeconds(), wait.longestWaitMs() / 1000.0);
    std::printf("  engine peak resident memory:   %.0f MB (target at most 300 MB), engine started %d times\n",
                desktop.enginePeakKiB() / 1024.0, desktop.engineStarts() - startsBefore);
    std::printf("  program peak resident memory:  %.0f MB\n",
                statusKiB(QStringLiteral("/proc/self/status"), "VmHWM:") / 1024.0);
    platform.engine.shutdown();
    screenReader.kill();
    screenReader.waitForFinished();
    return 0;
}
