// SPDX-License-Identifier: GPL-3.0-or-later

#include "printer/PrinterList.h"
#include "platform/RunTimeError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Turns each printer into one "device on port" string, keeping the list's order, so a whole list
// can be compared with a single EXPECT_EQ; an empty list gives an empty result.
QStringList names(const QList<PrinterInfo>& printers)
{
    QStringList out;
    for (const PrinterInfo& p : printers)
        out.append(p.deviceName + QStringLiteral(" on ") + p.port);
    return out;
}

// The expected path is built from XDG_CONFIG_HOME as the test environment leaves it, and a fresh
// environment has no list file yet, so printers() must give an empty list rather than fail.
TEST(PrinterList, LivesInTheUsersConfigFolderAndStartsEmpty)
{
    TestEnvironment env;
    PrinterList list;
    EXPECT_EQ(list.filePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/printers/printers.list"));
    EXPECT_TRUE(list.printers().isEmpty());
}

// Each add appends and is written to the file. The order is checked through a fresh PrinterList
// reading the file and through the same object after removals, so the order must survive the round
// trip.
TEST(PrinterList, KeepsTheOrderOfInstallation)
{
    TestEnvironment env;
    PrinterList list;
    EXPECT_TRUE(list.add({QStringLiteral("Office Printer"), QStringLiteral("LPT1:")}));
    EXPECT_TRUE(list.add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")}));
    // A copy on the same port is a separate entry: duplicates are judged by device name only,
    // never by port.
    EXPECT_TRUE(list.add({QStringLiteral("Kestrane PDF Writer (Copy 2)"), QStringLiteral("CPW2:")}));
    // The same device name twice is refused; another spelling is another printer.
    EXPECT_FALSE(list.add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("LPT2:")}));
    EXPECT_TRUE(list.add({QStringLiteral("kestrane pdf writer"), QStringLiteral("FILE:")}));

    const QStringList all = {
        QStringLiteral("Office Printer on LPT1:"),
        QStringLiteral("Kestrane PDF Writer on CPW2:"),
        QStringLiteral("Kestrane PDF Writer (Copy 2) on CPW2:"),
        QStringLiteral("kestrane pdf writer on FILE:"),
    };
    // A new object reads what add wrote, so this proves the four entries reached the file in
    // installation order.
    EXPECT_EQ(names(PrinterList().printers()), all); // read back from the file

    // The first remove reports true and the second false, because the name is gone; matching is
    // exact, so the copy and the lower-case spelling are untouched.
    EXPECT_TRUE(list.remove(QStringLiteral("Kestrane PDF Writer")));
    EXPECT_FALSE(list.remove(QStringLiteral("Kestrane PDF Writer")));
    EXPECT_EQ(names(list.printers()),
              (QStringList{all[0], all[2], all[3]})); // the copy and the other spelling stay

    // Installed again, it goes to the end.
    EXPECT_TRUE(list.add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")}));
    EXPECT_EQ(names(list.printers()).last(), all[1]);

    // Hidden files are listed too, so any temporary or backup file left beside printers.list by a
    // write would fail this check.
    const QStringList left = QDir(QFileInfo(list.filePath()).path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("printers.list")});
}

// Each entry breaks the file's format: an empty field, a tab or newline (the list file separates
// device and port with a tab and entries with newlines), a leading space, or a leading '#', which
// starts a comment line in that file.
TEST(PrinterList, RefusesNamesTheListCannotHold)
{
    TestEnvironment env;
    PrinterList list;
    const PrinterInfo bad[] = {
        {QString(), QStringLiteral("CPW2:")},
        {QStringLiteral("Tab\there"), QStringLiteral("CPW2:")},
        {QStringLiteral("Two\nlines"), QStringLiteral("CPW2:")},
        {QStringLiteral(" padded"), QStringLiteral("CPW2:")},
        {QStringLiteral("#comment"), QStringLiteral("CPW2:")},
        {QStringLiteral("Printer"), QString()},
        {QStringLiteral("Printer"), QStringLiteral("CP\tW2:")},
    };
    // Refusal must be a thrown InvalidProcedureCall; a plain false return falls through to
    // ADD_FAILURE.
    for (const PrinterInfo& p : bad) {
        try {
            list.add(p);
            ADD_FAILURE() << "accepted " << qPrintable(p.deviceName) << " / " << qPrintable(p.port);
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::InvalidProcedureCall);
        }
    }
    // None of the refused entries may have reached the file, even in part.
    EXPECT_TRUE(list.printers().isEmpty());
}

