// SPDX-License-Identifier: GPL-3.0-or-later

// The program told to end by the system mid-run: the real executable, engine, PDF printer and
// workbooks, in a private folder. Whatever ends it, afterwards no engine of its own runs, no
// job folder is left, every lock can be taken, and the output folder holds whole PDFs only.

#include "printer/PrinterList.h"
#include "support/RealFiles.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(ORVELLE_FIXTURES_DIR);
const QString kProgram = QStringLiteral(ORVELLE_APP_DIR "/orvelle");
// Sorted by name, as a folder search lists them; the second is 2,048 pages long, so that an
// ending often meets the engine or the printer at work.
const QStringList kWorkbooks = {u"a1-Book1.xlsx"_s,       u"a2-53105.xlsx"_s,
                                u"a3-landscape01.xlsx"_s, u"a4-page_breaks03.xlsx"_s,
                                u"a5-comment03.xlsx"_s,   u"a6-header_image01.xlsx"_s};

class EndSignals : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        PrinterList().add({u"Kestrane PDF Writer"_s, u"CPW2:"_s});
        env.mkdir(u"in"_s);
        for (const QString& name : kWorkbooks)
            ASSERT_TRUE(QFile::copy(kFixtures + u'/' + name.mid(3), env.root() + u"/in/"_s + name));
        out = env.mkdir(u"out"_s);
        desktop = qEnvironmentVariable("HOME") + u"/Desktop"_s;
        QDir().mkpath(desktop);
    }

    void start(QProcess& p, const QStringList& arguments, bool window = false)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        if (window) {
            e.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        } else {
            e.remove(u"DISPLAY"_s);
            e.remove(u"WAYLAND_DISPLAY"_s);
        }
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(env.root());
        p.setReadChannel(QProcess::StandardError); // progress lines are seen as they come
        p.start(kProgram, arguments);
        ASSERT_TRUE(p.waitForStarted());
    }

    // Waits until the command line names its workbook number n on standard error.
    static void waitForWorkbook(QProcess& p, int n, QString& err)
    {
        const QString line = u"] Processing: "_s;
        while (err.count(line) < n && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        ASSERT_GE(err.count(line), n) << err.toStdString();
    }

    static void waitForPdf(const QString& folder, QProcess& p)
    {
        while (QDir(folder).entryList({u"*.pdf"_s}, QDir::Files).isEmpty() && p.state() == QProcess::Running)
            p.waitForFinished(100);
        ASSERT_EQ(p.state(), QProcess::Running) << "the run ended before any PDF was made";
    }

    // The engine processes started for this test's private profile.
    QStringList engines() const
    {
        const QByteArray profiles = QFile::encodeName(qEnvironmentVariable("XDG_CACHE_HOME"));
        QStringList found;
        for (const QString& pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
            QFile cmdline(u"/proc/"_s + pid + u"/cmdline"_s);
            if (!cmdline.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = cmdline.readAll();
            if (text.contains("soffice") && text.contains(profiles))
                found.append(pid);
        }
        return found;
    }

    // Every engine of this test gone; a killed program's engine is killed with it, at once.
    void expectNoEngine() const
    {
        QElapsedTimer waited;
        waited.start();
        while (!engines().isEmpty() && waited.elapsed() < 10000)
            QThread::msleep(50);
        EXPECT_TRUE(engines().isEmpty()) << qPrintable(engines().join(u' '));
    }

    static QStringList jobFolders()
    {
        return QDir(QDir::tempPath()).entryList({u"orvelle-jobs-*"_s}, QDir::Dirs);
    }

    // The engine's own temporary files ("lu*.tmp") are kept in the job folder, never beside it.
    static QStringList engineTemporaries()
    {
        return QDir(QDir::tempPath()).entryList({u"lu*.tmp"_s}, QDir::Dirs | QDir::Files | QDir::Hidden);
    }

    // Every lock file of the printer's turn and of the engine's profiles can be taken.
    void expectLocksFree() const
    {
        QStringList files;
        for (const QString& folder : {qEnvironmentVariable("XDG_CONFIG_HOME") + u"/registry/locks"_s,
                                      qEnvironmentVariable("XDG_CACHE_HOME") + u"/orvelle"_s}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                files.append(folder + u'/' + name);
        }
        EXPECT_FALSE(files.isEmpty()) << "no lock was ever taken";
        for (const QString& file : files) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << file.toStdString();
            EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << file.toStdString();
            ::close(fd);
        }
    }

    // The PDFs in folder, each a whole one; nothing else is there (no temporary copy).
    static QStringList wholePdfs(const QString& folder)
    {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            EXPECT_TRUE(name.endsWith(u".pdf"_s)) << name.toStdString();
            EXPECT_GT(Pdf::pageCount(folder + u'/' + name), 0) << name.toStdString();
        }
        return names;
    }

    TestEnvironment env;
    QString out;
    QString desktop;
};

struct SignalCase
{
    const char* name;
    int signal;
    int exitStatus;
};

