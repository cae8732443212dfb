// SPDX-License-Identifier: GPL-3.0-or-later

// Times one export run (all sheets into one PDF per workbook, named after the workbook, into a
// chosen folder) over the fixture workbooks, driven through PushButton2_Click on the real
// engine and PDF printer, against one command-line conversion of the same files by the office
// itself in the same session. The run waits 0.2 s after every workbook by design; the figure
// without those waits is what compares with the command line.
//
// During each wait the engine loads the next workbook ahead and, in this mode, renders its print
// too; work that outlasts the wait is finished by the first engine call after it.
//
// Beside them, in the same rounds, a bare warm engine (an office process of its own that only
// loads each workbook and stores it as PDF) gives the floor that the engine's own work sets.
//
// Usage: export_bench [--repeat N] [--per-file] [fixture folder]
//   --repeat N  times both sides N times, alternating, and compares the medians (default 3).
//   --per-file  also times a run of each workbook on its own, to show where the time goes.

#include "BareEngine.h"
#include "BenchWorkbooks.h"
#include "common/Trap.h"
#include "export/ExportRun.h"
#include "platform/EngineDecorator.h"
#include "platform/HostPath.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/registry/RegistryFile.h"
#include "platform/uno/UnoEngine.h"
#include "printer/PrinterList.h"
#include "printer/PrinterSpooler.h"
#include "support/FakeControls.h"
#include "support/FakeServices.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace {

// The toolkit services with the real clock and event loop; boxes are answered at once.
class BenchUi : public Ui
{
  public:
    MsgBoxResult messageBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon, const QString&) override
    {
        messages.append(text);
        return buttons == MsgBoxButtons::YesNo ? MsgBoxResult::Yes : MsgBoxResult::Ok;
    }
    QString inputBox(const QString&, const QString&, const QString& defaultText) override
    {
        return defaultText;
    }
    std::optional<QString> passwordBox(const QString&, const QString&) override { return std::nullopt; }
    void processEvents() override { QCoreApplication::processEvents(); }
    void processEventsFor(int maxMilliseconds) override
    {
        QElapsedTimer waited;
        waited.start();
        struct Add
        {
            double& total;
            QElapsedTimer& t;
            ~Add() { total += t.nsecsElapsed() / 1e9; }
        } add{waitedSeconds, waited};
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(std::max(0, maxMilliseconds));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    double secondsSinceMidnight() override { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }
    QPoint cursorPos() override { return {}; }
    QString applicationFolder() const override
    {
        return HostPath::fromHost(QCoreApplication::applicationDirPath());
    }
    QString applicationTitle() const override { return QStringLiteral("Orvelle"); }
    void setApplicationTitle(const QString&) override {}
    [[noreturn]] void endProgram() override { std::exit(0); }

    QStringList messages;
    double waitedSeconds = 0; // inside the waits' event processing
};

class CountingReporter : public ErrorReporter
{
  public:
    void report(const RunTimeError& error, const QString& location, int lineTag) override
    {
        std::fprintf(stderr, "error report: %s%d: %s\n", qPrintable(location), lineTag,
                     qPrintable(error.description()));
        ++count;
    }
    int count = 0;
};

// The engine with the time spent inside its calls added up, to tell the engine's share of a
// run from the run's own work and its designed waits.
// The opens, prints and closes are added up on their own as well.
double g_engineSeconds = 0;
double g_openSeconds = 0;
double g_printSeconds = 0;
double g_closeSeconds = 0;
double g_noShare = 0;

// Runs call, adding its seconds to total, also when it raises.
template <class F> auto timedInto(double& total, F&& call)
{
    QElapsedTimer t;
    t.start();
    struct Add
    {
        double& total;
        QElapsedTimer& t;
        ~Add() { total += t.nsecsElapsed() / 1e9; }
    } add{total, t};
    return call();
}

// Every engine call with its seconds added to the engine's total, and the opens, prints (with
// their rendering) and closes to their own shares too.
struct TimedCalls
{
    template <class F> auto operator()(EngineCall what, F&& fn) -> decltype(fn())
    {
        double& share = what == EngineCall::Open                                  ? g_openSeconds
                        : what == EngineCall::Print || what == EngineCall::Render ? g_printSeconds
                        : what == EngineCall::Close                               ? g_closeSeconds
                                                                                  : g_noShare;
        return timedInto(g_engineSeconds, [&] { return timedInto(share, fn); });
    }
    template <class T> void release(std::shared_ptr<T>&) {}
};

// The registry and the file deletes with their time added up as well.
double g_registrySeconds = 0;
double g_deleteSeconds = 0;

