// SPDX-License-Identifier: GPL-3.0-or-later

// The engine process itself: how it starts, what it exposes, how it dies and comes back, and
// how the user's own office is found without being touched.

#include "EngineFixture.h"

#include "platform/uno/EngineLog.h"
#include "platform/uno/UserOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <csignal>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QString commandLine(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll().replace('\0', ' '));
}

// The engine's temporary folder, as its environment names it.
QString engineTempFolder(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& entry : f.readAll().split('\0')) {
        if (entry.startsWith("TMPDIR="))
            return QFile::decodeName(entry.mid(7));
    }
    return {};
}

// What the engine writes into a temporary folder: folders and files named "lu*.tmp".
QStringList engineTemporaries(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("lu*.tmp")}, QDir::Dirs | QDir::Files | QDir::Hidden);
}

bool processExists(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Starts soffice.bin --headless as a user (or a lost earlier run) would, optionally on a given
// profile; initOnly ends it after its start-up.
pid_t startOffice(bool initOnly, const QByteArray& profileArgument = {})
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        std::vector<const char*> argv = {"/usr/lib/libreoffice/program/soffice.bin", "--headless",
                                         "--norestore"};
        if (!profileArgument.isEmpty())
            argv.push_back(profileArgument.constData());
        if (initOnly)
            argv.push_back("--terminate_after_init");
        argv.push_back(nullptr);
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    return pid;
}

// Runs the office once until its start-up ends normally (a fresh profile's first runs end
// by themselves), so that the next start stays up.
void prepareProfile(const QByteArray& profileArgument = {})
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int status = 0;
        ::waitpid(startOffice(true, profileArgument), &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return;
    }
}

class EngineProcessTest : public EngineFixture
{
};