const SignalCase kSignals[] = {
    {"SIGINT (Ctrl+C)", SIGINT, 130},
    {"SIGTERM (logout, a service manager)", SIGTERM, 143},
    {"SIGHUP (the terminal went away)", SIGHUP, 129},
};

TEST_F(EndSignals, TheCommandLineEndsAfterTheWorkbookUnderWayAndLeavesNothingBehind)
{
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(c.name);
        for (const QString& pdf : QDir(out).entryList(QDir::Files))
            QFile::remove(out + u'/' + pdf);
        // One engine: with several, a workbook's lines are printed once those before it are
        // done, so "begun" could not be read from the output at the moment of the signal.
        QProcess p;
        start(p, {u"--export"_s, u"--jobs"_s, u"1"_s, u"--to"_s, out, u"in"_s});
        QString err;
        waitForWorkbook(p, 2, err);
        ::kill(static_cast<pid_t>(p.processId()), c.signal);
        ASSERT_TRUE(p.waitForFinished(300000));
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitStatus) << err.toStdString();

        // The workbook under way was finished; none after it was begun.
        const int begun = int(err.count(u"] Processing: "_s));
        EXPECT_LT(begun, kWorkbooks.size()) << err.toStdString();
        QStringList expected;
        for (int i = 0; i < begun; ++i)
            expected.append(QString(kWorkbooks[i]).replace(u".xlsx"_s, u".pdf"_s));
        EXPECT_EQ(wholePdfs(out), expected) << err.toStdString();
        EXPECT_TRUE(err.contains(u"orvelle: stopped by "_s)) << err.toStdString();
        EXPECT_FALSE(err.contains(u"Done."_s));

        expectNoEngine();
        EXPECT_EQ(jobFolders(), QStringList());
        EXPECT_EQ(engineTemporaries(), QStringList());
        expectLocksFree();
    }
}

TEST_F(EndSignals, EndedAtOnceItLeavesWholePdfsOnlyAndTheNextStartTidiesUp)
{
    const struct
    {
        const char* name;
        QList<int> sent;
        int exitStatus; // -1: killed
    } cases[] = {
        {"a second Ctrl+C", {SIGINT, SIGINT}, 130},
        {"SIGTERM, then Ctrl+C", {SIGTERM, SIGINT}, 130},
        {"killed outright", {SIGKILL}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& pdf : QDir(out).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(out + u'/' + pdf);
        QProcess p;
        // One engine: it leaves one job folder when nothing can tidy up.
        start(p, {u"--export"_s, u"--jobs"_s, u"1"_s, u"--to"_s, out, u"in"_s});
        QString err;
        waitForWorkbook(p, 2, err);
        for (const int signal : c.sent)
            ::kill(static_cast<pid_t>(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(60000));
        if (c.exitStatus < 0) {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
            // Nothing could tidy up: the job folder stays until the next start.
            EXPECT_EQ(jobFolders().size(), 1);
        } else {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), c.exitStatus);
        }
        wholePdfs(out);
        expectNoEngine();
        EXPECT_EQ(engineTemporaries(), QStringList());
        expectLocksFree();

        // The next start removes what the ended program left, and its own folder when it ends.
        QProcess next;
        start(next, {u"--export"_s, u"--to"_s, out, u"in/"_s + kWorkbooks[0]});
        ASSERT_TRUE(next.waitForFinished(300000));
        EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
        EXPECT_EQ(jobFolders(), QStringList());
    }
}

TEST_F(EndSignals, TheWindowClosesAsIfItsUserClosedIt)
{
    // The start button is clicked as a user would, in the window system of the display.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display: run under xvfb-run";
    QStringList books;
    for (const QString& name : kWorkbooks)
        books.append(u"in/"_s + name);
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(c.name);
        for (const QString& pdf : QDir(desktop).entryList(QDir::Files))
            QFile::remove(desktop + u'/' + pdf);
        QProcess p;
        start(p, books, true);
        QProcess search;
        search.start(u"xdotool"_s, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--pid"_s,
                                    QString::number(p.processId()), u"--name"_s, u"^Orvelle$"_s});
        ASSERT_TRUE(search.waitForFinished(120000));
        const QString window = QString::fromUtf8(search.readAllStandardOutput()).split(u'\n').value(0);
        ASSERT_FALSE(window.isEmpty());
        // "Start Exporting To PDF": 120, 8930, 7800 x 405 twips, 15 twips a pixel.
        ASSERT_EQ(QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--window"_s, window, u"268"_s, u"608"_s,
                                                   u"click"_s, u"1"_s}),
                  0);
        waitForPdf(desktop, p);
        ::kill(static_cast<pid_t>(p.processId()), c.signal);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0); // as a close ends it
        EXPECT_FALSE(wholePdfs(desktop).isEmpty());
        expectNoEngine();
        EXPECT_EQ(jobFolders(), QStringList());
        expectLocksFree();
    }
}

} // namespace