class TimedRegistry : public Registry
{
  public:
    explicit TimedRegistry(Registry& r) : m(r) {}
    long createKeyEx(RegKey root, const QByteArray& sub, std::uint32_t o, std::uint32_t a, RegKey* k) override
    {
        return timedInto(g_registrySeconds, [&] { return m.createKeyEx(root, sub, o, a, k); });
    }
    long setValueEx(RegKey key, const QByteArray& n, std::uint32_t t, const QByteArray& d,
                    std::uint32_t l) override
    {
        return timedInto(g_registrySeconds, [&] { return m.setValueEx(key, n, t, d, l); });
    }
    long closeKey(RegKey key) override
    {
        return timedInto(g_registrySeconds, [&] { return m.closeKey(key); });
    }
    std::optional<QString> queryString(const QString& s, const QString& v) override
    {
        return m.queryString(s, v);
    }
    Registry& m;
};

class TimedFileSystem : public PosixFileSystem
{
  public:
    void deleteFile(const QString& path) override
    {
        timedInto(g_deleteSeconds, [&] { PosixFileSystem::deleteFile(path); });
    }
    void forceDeleteFile(const QString& path) override
    {
        timedInto(g_deleteSeconds, [&] { PosixFileSystem::forceDeleteFile(path); });
    }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int pdfCount(const QString& folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
}

// One export run over the listed workbooks; returns the seconds it took.
double exportRun(const QStringList& books, const QString& outFolder, Services services,
                 CountingReporter& reporter)
{
    FakeForm1Controls controls;
    controls.option[Option::AllSheets].setValue(true);
    controls.option[Option::WorkbookName].setValue(true);
    controls.option[Option::ChosenFolder].setValue(true);
    controls.text1.setText(HostPath::fromHost(outFolder) + u'\\');
    for (const QString& book : books)
        controls.listView1.add(HostPath::fromHost(book));
    ExportRun run(controls.controls(), services, reporter);
    QElapsedTimer timer;
    timer.start();
    run.PushButton2_Click();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool perFile = args.removeAll(QStringLiteral("--per-file")) > 0;
    int repeat = 3;
    if (const qsizetype at = args.indexOf(QStringLiteral("--repeat")); at >= 0 && at + 1 < args.size()) {
        repeat = std::max(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    const QString fixtures = args.isEmpty() ? QStringLiteral(ORVELLE_FIXTURES_DIR) : args.first();
    TestEnvironment env; // private settings, registry, printer list, engine profile and temp folder

    QStringList books;
    const QString bookFolder = env.mkdir(QStringLiteral("books"));
    for (const char* name : kBenchWorkbooks) {
        const QString target = bookFolder + u'/' + QString::fromUtf8(name);
        if (!QFile::copy(fixtures + u'/' + QString::fromUtf8(name), target)) {
            std::fprintf(stderr, "missing fixture %s\n", name);
            return 2;
        }
        books.append(target);
    }

    RegistryFile registry;
    PrinterList printerList;
    printerList.add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")});
    PrinterSpooler spooler(registry, printerList);
    TimedFileSystem fileSystem;
    TimedRegistry timedRegistry(registry);
    UnoEngine engine(spooler, UnoEngineOptions{});
    BenchUi ui;
    FakeServices fakes;
    TimedCalls timedCalls;
    DecoratedEngine<TimedCalls> timedEngine(engine, timedCalls);
    Services services{ui,
                      fileSystem,
                      fakes.shell,
                      fakes.openFileDialog,
                      fakes.folderDialog,
                      *fakes.settings,
                      timedRegistry,
                      spooler,
                      timedEngine};

    // Warm-ups, not timed: the program's engine is already running when the user starts an
    // export (the start-up check starts it), and the office's profile is seeded on both sides.
    CountingReporter warmReporter;
    exportRun(books.mid(0, 2), env.mkdir(QStringLiteral("warm")), services, warmReporter);
    const QString cliProfile = env.mkdir(QStringLiteral("cli-profile"));
    const QString soffice = QStringLiteral("soffice");
    const QStringList cliBase = {QStringLiteral("-env:UserInstallation=") +
                                     QUrl::fromLocalFile(cliProfile).toString(),
                                 QStringLiteral("--headless"),
                                 QStringLiteral("--norestore"),
                                 QStringLiteral("--nologo"),
                                 QStringLiteral("--convert-to"),
                                 QStringLiteral("pdf"),
                                 QStringLiteral("--outdir")};
    {
        QProcess warm;
        warm.setStandardOutputFile(QProcess::nullDevice());
        warm.start(soffice, cliBase + QStringList{env.mkdir(QStringLiteral("cli-warm")), books.first()});
        warm.waitForFinished(-1);
    }

    BareEngine bare(env.mkdir(QStringLiteral("bare-profile")));
    {
        int made = 0;
        bare.loadAndStore(books.mid(0, 2), env.mkdir(QStringLiteral("bare-warm")), made);
    }

    // The export run and the command line, alternating, so that a disturbance of the machine
    // hits both sides alike.
    QList<double> runTimes, cliTimes, bareTimes, engineTimes, registryTimes, deleteTimes, waitTimes;
    QList<double> openTimes, printTimes, closeTimes, otherTimes;
    int bareMade = 0;
    QString runOut, cliOut;
    CountingReporter reporter;
    for (int i = 0; i < repeat; ++i) {
        runOut = env.mkdir(QStringLiteral("run-%1").arg(i));
        reporter.count = 0;
        g_engineSeconds = g_registrySeconds = g_deleteSeconds = 0;
        g_openSeconds = g_printSeconds = g_closeSeconds = 0;
        ui.waitedSeconds = 0;
        runTimes.append(exportRun(books, runOut, services, reporter));
        engineTimes.append(g_engineSeconds);
        openTimes.append(g_openSeconds);
        printTimes.append(g_printSeconds);
        closeTimes.append(g_closeSeconds);
        otherTimes.append(g_engineSeconds - g_openSeconds - g_printSeconds - g_closeSeconds);
        registryTimes.append(g_registrySeconds);
        deleteTimes.append(g_deleteSeconds);
        waitTimes.append(ui.waitedSeconds);

        cliOut = env.mkdir(QStringLiteral("cli-%1").arg(i));
        QElapsedTimer timer;
        timer.start();
        QProcess cli;
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.setStandardOutputFile(QProcess::nullDevice());
        cli.start(soffice, cliBase + QStringList{cliOut} + books);
        cli.waitForFinished(-1);
        cliTimes.append(timer.nsecsElapsed() / 1e9);

        bareTimes.append(bare.loadAndStore(books, env.mkdir(QStringLiteral("bare-%1").arg(i)), bareMade));
        std::printf("round %d: export run %.3f s (inside the engine %.3f s), command line %.3f s, bare "
                    "engine %.3f s\n",
                    i + 1, runTimes.last(), engineTimes.last(), cliTimes.last(), bareTimes.last());
    }
    const double runSeconds = median(runTimes);
    const double cliSeconds = median(cliTimes);
    const double bareSeconds = median(bareTimes);
    const double waits = ExportRun::kWaitAfterWorkbook * double(books.size());

    if (perFile) {
        for (const QString& book : books) {
            CountingReporter quiet;
            const double seconds = exportRun({book}, env.mkdir(QStringLiteral("single")), services, quiet);
            QElapsedTimer one;
            one.start();
            QProcess single;
            single.setStandardOutputFile(QProcess::nullDevice());
            single.start(soffice, cliBase + QStringList{env.mkdir(QStringLiteral("cli-single")), book});
            single.waitForFinished(-1);
            std::printf("%-50s run %.3f s (%.3f s without the wait), command line %.3f s\n",
                        qPrintable(QFileInfo(book).fileName()), seconds,
                        seconds - ExportRun::kWaitAfterWorkbook, one.nsecsElapsed() / 1e9);
        }
    }
    engine.shutdown();

    const double runWithoutWaits = runSeconds - waits;
    std::printf("workbooks:                      %lld\n", static_cast<long long>(books.size()));
    std::printf("PDFs made by the run:           %d (error reports: %d, last message: %s)\n",
                pdfCount(runOut), reporter.count, qPrintable(ui.messages.value(ui.messages.size() - 1)));
    for (const QString& book : books) {
        const QString pdf = QFileInfo(book).completeBaseName() + QStringLiteral(".pdf");
        if (!QFile::exists(runOut + u'/' + pdf))
            std::printf("  no PDF from the run for %s\n", qPrintable(QFileInfo(book).fileName()));
    }
    std::printf("PDFs made by the command line:  %d\n", pdfCount(cliOut));
    std::printf("PDFs made by the bare engine:   %d\n", bareMade);
    std::printf("medians of %d rounds:\n", repeat);
    std::printf("export run total:               %.3f s\n", runSeconds);
    std::printf("  inside the engine's calls:    %.3f s (printing included)\n", median(engineTimes));
    std::printf("    opening (what load ahead left): %.3f s\n", median(openTimes));
    std::printf("    printing:                   %.3f s\n", median(printTimes));
    std::printf("    closing:                    %.3f s\n", median(closeTimes));
    std::printf("    other calls:                %.3f s (the first call after a wait finishes the work "
                "ahead)\n",
                median(otherTimes));
    std::printf("  waiting after each workbook:  %.3f s\n", median(waitTimes));
    std::printf("  registry hand-over:           %.3f s\n", median(registryTimes));
    std::printf("  deleting older PDFs:          %.3f s\n", median(deleteTimes));
    std::printf("export run minus %.1f s x %lld:   %.3f s\n", ExportRun::kWaitAfterWorkbook,
                static_cast<long long>(books.size()), runWithoutWaits);
    std::printf("soffice --convert-to pdf total: %.3f s\n", cliSeconds);
    std::printf("bare warm engine load + store:  %.3f s\n", bareSeconds);
    std::printf("ratio (run minus waits / command line):     %.2f (target at most 0.50)\n",
                runWithoutWaits / cliSeconds);
    std::printf("ratio (run minus waits / bare warm engine): %.2f (target at most 0.70)\n",
                runWithoutWaits / bareSeconds);
    return 0;
}