TEST_F(EngineProcessTest, RunsPrivatelyWithItsOwnProfileAndPipe)
{
    auto app = engine().createApplication();
    const qint64 pid = engine().enginePid();
    const QString cmd = commandLine(pid);
    EXPECT_TRUE(cmd.contains(QStringLiteral("soffice.bin"))) << qPrintable(cmd);
    for (const char* option : {"--norestore", "--nologo", "--nodefault", "--nolockcheck", "--nocrashreport"})
        EXPECT_TRUE(cmd.contains(QString::fromUtf8(option))) << option;
    EXPECT_TRUE(cmd.contains(engine().engineHeadless() ? QStringLiteral("--headless")
                                                       : QStringLiteral("--invisible")));
    EXPECT_EQ(engine().engineHeadless(),
              qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    // Its own process group, so that killing it takes its helpers too.
    EXPECT_EQ(::getpgid(static_cast<pid_t>(pid)), pid);

    // The profile lives in this user's cache folder (here the test's), private to the user, and
    // is seeded so that the office never runs its first-start work or shows a first-run dialog.
    const QRegularExpression profileOption(QStringLiteral("-env:UserInstallation=(\\S+)"));
    const auto match = profileOption.match(cmd);
    ASSERT_TRUE(match.hasMatch());
    const QString profile = QUrl(match.captured(1)).toLocalFile();
    EXPECT_TRUE(profile.startsWith(qEnvironmentVariable("XDG_CACHE_HOME"))) << qPrintable(profile);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(profile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    QFile profileSettings(profile + QStringLiteral("/user/registrymodifications.xcu"));
    ASSERT_TRUE(profileSettings.open(QIODevice::ReadOnly));
    const QByteArray xcu = profileSettings.readAll();
    EXPECT_TRUE(xcu.contains("<prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>7."))
        << xcu.left(400).constData();
    EXPECT_TRUE(xcu.contains("<prop oor:name=\"ShowTipOfTheDay\" oor:op=\"fuse\"><value>false</value>"));

    // The pipe's name cannot be guessed, and its socket is reachable by this user only.
    const QRegularExpression pipeOption(QStringLiteral("--accept=pipe,name=orvelle_([0-9a-f]+);urp;"));
    const auto pipe = pipeOption.match(cmd);
    ASSERT_TRUE(pipe.hasMatch()) << qPrintable(cmd);
    EXPECT_GE(pipe.captured(1).size(), 32);
    const QString socket =
        QStringLiteral("/tmp/OSL_PIPE_%1_orvelle_%2").arg(::geteuid()).arg(pipe.captured(1));
    ASSERT_EQ(::lstat(QFile::encodeName(socket).constData(), &st), 0) << qPrintable(socket);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
    app->quit();
}

TEST_F(EngineProcessTest, KillingTheEngineDuringAPrintFailsThatCallAndTheNextInstanceWorks)
{
    auto app = engine().createApplication();
    // The biggest workbook: about two thousand pages, several seconds of work.
    auto book = app->workbooksOpen(fixture(QStringLiteral("53105.xlsx")));
    const qint64 pid = engine().enginePid();
    const QString profileUrl = QRegularExpression(QStringLiteral("-env:UserInstallation=(\\S+)"))
                                   .match(commandLine(pid))
                                   .captured(1);
    const QString instancePipe = UserOffice::singleInstancePipeFor(profileUrl);
    EXPECT_TRUE(UserOffice::answers(instancePipe)) << qPrintable(instancePipe);
    // The engine keeps its own temporary files in the program's job folder.
    const QString engineTemp = engineTempFolder(pid);
    EXPECT_TRUE(QFileInfo(engineTemp).path().startsWith(QDir::tempPath() + QStringLiteral("/orvelle-jobs-")))
        << qPrintable(engineTemp);
    const QStringList temporaries = engineTemporaries(engineTemp);
    EXPECT_FALSE(temporaries.isEmpty());
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    const auto jobs = printers().jobs().size();
    const RunTimeError e = raised([&] { book->printOut(1, true); });
    killer.join();
    EXPECT_EQ(e.number(), 1004);
    EXPECT_TRUE(e.description().contains(QStringLiteral("stopped unexpectedly")))
        << qPrintable(e.description());
    EXPECT_EQ(printers().jobs().size(), jobs);
    // Nothing of the killed process is left in /tmp.
    EXPECT_FALSE(QFileInfo::exists(instancePipe));
    // The old instance is gone with its process.
    EXPECT_EQ(raised([&] { app->workbooksCount(); }).number(), 1004);
    EXPECT_NO_THROW(app->quit());

    auto next = engine().createApplication();
    EXPECT_NE(engine().enginePid(), pid);
    // What the killed engine left in its temporary folder went before the next one started.
    for (const QString& name : temporaries)
        EXPECT_FALSE(QFileInfo::exists(engineTemp + u'/' + name)) << qPrintable(name);
    EXPECT_EQ(engineTemporaries(QDir::tempPath()), QStringList());
    EXPECT_FALSE(processExists(pid) && commandLine(pid).contains(QStringLiteral("soffice")));
    const QString pdf = expectJobAt(QStringLiteral("after.pdf"));
    next->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")))->printOut(1, true);
    EXPECT_TRUE(Pdf::text(pdf).contains(QStringLiteral("Foo")));
    next->quit();
}

TEST_F(EngineProcessTest, ACallPastItsDeadlineKillsTheEngineAndFails)
{
    UnoEngineOptions options;
    options.printDeadline = std::chrono::milliseconds(50);
    UnoEngine slow(printers(), options);
    auto app = slow.createApplication();
    auto book = app->workbooksOpen(fixture(QStringLiteral("58896.xlsx")));
    const qint64 pid = slow.enginePid();
    const RunTimeError e = raised([&] { book->printOut(1, true); });
    EXPECT_EQ(e.number(), 1004);
    EXPECT_TRUE(e.description().contains(QStringLiteral("did not finish within the time allowed (0.05 s)")))
        << qPrintable(e.description());
    EXPECT_FALSE(processExists(pid) && commandLine(pid).contains(QStringLiteral("soffice")));
    // Started again on the next creation.
    auto next = slow.createApplication();
    EXPECT_GT(slow.enginePid(), 0);
    EXPECT_NE(slow.enginePid(), pid);
    EXPECT_EQ(next->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")))->worksheets().size(), 1u);
    next->quit();
}

// The diagnostic log is silent unless asked for; asked for, it says when an engine started and
// when and why one was killed or replaced, naming its process.
std::mutex g_logMutex;
QStringList g_logLines;

void keepEngineLog(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (qstrcmp(context.category, "orvelle.engine") != 0)
        return;
    std::lock_guard lock(g_logMutex);
    g_logLines.append(message);
}

TEST_F(EngineProcessTest, TheDiagnosticLogSaysWhenAndWhyTheEngineWasKilledOrReplaced)
{
    EXPECT_FALSE(engineLog().isInfoEnabled());
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.engine.info=true"));
    const QtMessageHandler previous = qInstallMessageHandler(keepEngineLog);
    const auto lines = [](const QString& pattern) {
        std::lock_guard lock(g_logMutex);
        return g_logLines.filter(QRegularExpression(pattern));
    };
    {
        UnoEngineOptions options;
        options.printDeadline = std::chrono::milliseconds(50);
        options.recycleAfterDocuments = 1;
        UnoEngine engine(printers(), options);
        auto app = engine.createApplication();
        const qint64 first = engine.enginePid();
        EXPECT_EQ(lines(QStringLiteral("^engine %1 started ").arg(first)).size(), 1);
        auto book = app->workbooksOpen(fixture(QStringLiteral("58896.xlsx")));
        raised([&] { book->printOut(1, true); });
        EXPECT_EQ(
            lines(QStringLiteral("^killing engine %1: a call outlasted its deadline$").arg(first)).size(), 1);
        app->quit();

        auto next = engine.createApplication();
        const qint64 second = engine.enginePid();
        EXPECT_EQ(lines(QStringLiteral("^engine %1 started ").arg(second)).size(), 1);
        next->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
        next->quit();
        engine.createApplication()->quit();
        EXPECT_EQ(lines(QStringLiteral("^stopping engine %1: it served its share of documents$").arg(second))
                      .size(),
                  1);
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QStringLiteral("orvelle.engine.info=false"));
    EXPECT_FALSE(
        lines(QStringLiteral("^stopping engine \\d+: the program shuts its engine down$")).isEmpty());
}

TEST_F(EngineProcessTest, TheProcessIsReplacedAfterSomeDocumentsOrPastItsMemoryBetweenInstances)
{
    struct Case
    {
        const char* name;
        int documents;
        qint64 residentKiB;
    };
    // Every office holds more than 1 KiB, so the second case is replaced for its memory alone.
    for (const Case& c : {Case{"after two documents", 2, 0}, Case{"past its memory", 1000, 1}}) {
        SCOPED_TRACE(c.name);
        UnoEngineOptions options;
        options.recycleAfterDocuments = c.documents;
        options.recycleAboveResidentKiB = c.residentKiB;
        UnoEngine recycled(printers(), options);
        auto app = recycled.createApplication();
        const qint64 pid = recycled.enginePid();
        app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
        app->workbooksOpen(fixture(QStringLiteral("test.xltx")));
        // Not while an instance still has workbooks open.
        auto busy = recycled.createApplication();
        EXPECT_EQ(recycled.enginePid(), pid);
        EXPECT_EQ(app->workbooksCount(), 2);
        app->quit();
        busy->quit();
        auto fresh = recycled.createApplication();
        EXPECT_NE(recycled.enginePid(), pid);
        EXPECT_FALSE(processExists(pid) && commandLine(pid).contains(QStringLiteral("soffice")));
        EXPECT_EQ(fresh->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")))->worksheets().size(), 1u);
        fresh->quit();
    }
}

TEST_F(EngineProcessTest, AProfileFolderWithSpacesHashAndAccentsWorks)
{
    UnoEngineOptions options;
    options.profileRoot = env().root() + QStringLiteral("/Ann's cache #1 100% é");
    UnoEngine odd(printers(), options);
    auto app = odd.createApplication();
    EXPECT_TRUE(
        commandLine(odd.enginePid()).contains(QStringLiteral("Ann's%20cache%20%231%20100%25%20%C3%A9")))
        << qPrintable(commandLine(odd.enginePid()));
    const QString pdf = expectJobAt(QStringLiteral("odd.pdf"));
    app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")))->printOut(1, true);
    EXPECT_TRUE(Pdf::text(pdf).contains(QStringLiteral("Foo")));
    app->quit();
}

TEST_F(EngineProcessTest, AnOfficeLeftRunningOnTheProfileIsEndedFirst)
{
    // An office from an earlier run still holds the profile the engine is about to use; a new
    // office would only hand its request over to it and end.
    UnoEngineOptions options;
    options.profileRoot = env().mkdir(QStringLiteral("strays"));
    const QString profile = options.profileRoot + QStringLiteral("/engine-1");
    const QByteArray argument =
        QByteArrayLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toEncoded();
    prepareProfile(argument);
    const pid_t stray = startOffice(false, argument);
    const QString strayPipe =
        UserOffice::singleInstancePipeFor(QString::fromUtf8(QUrl::fromLocalFile(profile).toEncoded()));
    for (int i = 0; i < 600 && !UserOffice::answers(strayPipe); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(UserOffice::answers(strayPipe));

    UnoEngine engine(printers(), options);
    auto app = engine.createApplication();
    EXPECT_TRUE(commandLine(engine.enginePid()).contains(QString::fromUtf8(argument)));
    int status = 0;
    EXPECT_EQ(::waitpid(stray, &status, 0), stray);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")))->worksheets().size(), 1u);
    app->quit();
}

TEST_F(EngineProcessTest, AMissingOfficeRaisesAtCreationWithTheReason)
{
    UnoEngineOptions options;
    options.officeProgramDir = env().mkdir(QStringLiteral("no office here"));
    UnoEngine missing(printers(), options);
    const RunTimeError e = raised([&] { missing.createApplication(); });
    EXPECT_EQ(e.number(), 1004);
    EXPECT_TRUE(e.description().contains(QStringLiteral("LibreOffice Calc is not installed")))
        << qPrintable(e.description());
    EXPECT_EQ(missing.enginePid(), 0);
}

TEST_F(EngineProcessTest, ShuttingDownEndsTheProcessAndRemovesItsPipe)
{
    auto engine = std::make_unique<UnoEngine>(printers());
    auto app = engine->createApplication();
    auto book = app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
    const qint64 pid = engine->enginePid();
    const auto pipe =
        QRegularExpression(QStringLiteral("name=(orvelle_[0-9a-f]+);")).match(commandLine(pid)).captured(1);
    ASSERT_FALSE(pipe.isEmpty());
    const QString jobFolder = QFileInfo(engineTempFolder(pid)).path();
    ASSERT_TRUE(QFileInfo(jobFolder).isDir()) << qPrintable(jobFolder);
    engine.reset();
    EXPECT_FALSE(processExists(pid));
    EXPECT_FALSE(QFileInfo::exists(jobFolder)); // with the engine's own temporary files
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::geteuid()).arg(pipe)));
    // Objects that outlive their engine fail instead of crashing.
    EXPECT_EQ(raised([&] { book->worksheets(); }).number(), ErrorNumber::RemoteServerUnavailable);
    EXPECT_NO_THROW(app->quit());
}

// The user's own office: started here as the user would, with the default profile of the test's
// private configuration folder.
class UserOfficeTest : public EngineFixture
{
  protected:
    void TearDown() override
    {
        if (m_pid > 0) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        QFile::remove(UserOffice::singleInstancePipe());
    }

    // Starts soffice.bin --headless with the default profile, as a user would; waits until its
    // pipe answers.
    bool startUserOffice()
    {
        env();
        prepareProfile();
        m_pid = startOffice(false);
        for (int i = 0; i < 600; ++i) {
            if (UserOffice::isRunning())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    pid_t m_pid = -1;
};

TEST_F(UserOfficeTest, NoRunningOfficeRaises)
{
    EXPECT_EQ(raised([&] { engine().getActiveApplication(); }).number(), ErrorNumber::CannotCreateObject);
}

TEST_F(UserOfficeTest, AStalePipeLeftByACrashRaises)
{
    const QByteArray path = QFile::encodeName(UserOffice::singleInstancePipe());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()) + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd); // bound but never listening: what a killed office leaves behind
    EXPECT_EQ(raised([&] { engine().getActiveApplication(); }).number(), ErrorNumber::CannotCreateObject);
}

TEST_F(UserOfficeTest, ARunningOfficeIsFoundReadAndLeftAlone)
{
    ASSERT_TRUE(startUserOffice()) << "the user's office did not start";
    auto own = engine().createApplication();
    EXPECT_NE(engine().enginePid(), m_pid); // never the user's office

    auto theirs = engine().getActiveApplication();
    EXPECT_EQ(theirs->defaultProperty(), QStringLiteral("Microsoft Excel"));
    EXPECT_EQ(raised([&] { theirs->quit(); }).number(), 1004);
    EXPECT_EQ(raised([&] { theirs->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx"))); }).number(),
              1004);
    theirs.reset();
    // Asked twice: it is still there, and still answers.
    EXPECT_EQ(engine().getActiveApplication()->defaultProperty(), QStringLiteral("Microsoft Excel"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::waitpid(m_pid, nullptr, WNOHANG), 0);
    EXPECT_TRUE(UserOffice::isRunning());

    // Our engine keeps working beside it.
    EXPECT_EQ(own->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")))->worksheets().size(), 1u);
    own->quit();
}

} // namespace