// A folder at the file's path makes the list unreadable; reading must throw PathFileAccessError
// and name the path so the user can find it.
TEST(PrinterList, AListItCannotReadRaisesAPathError)
{
    TestEnvironment env;
    PrinterList list;
    QDir().mkpath(list.filePath()); // a folder where the file should be
    try {
        list.printers();
        FAIL() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::PathFileAccessError);
        EXPECT_TRUE(e.description().contains(list.filePath())) << qPrintable(e.description());
    }
    // Adding also reads the list first, so it throws too, and the folder must still be there
    // afterwards rather than replaced by a file.
    EXPECT_THROW(list.add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")}), RunTimeError);
    EXPECT_TRUE(QFileInfo(list.filePath()).isDir());
}

// The tool the run script calls, run as a user would.
class PrinterTool : public ::testing::Test
{
  protected:
    // Starts the installed tool, whose path is fixed at build time by ORVELLE_APP_DIR, waits up to
    // 30 seconds, checks it exited normally with the expected code, and returns stdout followed by
    // stderr so a message on either stream can be matched.
    QString run(const QStringList& args, int expectedExit = 0)
    {
        QProcess p;
        p.setProgram(QStringLiteral(ORVELLE_APP_DIR "/kestrane-printer"));
        p.setArguments(args);
        p.start();
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), expectedExit) << qPrintable(args.join(u' '));
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }
    // A member, so every PrinterTool test gets its own environment, which the tool sees because
    // QProcess passes the test's environment to the child by default.
    TestEnvironment env;
};

// A printer added in-process before the tool runs must survive install and uninstall, showing the
// tool edits the shared list instead of rewriting it from scratch.
TEST_F(PrinterTool, InstallsListsAndUninstallsThePdfWriter)
{
    PrinterList list;
    list.add({QStringLiteral("Office Printer"), QStringLiteral("LPT1:")});

    EXPECT_TRUE(
        run({QStringLiteral("install")}).contains(QStringLiteral("Kestrane PDF Writer installed on CPW2:")));
    // A second install is reported with exit code 0 and adds no second entry.
    EXPECT_TRUE(run({QStringLiteral("install")}).contains(QStringLiteral("already installed")));
    EXPECT_EQ(names(list.printers()), (QStringList{QStringLiteral("Office Printer on LPT1:"),
                                                   QStringLiteral("Kestrane PDF Writer on CPW2:")}));
    // list prints exactly one "device on port" line per printer, in file order, and nothing else.
    EXPECT_EQ(run({QStringLiteral("list")}),
              QStringLiteral("Office Printer on LPT1:\nKestrane PDF Writer on CPW2:\n"));

    EXPECT_TRUE(run({QStringLiteral("uninstall")}).contains(QStringLiteral("removed")));
    EXPECT_EQ(names(list.printers()), QStringList{QStringLiteral("Office Printer on LPT1:")});
    // Uninstalling a printer that is absent is not an error: the exit code stays 0.
    EXPECT_TRUE(run({QStringLiteral("uninstall")}).contains(QStringLiteral("was not installed")));
}

