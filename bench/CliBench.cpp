// SPDX-License-Identifier: GPL-3.0-or-later

// Whole commands side by side, in one run, on the same workbooks: "orvelle --export" with two
// engines against one "soffice --convert-to pdf" call over all the files (a private profile,
// seeded by a first call that is not timed), and "--jobs 2" against "--jobs 1" in all-sheets
// and each-sheet mode. Each command is timed from its start to its end, engine start included;
// the rounds alternate the commands, and the medians are compared.
//
//   cli_bench [--repeat N]

#include "BenchWorkbooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// The peer is run from this fixed path, not looked up on PATH.
const char* const kOffice = "/usr/lib/libreoffice/program/soffice";

// Takes the vector by value, so sorting leaves the caller's list unchanged. Examples: {3,1,2}
// gives 2, {4,1,3,2} gives (2+3)/2 = 2.5, and an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Timed
{
    double seconds = 0;
    // Stays -1 when the process does not end normally, so a crash cannot pass for a success.
    int exitCode = -1;
};

// The timer starts before the process is created and started, so the whole command is timed from
// launch to exit. There is no timeout. Both outputs go to the null device, so the command's
// chatter never fills a pipe and stalls it.
Timed timed(const QString& program, const QStringList& arguments)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    p.waitForFinished(-1);
    return Timed{t.nsecsElapsed() / 1e9, p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1};
}

// Clearing before every run means no PDF from an earlier round remains. The callers call it while
// building the argument list, before timed() starts its clock, so the removal is never timed.
QString freshFolder(const QString& path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// The first field of /proc/loadavg is the one-minute load average. It is -1 when the file cannot
// be read.
double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // "--repeat 0" or "--repeat x" parses as 0 and is raised to 1. A trailing "--repeat" with no
    // value is ignored.
    int repeat = 3;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--repeat") && i + 1 < arguments.size())
            repeat = std::max(1, arguments[++i].toInt());
    }

    // A private home: nothing here touches the real user's profile, cache, registry or printers.
    QTemporaryDir home;
    // Each variable points at a subfolder named after it in lower case, e.g. XDG_CACHE_HOME
    // becomes "<home>/xdg_cache_home". Every command started below inherits these.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
        const QString dir = home.path() + u'/' + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        qputenv(name, QFile::encodeName(dir));
    }
    // Both display variables are cleared, so neither command can reach the session's display.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const QString bin = QStringLiteral(ORVELLE_APP_DIR);
    const QString orvelle = bin + QStringLiteral("/orvelle");
    // Every later command depends on this printer. If the install exits with anything but 0,
    // crashes included, the bench stops before timing anything.
    if (timed(bin + QStringLiteral("/kestrane-printer"), {QStringLiteral("install")}).exitCode != 0) {
        std::fprintf(stderr, "cannot install the PDF printer\n");
        return 1;
    }
    const QString fixtures = QStringLiteral(ORVELLE_FIXTURES_DIR);
    QStringList files;
    for (const char* f : kBenchWorkbooks)
        files << fixtures + u'/' + QString::fromUtf8(f);
    // Every command writes into this one folder, and it is cleared at the start of each call.
    const QString out = home.path() + QStringLiteral("/out");
    const QString profile = home.path() + QStringLiteral("/peer-profile");

    // All files go to one soffice call. The profile is given as a file URL, so the peer keeps its
    // own seeded profile between calls.
    auto peer = [&] {
        return timed(QString::fromUtf8(kOffice),
                     QStringList{QStringLiteral("-env:UserInstallation=") +
                                     QString::fromUtf8(QUrl::fromLocalFile(profile).toEncoded()),
                                 QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                 QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                 QStringLiteral("--outdir"), freshFolder(out)} +
                         files);
    };
    auto export_ = [&](const QString& mode, int jobs) {
        return timed(orvelle, QStringList{QStringLiteral("--export"), QStringLiteral("--mode"), mode,
                                          QStringLiteral("--jobs"), QString::number(jobs),
                                          QStringLiteral("--to"), freshFolder(out)} +
                                  files);
    };

    // Neither side pays for setting its profile up in the timed rounds.
    peer();
    // Both warm-up results are discarded, and their PDFs are removed by the next call's
    // freshFolder.
    export_(QStringLiteral("all"), 2);

    struct Command
    {
        const char* name;
        std::function<Timed()> run;
    };
    // Each round runs the commands in this order, so a slow spell of the machine lands on all of
    // them. The names are also the keys of the timings below, so the ratio lines must spell them
    // exactly. An unmatched name finds an empty list, whose median is 0.
    const std::vector<Command> commands = {
        {"soffice --convert-to pdf (one call)", peer},
        {"orvelle --export --jobs 2", [&] { return export_(QStringLiteral("all"), 2); }},
        {"orvelle --export --jobs 1", [&] { return export_(QStringLiteral("all"), 1); }},
        {"orvelle --export --mode each --jobs 2", [&] { return export_(QStringLiteral("each"), 2); }},
        {"orvelle --export --mode each --jobs 1", [&] { return export_(QStringLiteral("each"), 1); }},
    };
    std::map<std::string, std::vector<double>> seconds;
    // The load before and after is printed beside the medians, so a busy machine shows in the
    // report.
    const double loadBefore = loadAverage();
    for (int round = 0; round < repeat; ++round) {
        for (const Command& c : commands) {
            const Timed t = c.run();
            seconds[c.name].push_back(t.seconds);
            // A failing command still adds its time to the medians; only its exit code in this
            // line shows the failure.
            std::printf("round %d  %-40s %7.3f s  (exit %d)\n", round + 1, c.name, t.seconds, t.exitCode);
            std::fflush(stdout);
        }
    }
    const double loadAfter = loadAverage();

    auto m = [&](const char* name) { return median(seconds[name]); };
    std::printf("\n%d workbooks, medians of %d rounds (load average %.1f before, %.1f after):\n",
                int(files.size()), repeat, loadBefore, loadAfter);
    for (const Command& c : commands)
        std::printf("  %-40s %7.3f s\n", c.name, m(c.name));
    // For example, 6 s for orvelle against 14 s for soffice gives 0.43, which is within the 0.50
    // target.
    std::printf("\norvelle --jobs 2 / soffice one call           %5.2f   (target <= 0.50)\n",
                m("orvelle --export --jobs 2") / m("soffice --convert-to pdf (one call)"));
    // For example, 10 s with one job against 5.5 s with two gives 1.82 x, which meets the 1.70
    // target.
    std::printf("all sheets:  --jobs 1 / --jobs 2               %5.2f x (target >= 1.70)\n",
                m("orvelle --export --jobs 1") / m("orvelle --export --jobs 2"));
    std::printf("each sheet:  --jobs 1 / --jobs 2               %5.2f x (target >= 1.70)\n",
                m("orvelle --export --mode each --jobs 1") / m("orvelle --export --mode each --jobs 2"));
    // Always 0: the targets are only printed, never enforced.
    return 0;
}
