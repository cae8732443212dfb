// SPDX-License-Identifier: GPL-3.0-or-later

// The spreadsheet engine stand-in against its fair peer, measured in the same run on the same
// workbooks: for each workbook, create an instance, open, print the whole workbook, quit (the
// stand-in's printer moves each job into place, as the PDF printer does); the peer is one
// "soffice --convert-to pdf" call over all the files with a private, already seeded profile.
//
//   engine_bench [--repeat N] [--with-53105] [--per-file-peer]

#include "BenchWorkbooks.h"
#include "platform/HostPath.h"
#include "platform/PrinterTurn.h"
#include "platform/Printers.h"
#include "platform/RunTimeError.h"
#include "platform/uno/UnoEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

const char* const kOffice = "/usr/lib/libreoffice/program/soffice";

// The engine alone is measured here: no other process prints, so the turn is always free.
class FreeTurn : public PrinterTurn
{
  public:
    bool take() override { return true; }
    void give() override {}
    std::chrono::milliseconds wait() const override { return {}; }
};

// Moves each job into the output folder under the workbook's base name, as the PDF printer
// writes its file.
class FolderPrinter : public Printers
{
  public:
    explicit FolderPrinter(QString folder) : m_folder(std::move(folder)) {}
    // A single printer. main sets the active printer to "Kestrane PDF Writer on CPW2:", which is
    // this name and this port joined by " on ".
    QList<PrinterInfo> installed() override
    {
        return {{QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")}};
    }
    // The printer name is ignored. Each job file is moved to "<folder>/<base>.pdf", e.g. a
    // document named "Book1.xlsx" gives "Book1.pdf", the name the page check below looks for.
    void print(const QString&, const QString& jobFile, const QString& documentName) override
    {
        const QString target =
            m_folder + u'/' + QFileInfo(documentName).completeBaseName() + QStringLiteral(".pdf");
        // Any existing target is removed first, because QFile::rename does not replace a file.
        QFile::remove(target);
        // A failed move surfaces as a RunTimeError, which main counts as a failure for that
        // workbook.
        if (!QFile::rename(jobFile, target))
            throw RunTimeError::pathFileAccessError();
    }
    PrinterTurn& turn() override { return m_turn; }

  private:
    QString m_folder;
    FreeTurn m_turn;
};

// The empty check comes first, so v[n / 2 - 1] is never read with n = 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Reads the "Pages: N" line that pdfinfo prints. A missing file, a missing pdfinfo or a run of
// over 60 s leaves no match and gives -1.
int pageCount(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    // Static, so it is compiled once. MultilineOption lets ^ match at the start of any line of the
    // output.
    static const QRegularExpression pages(QStringLiteral(R"(^Pages:\s+(\d+))"),
                                          QRegularExpression::MultilineOption);
    const auto m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The folder is emptied before the timer starts. The removal is not timed, and a PDF left by an
// earlier call cannot pass the page check. The peer's error output is passed through to this
// program's standard error.
double convert(const QString& profile, const QString& outDir, const QStringList& files)
{
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);
    QStringList args = {QStringLiteral("-env:UserInstallation=") +
                            QString::fromUtf8(QUrl::fromLocalFile(profile).toEncoded()),
                        QStringLiteral("--headless"),
                        QStringLiteral("--norestore"),
                        QStringLiteral("--convert-to"),
                        QStringLiteral("pdf"),
                        QStringLiteral("--outdir"),
                        outDir};
    args += files;
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QString::fromUtf8(kOffice), args);
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    int repeat = 1;
    bool with53105 = false;
    bool perFilePeer = false;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        // Unknown arguments are skipped without a message.
        if (arguments[i] == QStringLiteral("--repeat") && i + 1 < arguments.size())
            repeat = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == QStringLiteral("--with-53105"))
            with53105 = true;
        else if (arguments[i] == QStringLiteral("--per-file-peer"))
            perFilePeer = true;
    }

    // A private home: nothing here touches the real user's profile, cache or printers.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
        const QString dir = home.path() + u'/' + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        qputenv(name, QFile::encodeName(dir));
    }
    const QString fixtures = QStringLiteral(ORVELLE_FIXTURES_DIR);
    QStringList files;
    for (const char* f : kBenchWorkbooks)
        files << fixtures + u'/' + QString::fromUtf8(f);
    if (with53105)
        files << fixtures + QStringLiteral("/53105.xlsx");

    const QString standInOut = home.path() + QStringLiteral("/out-standin");
    const QString peerOut = home.path() + QStringLiteral("/out-peer");
    const QString peerProfile = home.path() + QStringLiteral("/peer-profile");
    QDir().mkpath(standInOut);
    FolderPrinter printer(standInOut);

    std::printf("engine_bench: %lld workbooks, %d round(s)\n", static_cast<long long>(files.size()), repeat);

    // Start-up: a fresh profile (first run sets it up), then a start with the seeded profile.
    QElapsedTimer t;
    double freshStart = 0, seededStart = 0;
    {
        // The first engine lives only in this block and is gone before the second is made. Only
        // createApplication and quit are timed, not the construction.
        UnoEngine first(printer);
        t.start();
        first.createApplication()->quit();
        freshStart = t.nsecsElapsed() / 1e9;
    }
    // The peer's profile is seeded the same way: one conversion before anything is timed.
    convert(peerProfile, peerOut, {files.first()});

    // This engine serves every round, so its start is counted once, in seededStart.
    UnoEngine engine(printer);
    t.restart();
    engine.createApplication()->quit();
    seededStart = t.nsecsElapsed() / 1e9;

    std::vector<double> standInTotals, peerTotals, perWorkbook, perFileCalls;
    std::map<QString, std::vector<double>> byWorkbook;
    int failures = 0;
    // Each round times every workbook on its own: create, open, print, quit. After all of them it
    // runs one peer call, so both sides alternate round by round.
    for (int round = 0; round < repeat; ++round) {
        double total = 0;
        for (const QString& file : files) {
            t.restart();
            try {
                auto app = engine.createApplication();
                auto book = app->workbooksOpen(HostPath::fromHost(file));
                app->setActivePrinter(QStringLiteral("Kestrane PDF Writer on CPW2:"));
                book->printOut(1, true);
                app->quit();
            } catch (const RunTimeError& e) {
                ++failures;
                std::printf("  stand-in failed on %s: %s\n", qPrintable(QFileInfo(file).fileName()),
                            qPrintable(e.description()));
            }
            // Read after the try block, so a workbook that fails still adds its time to the
            // totals.
            const double s = t.nsecsElapsed() / 1e9;
            total += s;
            perWorkbook.push_back(s);
            byWorkbook[QFileInfo(file).fileName()].push_back(s);
        }
        standInTotals.push_back(total);
        peerTotals.push_back(convert(peerProfile, peerOut, files));
    }
    // These calls write to a separate "-single" folder, so peerOut keeps the full call's PDFs for
    // the page check. They run once, outside the rounds.
    if (perFilePeer) {
        for (const QString& file : files)
            perFileCalls.push_back(convert(peerProfile, peerOut + QStringLiteral("-single"), {file}));
    }

    // The same work on both sides: every workbook printed, with the same number of pages.
    int mismatches = 0;
    long long pages = 0;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
        const int ours = pageCount(standInOut + u'/' + name);
        const int theirs = pageCount(peerOut + u'/' + name);
        // A missing PDF (-1) adds nothing instead of subtracting from the total.
        pages += std::max(ours, 0);
        if (ours != theirs || ours <= 0) {
            ++mismatches;
            std::printf("  pages differ for %s: stand-in %d, peer %d\n", qPrintable(name), ours, theirs);
        }
    }

    const double standIn = median(standInTotals);
    const double peer = median(peerTotals);
    std::printf("\nper workbook (stand-in, median of %d):\n", repeat);
    for (const auto& [name, times] : byWorkbook)
        std::printf("  %-50s %7.3f s\n", qPrintable(name), median(times));
    std::printf("\nengine start, fresh profile          %7.3f s\n", freshStart);
    std::printf("engine start, seeded profile         %7.3f s   (target < 0.300 s)\n", seededStart);
    std::printf("stand-in total (%lld workbooks)        %7.3f s   (+ start %.3f s = %.3f s)\n",
                static_cast<long long>(files.size()), standIn, seededStart, standIn + seededStart);
    std::printf("peer total, one --convert-to call    %7.3f s\n", peer);
    // The peer's figure is a mean over its one call, e.g. 10 s for 25 workbooks gives 0.4 s.
    std::printf("per-workbook median: stand-in %.3f s; peer mean %.3f s per workbook in its one call\n",
                median(perWorkbook), peer / files.size());
    if (!perFileCalls.empty())
        std::printf("peer, one call per workbook: median %.3f s\n", median(perFileCalls));
    std::printf("ratio stand-in / peer                %7.3f     (with start: %.3f; target <= 0.8)\n",
                standIn / peer, (standIn + seededStart) / peer);
    // KiB divided by 1024 gives MiB.
    std::printf("engine resident memory after the run %7.1f MiB\n", engine.engineResidentKiB() / 1024.0);
    std::printf("pages printed %lld; failures %d; page-count mismatches %d\n", pages, failures, mismatches);
    // The exit status reflects only failures and page mismatches; the printed time targets are not
    // checked.
    return failures == 0 && mismatches == 0 ? 0 : 1;
}