// Exit code 2 marks a usage error, for no arguments as for an unknown command, and neither may
// create the list file.
TEST_F(PrinterTool, UnknownCommandsShowTheUsage)
{
    EXPECT_TRUE(run({}, 2).contains(QStringLiteral("usage:")));
    EXPECT_TRUE(run({QStringLiteral("remove")}, 2).contains(QStringLiteral("usage:")));
    EXPECT_FALSE(QFile::exists(PrinterList().filePath()));
}

// A folder at the list's path makes the write fail; the tool exits 1 and puts its own name before
// the runtime's error text.
TEST_F(PrinterTool, ReportsAListItCannotWrite)
{
    QDir().mkpath(PrinterList().filePath());
    const QString out = run({QStringLiteral("install")}, 1);
    EXPECT_TRUE(out.startsWith(QStringLiteral("kestrane-printer: Path/File access error")))
        << qPrintable(out);
}

} // namespace

namespace {

// What a package installs for every user: a list in the system's configuration folder.
QString installForEveryone(const TestEnvironment& env, const QByteArray& lines)
{
    // Points XDG_CONFIG_DIRS at a folder inside the test root and writes the system list there,
    // returning the file's path so a test can compare it and check it stays byte for byte the
    // same.
    const QString dirs = env.root() + QStringLiteral("/etc-xdg");
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dirs));
    return env.writeFile(QStringLiteral("etc-xdg/printers/printers.list"), lines);
}

TEST(PrinterList, AddsTheUsersPrintersToThoseInstalledForEveryone)
{
    TestEnvironment env;
    const QString system = installForEveryone(env, "# for everyone\nKestrane PDF Writer\tCPW2:\n");
    PrinterList list;
    // systemFileInstalling names the system file that provides a device, which is how a system
    // printer is told apart from the user's own.
    EXPECT_EQ(list.systemFileInstalling(QStringLiteral("Kestrane PDF Writer")), system);
    EXPECT_EQ(names(list.printers()), QStringList{QStringLiteral("Kestrane PDF Writer on CPW2:")});

    // The user's own list adds to it, and cannot install the same device name twice.
    EXPECT_TRUE(list.add({QStringLiteral("Office Printer"), QStringLiteral("LPT1:")}));
    // The duplicate check spans both files: a name the system file provides is refused for the
    // user's list too.
    EXPECT_FALSE(list.add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("LPT2:")}));
    // A fresh read lists the system's printers first, then the user's.
    EXPECT_EQ(names(PrinterList().printers()), (QStringList{QStringLiteral("Kestrane PDF Writer on CPW2:"),
                                                            QStringLiteral("Office Printer on LPT1:")}));

    // Removing changes only the user's list: the system's printer stays, its file untouched.
    EXPECT_FALSE(list.remove(QStringLiteral("Kestrane PDF Writer")));
    EXPECT_TRUE(list.remove(QStringLiteral("Office Printer")));
    EXPECT_EQ(names(list.printers()), QStringList{QStringLiteral("Kestrane PDF Writer on CPW2:")});
    // The system file, comment line included, must be exactly as written; removal touches only the
    // user's file.
    QFile file(system);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("# for everyone\nKestrane PDF Writer\tCPW2:\n"));
}

// A printer provided for every user is listed but never changed: install and uninstall both say
// so, exit with 0, and neither creates the user's list file.
TEST_F(PrinterTool, LeavesThePrinterInstalledForEveryoneInPlace)
{
    installForEveryone(env, "Kestrane PDF Writer\tCPW2:\n");
    EXPECT_EQ(run({QStringLiteral("list")}), QStringLiteral("Kestrane PDF Writer on CPW2:\n"));
    EXPECT_TRUE(
        run({QStringLiteral("install")}).contains(QStringLiteral("already installed for every user")));
    EXPECT_TRUE(
        run({QStringLiteral("uninstall")}).contains(QStringLiteral("stays installed for every user")));
    EXPECT_FALSE(QFile::exists(PrinterList().filePath()));
    EXPECT_EQ(run({QStringLiteral("list")}), QStringLiteral("Kestrane PDF Writer on CPW2:\n"));
}

} // namespace
