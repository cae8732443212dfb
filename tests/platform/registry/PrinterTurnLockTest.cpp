// SPDX-License-Identifier: GPL-3.0-or-later

// The printer's turn as the system holds it, between real processes of this user: another
// process takes the lock with the system's flock tool or is a fork of the test.

#include "platform/registry/PrinterTurnLock.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class PrinterTurnLockTest : public ::testing::Test
{
  protected:
    void SetUp() override { QDir().mkpath(QFileInfo(m_file).absolutePath()); }

    // Whether another process could take the turn right now (flock's exit code 1 means busy).
    bool freeForOthers() const
    {
        QProcess p;
        p.start(QStringLiteral("flock"), {QStringLiteral("-n"), m_file, QStringLiteral("true")});
        p.waitForFinished();
        return p.exitCode() == 0;
    }

    TestEnvironment m_env;
    QString m_file = PrinterTurnLock::defaultFilePath();
};

TEST_F(PrinterTurnLockTest, TakesNestInOneProcessAndOnlyTheLastGiveFreesTheTurn)
{
    PrinterTurnLock program(m_file, 0ms);
    PrinterTurnLock printer(m_file, 0ms); // another instance on the same file, as the printer's
    ASSERT_TRUE(freeForOthers());
    ASSERT_TRUE(program.take());
    EXPECT_FALSE(freeForOthers());
    ASSERT_TRUE(printer.take());
    printer.give();
    EXPECT_FALSE(freeForOthers());
    program.give();
    EXPECT_TRUE(freeForOthers());
}

TEST_F(PrinterTurnLockTest, AWaitEndsAtItsBoundAndTheTurnComesWhenItsHolderDies)
{
    QProcess holder;
    holder.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\" && flock 9 && exec sleep 60"), m_file});
    ASSERT_TRUE(holder.waitForStarted());
    for (int i = 0; i < 500 && freeForOthers(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(freeForOthers());

    PrinterTurnLock turn(m_file, 300ms);
    EXPECT_FALSE(turn.take());
    holder.kill(); // nothing of the holder gives the turn back: the system does
    holder.waitForFinished();
    EXPECT_TRUE(turn.take());
    turn.give();
}

// The spreadsheet engine is a child process of the program, started with fork and exec. A
// program that dies in its turn while its engine lives on must not leave the turn taken.
TEST_F(PrinterTurnLockTest, AHolderThatDiesLeavesNoTurnToItsChildProcesses)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        PrinterTurnLock turn(m_file, 1s);
        if (!turn.take())
            _exit(1);
        const pid_t engine = fork();
        if (engine == 0) {
            execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        (void)!write(pipeEnds[1], &engine, sizeof engine);
        _exit(0); // dies holding the turn
    }
    pid_t engine = 0;
    ASSERT_EQ(read(pipeEnds[0], &engine, sizeof engine), ssize_t(sizeof engine));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    int status = -1;
    waitpid(program, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Until the engine's exec the lock is still shared with it, for a moment.
    bool free = false;
    for (int i = 0; i < 100 && !free; ++i) {
        free = freeForOthers();
        if (!free)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(free);
    kill(engine, SIGKILL);
}

// A holder that gives the turn back and takes it again at once for its next job must still let
// a process that waits in: two exporting runs take turns instead of one starving the other.
// The waiter queues as every taker does: it holds the queue's lock while it tries the turn's
// now and then.
TEST_F(PrinterTurnLockTest, AWaitingProcessGetsInBetweenTheHoldersJobs)
{
    PrinterTurnLock turn(m_file, 10s);
    ASSERT_TRUE(turn.take());
    QProcess waiter;
    waiter.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("exec 8>>\"$0.queue\" && flock 8 && exec 9>>\"$0\" && "
                                                       "until flock -n 9; do sleep 0.01; done && echo got"),
                                        m_file});
    ASSERT_TRUE(waiter.waitForStarted());
    // Busy with job after job, each a few milliseconds, for up to eight seconds.
    for (int job = 0; job < 800 && waiter.state() != QProcess::NotRunning; ++job) {
        std::this_thread::sleep_for(5ms);
        turn.give();
        ASSERT_TRUE(turn.take());
        waiter.waitForFinished(0);
    }
    turn.give();
    const bool finished = waiter.state() == QProcess::NotRunning;
    if (!finished) {
        waiter.kill();
        waiter.waitForFinished();
    }
    EXPECT_TRUE(finished) << "the waiting process never had its turn";
    EXPECT_EQ(waiter.readAllStandardOutput(), QByteArray("got\n"));
}

} // namespace
