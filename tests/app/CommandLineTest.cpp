// SPDX-License-Identifier: GPL-3.0-or-later

// orvelle --export as a script meets it: the real executable, engine, PDF printer, registry
// file and workbooks, in a private folder and without a display. Each row names the options,
// the PDFs that must appear (and no others) and the exit status.

#include "PdfPrinter.h"
#include "support/QtPrinting.h"
#include "support/RealFiles.h"
#include "support/TestEnvironment.h"
#include "support/TestFileSystems.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the built orvelle executable as a child process and checks, table by table, how its export
// command line behaves. The CommandLine fixture gives each test a private root holding copies of
// sample workbooks and a remembered settings file. run launches the program there without a
// display, optionally as an unprivileged user and with standard input, and collects exit status
// and both output streams into an Outcome. pdfs lists every PDF under the root and the home
// Desktop so that each test can demand an exact set. Table rows share one fixture, so each row
// first deletes the PDFs that earlier rows left behind.
const QString kFixtures = QStringLiteral(ORVELLE_FIXTURES_DIR);
// The path is fixed at build time by ORVELLE_APP_DIR, so the tests always run the binary that was
// just built and not one found on PATH.
const QString kProgram = QStringLiteral(ORVELLE_APP_DIR "/orvelle");

// Remembered window choices that differ from the first start's: each sheet, beside the
// workbook, another folder. The command line must neither use nor change them.
const QByteArray kRememberedSettings =
    "[Orvelle]\nOption2=True\nOption9=True\nLocation=C:\\\\elsewhere\\\\\n";

// The result of one run. run stores -1 in exitCode whenever the process did not end normally, so a
// crash or a kill never looks like a real exit status.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

class CommandLine : public ::testing::Test
{
  protected:
    // Runs before every test. The PDF printer is installed first, before any file exists for the
    // program to print.
    void SetUp() override
    {
        installPdfPrinter();
        QFile::copy(kFixtures + u"/Book1.xlsx"_s, env.mkdir(u"in"_s) + u"/Book1.xlsx"_s);
        // Relies on in/ having been made by the previous line, which is why the first copy goes
        // through env.mkdir and this one only appends to env.root().
        QFile::copy(kFixtures + u"/SimpleWithPrintArea.xls"_s, env.root() + u"/in/SimpleWithPrintArea.xls"_s);
        // env.mkdir returns the folder it made, so its result serves directly as the copy's
        // destination; in/sub gives folder searches a level to descend into.
        QFile::copy(kFixtures + u"/any_sheets.xlsx"_s, env.mkdir(u"in/sub"_s) + u"/any_sheets.xlsx"_s);
        // What the folder search leaves out: another extension, and an office lock file.
        env.writeFile(u"in/notes.txt"_s, "not a workbook");
        // A real workbook under a "~$" lock-file name: the folder search must skip it by its name.
        // Searching in/ must therefore yield Book1, SimpleWithPrintArea and any_sheets, three
        // PDFs, and not a fourth.
        QFile::copy(kFixtures + u"/Book1.xlsx"_s, env.root() + u"/in/~$Book1.xlsx"_s);
        // The protected workbook lives in bad/ rather than in/, so a search of in/ meets only
        // workbooks that open without a password.
        QFile::copy(kFixtures + u"/password.xls"_s, env.mkdir(u"bad"_s) + u"/password.xls"_s);
        env.mkdir(u"out"_s);
        env.mkdir(u"ro"_s);
        // The first-start defaults send PDFs to the Desktop under HOME, as in the row that expects
        // "~/Desktop/Book1.pdf"; the folder must exist beforehand.
        QDir().mkpath(qEnvironmentVariable("HOME") + u"/Desktop"_s);
        // The file the program reads its remembered choices from. Writing it before any run means
        // each test begins with choices that differ from a first start.
        settingsFile = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Kestrane/Orvelle.ini"_s;
        QDir().mkpath(QFileInfo(settingsFile).path());
        QFile settings(settingsFile);
        // Inside SetUp, a failed ASSERT returns at once, so no test body runs without the settings
        // file in place.
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(kRememberedSettings);
    }

    // Runs orvelle with {root} and {desktop} in the arguments replaced, from the private root,
    // with no display; asUser runs it without root's rights.
    Outcome run(const QStringList& arguments, bool withoutPrivileges = false, const QByteArray& input = {})
    {
        QStringList args;
        // Each argument is taken by value, so replace edits a copy and leaves the caller's list,
        // such as a table row, unchanged.
        for (QString a : arguments)
            args.append(a.replace(u"{root}"_s, env.root()));
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY and WAYLAND_DISPLAY the export has to work headless, the way it does
        // when a script calls it.
        e.remove(u"DISPLAY"_s);
        e.remove(u"WAYLAND_DISPLAY"_s);
        p.setProcessEnvironment(e);
        // Relative arguments such as "in/Book1.xlsx" resolve against the private root because it
        // is the working directory.
        p.setWorkingDirectory(env.root());
        // Only a root process needs setpriv to shed its rights; a test already running as an
        // ordinary user starts the program directly.
        if (withoutPrivileges && ::geteuid() == 0) {
            args.prepend(kProgram);
            // setpriv switches to user and group 65534 and clears the supplementary groups, then
            // runs the program with its arguments after its own options.
            args = QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s} + args;
            p.start(u"setpriv"_s, args);
        } else {
            p.start(kProgram, args);
        }
        // Closing the write channel straight after the input gives the program end of file, so one
        // that reads standard input never waits, even when input is empty.
        p.write(input);
        p.closeWriteChannel();
        // 300000 ms is five minutes. EXPECT rather than ASSERT lets a timeout still return an
        // Outcome that the caller can check.
        EXPECT_TRUE(p.waitForFinished(300000));
        return Outcome{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                       QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
    }

    // Every PDF below the private root and the desktop, relative to the root.
    QStringList pdfs() const
    {
        QStringList out;
        const QString home = qEnvironmentVariable("HOME");
        // Searches two bases: the private root for outputs of --to and --beside, and HOME for the
        // Desktop default.
        for (const QString& base : {env.root(), home}) {
            QDirIterator it(base, {u"*.pdf"_s}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // Paths under HOME get a "~/" prefix, so a Desktop PDF reads "~/Desktop/Book1.pdf"
                // no matter where HOME actually lies.
                out.append(base == home ? u"~/"_s + QDir(home).relativeFilePath(path)
                                        : QDir(env.root()).relativeFilePath(path));
            }
        }
        // Sorted, so a result can be compared with the expected lists, which the tables write in
        // sorted order, for example Sheet1, Sheet2, Visible.
        out.sort();
        return out;
    }

    // Compares the file byte for byte with kRememberedSettings, so any rewrite fails, even one
    // that keeps the same values in another layout.
    void expectSettingsUntouched() const
    {
        QFile settings(settingsFile);
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_EQ(settings.readAll(), kRememberedSettings);
    }

    // Owns the private root that every path in these tests lies under.
    TestEnvironment env;
    QString settingsFile;
};

// One row of the export table. workbooks counts "[n/m] Processing:" lines and errors counts
// "orvelle: error:" lines on standard error.
struct ExportCase
{
    const char* name;
    QStringList arguments;
    QStringList pdfs;
    int exitCode;
    int workbooks; // progress lines
    int errors;    // report lines
};

TEST_F(CommandLine, ExportsAsTheOptionsSay)
{
    // Worked example: "each sheet named by position" turns two-sheet Book1 into Book1_1 and
    // Book1_2. Under --naming sheet, any_sheets gives only Visible.pdf because its hidden sheets
    // make nothing.
    const QList<ExportCase> cases = {
        {"first-start defaults: all sheets, file name, desktop",
         {u"--export"_s, u"in/Book1.xlsx"_s},
         {u"~/Desktop/Book1.pdf"_s},
         0,
         1,
         0},
        {"to a folder, given as an absolute path",
         {u"--export"_s, u"--to"_s, u"{root}/out"_s, u"in/Book1.xlsx"_s},
         {u"out/Book1.pdf"_s},
         0,
         1,
         0},
        {"each sheet named by position",
         {u"--export"_s, u"--mode"_s, u"each"_s, u"--to"_s, u"out"_s, u"in/Book1.xlsx"_s},
         {u"out/Book1_1.pdf"_s, u"out/Book1_2.pdf"_s},
         0,
         1,
         0},
        {"each sheet named by sheet; hidden sheets make none",
         {u"--export"_s, u"--mode"_s, u"each"_s, u"--naming"_s, u"sheet"_s, u"--to"_s, u"out"_s,
          u"in/Book1.xlsx"_s, u"in/sub/any_sheets.xlsx"_s},
         {u"out/Sheet1.pdf"_s, u"out/Sheet2.pdf"_s, u"out/Visible.pdf"_s},
         0,
         2,
         0},
        {"active sheet, both names, beside the workbooks",
         {u"--export"_s, u"--mode"_s, u"active"_s, u"--naming"_s, u"both"_s, u"--beside"_s,
          u"in/Book1.xlsx"_s, u"in/sub/any_sheets.xlsx"_s},
         {u"in/Book1 - Sheet1.pdf"_s, u"in/sub/any_sheets - Visible.pdf"_s},
         0,
         2,
         0},
        {"a folder is searched with its sub-folders for xls*",
         {u"--export"_s, u"--to"_s, u"out"_s, u"in"_s},
         {u"out/Book1.pdf"_s, u"out/SimpleWithPrintArea.pdf"_s, u"out/any_sheets.pdf"_s},
         0,
         3,
         0},
        {"--ext picks the extension of a folder search",
         {u"--export"_s, u"--ext"_s, u"xlsx"_s, u"--to"_s, u"out"_s, u"in"_s},
         {u"out/Book1.pdf"_s, u"out/any_sheets.pdf"_s},
         0,
         2,
         0},
        {"links back up a searched tree end the search; a link across is searched under its name",
         {u"--export"_s, u"--to"_s, u"out"_s, u"loops"_s},
         {u"out/Book1.pdf"_s, u"out/any_sheets.pdf"_s},
         0,
         2,
         0},
        {"a workbook that cannot be opened fails the run, the others are made",
         {u"--export"_s, u"--to"_s, u"out"_s, u"bad/password.xls"_s, u"in/Book1.xlsx"_s},
         {u"out/Book1.pdf"_s},
         1,
         2,
         1},
        {"--verbose says where in the program an error arose",
         {u"--export"_s, u"--verbose"_s, u"--to"_s, u"out"_s, u"bad/password.xls"_s, u"in/Book1.xlsx"_s},
         {u"out/Book1.pdf"_s},
         1,
         2,
         1},
        {"--ext that matches nothing finds nothing, which fails the run",
         {u"--export"_s, u"--ext"_s, u"pdf"_s, u"--to"_s, u"out"_s, u"in"_s},
         {},
         1,
         0,
         0},
    };
    // A tree with links back to itself, its parent and the root, and one to a folder elsewhere.
    QFile::copy(kFixtures + u"/Book1.xlsx"_s, env.mkdir(u"loops/deep"_s) + u"/../Book1.xlsx"_s);
    // loops/up points to the root, loops/deep/abs points back to itself, loops/deep/z points to
    // "/", and loops/across points to in/sub. Only the last is searched, so the "loops" row
    // expects Book1 from loops/ plus any_sheets reached through across. The links are made once,
    // before all rows; only the "loops" row searches them.
    for (const auto& [link, target] :
         {std::pair{u"loops/up"_s, u".."_s}, std::pair{u"loops/deep/abs"_s, env.root() + u"/loops/deep"_s},
          std::pair{u"loops/deep/z"_s, u"/"_s}, std::pair{u"loops/across"_s, u"../in/sub"_s}})
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(env.root() + u'/' + link).constData()),
                  0)
            << link.toStdString();
    // Every row runs against the same tree, so PDFs left by earlier rows are removed first.
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A "~/" entry maps back to HOME through mid(1), which keeps the slash:
        // "~/Desktop/Book1.pdf" becomes HOME + "/Desktop/Book1.pdf".
        for (const QString& pdf : pdfs())
            QFile::remove(pdf.startsWith(u"~/"_s) ? qEnvironmentVariable("HOME") + pdf.mid(1)
                                                  : env.root() + u'/' + pdf);
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(pdfs(), c.pdfs) << r.err.toStdString();
        // Anchored on every line and requiring "/" after "Processing: ", so each counted progress
        // line must carry an absolute path.
        EXPECT_EQ(r.err.count(QRegularExpression(u"^orvelle: \\[\\d+/\\d+\\] Processing: /"_s,
                                                 QRegularExpression::MultilineOption)),
                  c.workbooks);
        // Keeps only the report lines. Progress and "skipped" lines have other prefixes and do not
        // count.
        const QStringList errors = r.err.split(u'\n').filter(QRegularExpression(u"^orvelle: error: "_s));
        EXPECT_EQ(errors.size(), c.errors) << r.err.toStdString();
        const bool verbose = c.arguments.contains(u"--verbose"_s);
        // In this table every error comes from bad/password.xls, so each one must start with that
        // workbook's absolute path.
        for (const QString& e : errors) {
            EXPECT_TRUE(e.startsWith(u"orvelle: error: "_s + env.root() + u"/bad/password.xls: "_s))
                << e.toStdString();
            // The trailing location appears exactly when the row passes --verbose, and never
            // otherwise.
            EXPECT_EQ(e.endsWith(u"(in Quennet2021/08/31.Form1.PushButton2_Click at line 124)"_s), verbose)
                << e.toStdString();
            // The remembered settings hold a drive-letter folder; an error containing "C:\" would
            // show that remembered text reaching the report.
            EXPECT_FALSE(e.contains(u"C:\\"_s)) << e.toStdString();
        }
        // Zero progress lines means the search found nothing, which must also be said in words.
        if (c.workbooks == 0) {
            EXPECT_TRUE(r.err.contains(u"orvelle: no workbooks found"_s)) << r.err.toStdString();
        }
        // Checked after every row, so any single option set that rewrote the remembered choices
        // would be caught.
        expectSettingsUntouched();
    }
}

// Protected workbooks open with the passwords of a password file, or of standard input, tried
// in turn, with one engine or several; when none fits, one error names the workbook. The
// passwords reach nothing that the program or its engines write: not the output, the settings,
// an engine's profile or any temporary file.
TEST_F(CommandLine, PasswordsFromAFileOpenProtectedWorkbooksAndAreWrittenNowhere)
{
    // password.xls opens with "password", a word that the engine's own files hold anyway: the
    // guesses tried before it are what is looked for afterwards.
    const QStringList guesses = {u"Zq7-first-guess-Ünïcode"_s, u"Zq7-stdin-guess"_s, u"Zq7-only-guess"_s};
    // Holds the password file, which each row rewrites before its run.
    env.mkdir(u"secrets"_s);
    // A second protected workbook under another name, inside in/, so that a password has to open
    // two files.
    QFile::copy(kFixtures + u"/password.xls"_s, env.root() + u"/in/Locked.xls"_s);
    // fileContent is written even for the standard-input row, where it is empty; input goes to the
    // program's standard input.
    const struct
    {
        const char* name;
        QStringList arguments;
        QByteArray input;
        QByteArray fileContent; // written to secrets/passwords.txt first
        int exitCode;
        QStringList pdfs;
        const char* error; // the one error's text after the workbook's path, or nullptr
    } cases[] = {
        {"a password file, one engine",
         {u"--export"_s, u"--jobs"_s, u"1"_s, u"--to"_s, u"out"_s, u"--password-file"_s,
          u"secrets/passwords.txt"_s, u"bad/password.xls"_s, u"in/Book1.xlsx"_s, u"in/Locked.xls"_s},
         {},
         (guesses[0] + u"\npassword\n"_s).toUtf8(),
         0,
         {u"out/Book1.pdf"_s, u"out/Locked.pdf"_s, u"out/password.pdf"_s},
         nullptr},
        {"standard input, lines ending CR LF, two engines",
         {u"--export"_s, u"--jobs"_s, u"2"_s, u"--to"_s, u"out"_s, u"--password-file"_s, u"-"_s,
          u"bad/password.xls"_s, u"in/Book1.xlsx"_s, u"in/Locked.xls"_s},
         (guesses[1] + u"\r\npassword\r\n"_s).toUtf8(),
         {},
         0,
         {u"out/Book1.pdf"_s, u"out/Locked.pdf"_s, u"out/password.pdf"_s},
         nullptr},
        {"no password fits",
         {u"--export"_s, u"--jobs"_s, u"2"_s, u"--to"_s, u"out"_s, u"--password-file"_s,
          u"secrets/passwords.txt"_s, u"bad/password.xls"_s, u"in/Book1.xlsx"_s},
         {},
         guesses[2].toUtf8(),
         1,
         {u"out/Book1.pdf"_s},
         "The file 'password.xls' is password-protected. The password given does not open it."},
    };
    // Row one fails with its first guess and opens with "password". Row two needs CR LF lines
    // handled, or "password" followed by CR would not open the file. Row three has only a wrong
    // guess, so password.xls fails while Book1 is still exported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& pdf : pdfs())
            QFile::remove(env.root() + u'/' + pdf);
        // Rewritten for each row, so the third row's single wrong guess replaces the first row's
        // two lines.
        env.writeFile(u"secrets/passwords.txt"_s, c.fileContent);
        const Outcome r = run(c.arguments, false, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(pdfs(), c.pdfs) << r.err.toStdString();
        const QStringList errors = r.err.split(u'\n').filter(QRegularExpression(u"^orvelle: error: "_s));
        // An expected error must be the only error line, matched in full after the workbook's
        // absolute path.
        if (c.error)
            EXPECT_EQ(errors, QStringList{u"orvelle: error: "_s + env.root() + u"/bad/password.xls: "_s +
                                          QString::fromUtf8(c.error)});
        else
            EXPECT_TRUE(errors.isEmpty()) << r.err.toStdString();
        // Every guess is checked in every row, not only the row's own, so a guess from an earlier
        // run cannot turn up later either.
        for (const QString& guess : guesses) {
            EXPECT_FALSE(r.err.contains(guess));
            EXPECT_FALSE(r.out.contains(guess));
        }
    }
    // The password file itself holds the guesses and has to go before the scan, or the scan would
    // report it.
    QFile::remove(env.root() + u"/secrets/passwords.txt"_s);

    // Everything below the private root and its environment: home, settings, registry file, the
    // engines' profiles and job folders, temporary files, the PDFs.
    bool sawProfile = false;
    // The scan starts at the root's parent, taking in the private environment around the root.
    // sawProfile is an out-parameter that the helper sets and that the next line checks.
    EXPECT_EQ(TestFileSystems::filesHolding(QFileInfo(env.root()).path(), guesses, sawProfile),
              QStringList());
    EXPECT_TRUE(sawProfile); // the engines' profiles were among them
}

// says is a piece of text that standard error must contain, not a whole line.
struct UsageCase
{
    const char* name;
    QStringList arguments;
    const char* says; // on standard error
};

TEST_F(CommandLine, RefusesBadInputBeforeAnyEngineStarts)
{
    // Every row is a usage error: exit status 2, the help hint, and nothing on standard output.
    const QList<UsageCase> cases = {
        {"block mode needs a person",
         {u"--export"_s, u"--mode"_s, u"block"_s, u"in/Book1.xlsx"_s},
         "--mode block"},
        {"unknown option", {u"--export"_s, u"--colour"_s, u"in/Book1.xlsx"_s}, "Unknown option 'colour'"},
        {"unknown mode",
         {u"--export"_s, u"--mode"_s, u"some"_s, u"in/Book1.xlsx"_s},
         "unknown --mode 'some'"},
        {"unknown naming",
         {u"--export"_s, u"--naming"_s, u"title"_s, u"in/Book1.xlsx"_s},
         "unknown --naming 'title'"},
        {"option without its value",
         {u"--export"_s, u"in/Book1.xlsx"_s, u"--to"_s},
         "Missing value after '--to'"},
        {"an option twice",
         {u"--export"_s, u"--mode"_s, u"all"_s, u"--mode"_s, u"each"_s, u"in/Book1.xlsx"_s},
         "--mode is given more than once"},
        {"two places",
         {u"--export"_s, u"--to"_s, u"out"_s, u"--beside"_s, u"in/Book1.xlsx"_s},
         "exclude each other"},
        {"nothing to export", {u"--export"_s}, "no workbook or folder given"},
        {"missing workbook",
         {u"--export"_s, u"--to"_s, u"out"_s, u"in/Book2.xlsx"_s},
         "in/Book2.xlsx: no such file"},
        {"missing folder to search",
         {u"--export"_s, u"--to"_s, u"out"_s, u"archive"_s},
         "archive: no such file or folder"},
        {"missing output folder", {u"--export"_s, u"--to"_s, u"pdf"_s, u"in/Book1.xlsx"_s}, "does not exist"},
        {"output folder is a file",
         {u"--export"_s, u"--to"_s, u"in/notes.txt"_s, u"in/Book1.xlsx"_s},
         "does not exist"},
        {"empty extension", {u"--export"_s, u"--ext"_s, u""_s, u"in"_s}, "--ext needs an extension"},
        {"no engines", {u"--export"_s, u"--jobs"_s, u"0"_s, u"in"_s}, "--jobs needs a number of engines"},
        {"engines not a number",
         {u"--export"_s, u"--jobs"_s, u"two"_s, u"in"_s},
         "--jobs needs a number of engines"},
        {"unknown fit",
         {u"--export"_s, u"--fit"_s, u"height"_s, u"in/Book1.xlsx"_s},
         "unknown --fit 'height'"},
        {"archival twice",
         {u"--export"_s, u"--pdfa"_s, u"--pdfa"_s, u"in/Book1.xlsx"_s},
         "--pdfa is given more than once"},
        {"an output folder whose name holds a backslash is no other folder",
         {u"--export"_s, u"--to"_s, u"o\\x"_s, u"in/Book1.xlsx"_s},
         "its name holds a backslash"},
        {"an output folder with a question mark",
         {u"--export"_s, u"--to"_s, u"out?"_s, u"in/Book1.xlsx"_s},
         "cannot hold \"?\" or \"*\""},
        {"an output folder with a star",
         {u"--export"_s, u"--to"_s, u"*"_s, u"in/Book1.xlsx"_s},
         "cannot hold"},
        {"an option of the export without --export",
         {u"--to"_s, u"out"_s, u"in/Book1.xlsx"_s},
         "options need --export"},
        {"--verbose without --export", {u"--verbose"_s, u"in/Book1.xlsx"_s}, "options need --export"},
        {"verbose twice",
         {u"--export"_s, u"--verbose"_s, u"--verbose"_s, u"in/Book1.xlsx"_s},
         "--verbose is given more than once"},
        {"no option takes a password itself",
         {u"--export"_s, u"--password"_s, u"secret"_s, u"in/Book1.xlsx"_s},
         "Unknown option 'password'"},
        {"a password file that cannot be read",
         {u"--export"_s, u"--to"_s, u"out"_s, u"--password-file"_s, u"nowhere.txt"_s, u"in/Book1.xlsx"_s},
         "/nowhere.txt: the password file cannot be read"},
    };
    // o/x really exists, so "o\x" is refused because of its backslash and can never be taken for
    // that folder.
    QDir().mkpath(env.root() + u"/o/x"_s);
    // "out?" exists as a folder, so its refusal can only come from the question mark and not from
    // a missing folder.
    QDir().mkpath(env.root() + u"/out?"_s);
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.arguments);
        // Status 2 is kept for input refused before any work starts, apart from the 1 of a failed
        // export.
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // Every refusal points to --help, whatever the fault was.
        EXPECT_TRUE(r.err.contains(u"Try 'orvelle --help'"_s));
        EXPECT_TRUE(r.out.isEmpty());
    }
    // One check after all rows shows that no refused run made any PDF.
    EXPECT_TRUE(pdfs().isEmpty());
    // No engine ever started: its private profile was never made.
    EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_CACHE_HOME") + u"/orvelle"_s));
    expectSettingsUntouched();
}

TEST_F(CommandLine, RefusesAnOutputFolderItCannotWriteTo)
{
    // Root passes permission bits, so the run goes through setpriv as an unprivileged user.
    // Opening the root's parent for others lets that user reach in/ and ro/.
    if (::geteuid() == 0) {
        // Run as nobody, who may pass through the private folder but not write into "ro".
        QFile::setPermissions(QFileInfo(env.root()).path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadOther | QFileDevice::ExeOther);
    } else {
        // Without root, removing write permission from ro/ is enough to stop the owner.
        QFile::setPermissions(env.root() + u"/ro"_s, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Absolute {root} paths keep the paths independent of setpriv, and true requests the
    // unprivileged run.
    const Outcome r = run({u"--export"_s, u"--to"_s, u"{root}/ro"_s, u"{root}/in/Book1.xlsx"_s}, true);
    // Refused before any export, with status 2, like the usage errors.
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"/ro: the output folder cannot be written to"_s)) << r.err.toStdString();
    EXPECT_TRUE(pdfs().isEmpty());
}

struct PassedOverCase
{
    const char* name;
    QStringList arguments;
    QStringList pdfs;
    // A whole expected line, with {root} replaced by the private root before matching.
    QString says; // a line on standard error, {root} replaced
};

// Every file or folder not taken is named on its line and fails the run; the rest is exported.
// A host name that Windows path text cannot hold never stands for another file.
TEST_F(CommandLine, NamesEveryFileItPassesOverAndFailsForIt)
{
    // "a\b.xlsx" beside the folder "a" holding "b.xlsx": two different workbooks.
    QFile::copy(kFixtures + u"/landscape01.xlsx"_s, env.mkdir(u"lit/a"_s) + u"/b.xlsx"_s);
    // Here a backslash is an ordinary name character, so "a\b.xlsx" is a file beside the folder a
    // and not the file b.xlsx inside it.
    QFile::copy(kFixtures + u"/Book1.xlsx"_s, env.root() + u"/lit/a\\b.xlsx"_s);
    // A folder whose name is not UTF-8 text beside a workbook.
    QFile::copy(kFixtures + u"/landscape01.xlsx"_s, env.mkdir(u"tree"_s) + u"/ok.xlsx"_s);
    // A folder name made of raw bytes that are not UTF-8 text, made through the raw helpers
    // because a QString path could not name it.
    env.mkdirRaw("tree/Bericht \xFC");
    env.writeRawFile("tree/Bericht \xFC/inner.xlsx");
    // A workbook whose name holds a line break.
    QFile::copy(kFixtures + u"/password.xls"_s, env.mkdir(u"nl"_s) + u"/two\nlines.xls"_s);

    // Each row shows how an odd name is printed. The backslash in "a\b.xlsx" appears doubled when
    // named directly, and as "?" in a search. The bad byte becomes "?", and the line break is
    // written as backslash-n.
    const QList<PassedOverCase> cases = {
        {"a workbook named with a backslash is named, not another file exported",
         {u"--export"_s, u"--to"_s, u"out"_s, u"lit/a\\b.xlsx"_s},
         {},
         u"orvelle: error: {root}/lit/a\\\\b.xlsx: its name holds a backslash (\\), which a path here cannot "
         u"hold; "
         "rename it\n"_s},
        {"a search takes the real file once and names the other",
         {u"--export"_s, u"--to"_s, u"out"_s, u"lit"_s},
         {u"out/b.pdf"_s},
         u"orvelle: skipped {root}/lit/a?b.xlsx: its name holds \"\\\" or bytes that are not UTF-8 text, so "
         u"it "
         "cannot be opened here\n"_s},
        {"a folder whose name is not text is named",
         {u"--export"_s, u"--to"_s, u"out"_s, u"tree"_s},
         {u"out/ok.pdf"_s},
         u"orvelle: skipped {root}/tree/Bericht ?: not searched: the folder search does not follow a folder "
         u"whose "
         "name holds a control character, \"?\", \"\\\" or bytes that are not UTF-8 text\n"_s},
        {"a line break in a name stays on its line",
         {u"--export"_s, u"--to"_s, u"out"_s, u"nl"_s},
         {},
         u"orvelle: [1/1] Processing: {root}/nl/two\\nlines.xls\n"_s},
    };
    // Every row expects status 1: something was passed over or failed, while the rest was still
    // exported.
    for (const PassedOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& pdf : pdfs())
            QFile::remove(env.root() + u'/' + pdf);
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_EQ(pdfs(), c.pdfs) << r.err.toStdString();
        QString says = c.says;
        says.replace(u"{root}"_s, env.root());
        EXPECT_TRUE(r.err.contains(says)) << r.err.toStdString();
        // Every non-empty line must begin with the program's prefix, so a raw line break from a
        // file name would leave a line that fails here.
        for (const QString& line : r.err.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith(u"orvelle: "_s)) << line.toStdString();
    }
}

// With --beside, a folder that cannot be written to costs only its own workbooks.
TEST_F(CommandLine, BesideAFolderItCannotWriteToCostsOnlyItsWorkbooks)
{
    // Holds any_sheets.xlsx. With --beside its PDF would have to go there.
    const QString locked = env.root() + u"/in/sub"_s;
    // Root passes permission bits; an immutable folder stops root too.
    const bool asRoot = ::geteuid() == 0;
    // An immutable folder refuses writes even to root, where clearing permission bits alone would
    // not.
    if (asRoot)
        ASSERT_EQ(QProcess::execute(u"chattr"_s, {u"+i"_s, locked}), 0);
    else
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const Outcome r = run({u"--export"_s, u"--beside"_s, u"in/sub/any_sheets.xlsx"_s, u"in/Book1.xlsx"_s});
    // Cleared straight after the run, because an immutable folder cannot be deleted even by root
    // and the private root is removed after the test.
    if (asRoot)
        QProcess::execute(u"chattr"_s, {u"-i"_s, locked});
    // The locked folder costs only its own workbook: Book1 is still saved beside itself, and the
    // run fails with 1.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(pdfs(), QStringList{u"in/Book1.pdf"_s}) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(u"orvelle: error: "_s + locked +
                       u"/any_sheets.xlsx: its folder cannot be written to, so its PDFs cannot be saved "
                       "beside it\n"_s))
        << r.err.toStdString();
}

// A sub-folder that cannot be read is named; permission bits stop only a user without root's rights.
TEST_F(CommandLine, NamesASubFolderItCannotRead)
{
    // Opens the root's parent for others so that the unprivileged user started by run can traverse
    // it.
    if (::geteuid() == 0)
        QFile::setPermissions(QFileInfo(env.root()).path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadOther | QFileDevice::ExeOther);
    // inner.xlsx is the only workbook below scan/, so the search finds nothing else to export.
    env.writeFile(u"scan/locked/inner.xlsx"_s, "x");
    // Owner-only bits. When the test runs as root, the owner is root and the unprivileged run
    // cannot list the folder.
    QFile::setPermissions(env.root() + u"/scan/locked"_s,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString to = env.mkdir(u"anyone"_s);
    // 0x7777 sets every read, write and execute flag of Qt's permission set, so whichever user
    // runs can write here.
    QFile::setPermissions(to, QFileDevice::Permissions(0x7777));
    // Runs unprivileged with absolute paths. The only workbook is unreachable, so the run reports
    // both the skip and an empty search.
    const Outcome r = run({u"--export"_s, u"--to"_s, to, u"{root}/scan"_s}, true);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(u"orvelle: skipped "_s + env.root() +
                       u"/scan/locked: not searched: the folder cannot be listed (Permission denied)\n"_s))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"orvelle: no workbooks found"_s)) << r.err.toStdString();
    EXPECT_TRUE(pdfs().isEmpty());
}

// With no display, the window says so and the program ends with a failure, never an abort.
TEST_F(CommandLine, WithoutADisplayTheWindowSaysSo)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed too, so no platform chosen through the environment can stand in
    // for a display.
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        e.remove(name);
    p.setProcessEnvironment(e);
    p.setWorkingDirectory(env.root());
    // No --export, so the program tries to open its window.
    p.start(kProgram, {u"in/Book1.xlsx"_s});
    ASSERT_TRUE(p.waitForFinished(60000));
    // A normal exit with code 1 tells a controlled failure apart from a signal or an abort.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).startsWith(u"orvelle: cannot open the window"_s));
}

TEST_F(CommandLine, RunsAtOnceKeepTheirOwnPdfs)
{
    // Many prints in each run, so that the hand-overs of the two runs interleave.
    QFile::copy(kFixtures + u"/56278.xlsx"_s, env.root() + u"/in/56278.xlsx"_s);
    QFile::copy(kFixtures + u"/AverageTaxRates.xlsx"_s, env.root() + u"/in/AverageTaxRates.xlsx"_s);
    // Three workbooks printed sheet by sheet, giving many PDFs per run.
    const QStringList books = {u"in/56278.xlsx"_s, u"in/AverageTaxRates.xlsx"_s, u"in/Book1.xlsx"_s};
    QList<QProcess*> runs;
    // Both runs start before either is waited on, so they overlap. run() would block, so QProcess
    // is used directly.
    for (const QString& to : {u"a"_s, u"b"_s}) {
        env.mkdir(to);
        // Allocated on the heap so it survives the loop; deleted after its wait below.
        auto* p = new QProcess;
        p->setWorkingDirectory(env.root());
        p->start(kProgram,
                 QStringList{u"--export"_s, u"--jobs"_s, u"2"_s, u"--mode"_s, u"each"_s, u"--to"_s, to} +
                     books);
        runs.append(p);
    }
    for (QProcess* p : runs) {
        EXPECT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    QStringList a, b;
    // Splits by output folder and drops the "a/" or "b/" prefix, leaving bare file names to
    // compare.
    for (const QString& pdf : pdfs())
        (pdf.startsWith(u"a/"_s) ? a : b).append(pdf.mid(2));
    // Run a must hold 15 PDFs, and run b exactly the same names. Joined into one string, a
    // mismatch prints both lists in full.
    EXPECT_EQ(a.size(), 10 + 3 + 2);
    EXPECT_EQ(a.join(u"|"_s).toStdString(), b.join(u"|"_s).toStdString());
}

// What a run left in a folder: each PDF's name with its page count and text.
QMap<QString, QString> contentsOf(const QString& folder)
{
    // Lists only the folder's top level and keys each PDF by file name, so two runs into different
    // folders compare directly.
    QMap<QString, QString> out;
    for (const QFileInfo& pdf : QDir(folder).entryInfoList({u"*.pdf"_s}, QDir::Files))
        out.insert(pdf.fileName(), QString::number(Pdf::pageCount(pdf.filePath())) + u" pages\n"_s +
                                       Pdf::text(pdf.filePath()));
    return out;
}

TEST_F(CommandLine, SeveralEnginesGiveWhatOneEngineGives)
{
    // Workbooks that fail (password, damaged, nothing to print) among ones that do not, and a
    // long one first, so that the engines finish out of list order.
    const QStringList names = {u"58896.xlsx"_s,           u"password.xls"_s,
                               u"Book1.xlsx"_s,           u"truncated_Book1.xlsx"_s,
                               u"any_sheets.xlsx"_s,      u"empty_0_bytes.xlsx"_s,
                               u"AverageTaxRates.xlsx"_s, u"SimpleWithPrintArea.xls"_s};
    QStringList books;
    for (const QString& name : names) {
        // env.mkdir is called on every pass for the same folder; its return value gives the folder
        // path for each copy.
        QFile::copy(kFixtures + u'/' + name, env.mkdir(u"set"_s) + u'/' + name);
        books.append(u"set/"_s + name);
    }
    for (const QString& mode : {u"all"_s, u"each"_s}) {
        SCOPED_TRACE(mode.toStdString());
        QMap<QString, Outcome> outcomes;
        QMap<QString, QMap<QString, QString>> made;
        for (const QString& jobs : {u"1"_s, u"2"_s}) {
            // A fresh folder per mode and engine count, such as "jobs-each2", so the two runs
            // never share output.
            const QString to = env.mkdir(u"jobs-"_s + mode + jobs);
            Outcome r =
                run(QStringList{u"--export"_s, u"--jobs"_s, jobs, u"--mode"_s, mode, u"--to"_s, to} + books);
            // The output folder differs between runs, so it is replaced by "OUT". The reports must
            // then match exactly, which means messages come in list order even when engines finish
            // out of order.
            r.err.replace(to, u"OUT"_s);
            outcomes.insert(jobs, r);
            made.insert(jobs, contentsOf(to));
        }
        const Outcome& one = outcomes[u"1"_s];
        const Outcome& two = outcomes[u"2"_s];
        // Some workbooks fail, so both runs end with 1.
        EXPECT_EQ(one.exitCode, 1) << one.err.toStdString();
        EXPECT_EQ(two.exitCode, one.exitCode);
        EXPECT_EQ(two.err.toStdString(), one.err.toStdString());
        // One progress line per workbook given: eight, the failing ones included.
        EXPECT_EQ(one.err.count(u"Processing: "_s), names.size());
        // At least three failures: the password-protected, the truncated and the empty workbook.
        EXPECT_GE(one.err.count(u"orvelle: error: "_s), 3) << one.err.toStdString();
        EXPECT_FALSE(made[u"1"_s].isEmpty());
        EXPECT_EQ(made[u"2"_s].keys(), made[u"1"_s].keys());
        // A QMap cannot be printed by gtest, so the maps are compared with == inside EXPECT_TRUE.
        EXPECT_TRUE(made[u"2"_s] == made[u"1"_s]);
    }
}

TEST_F(CommandLine, ARunNeverReplacesAPdfItMadeForAnotherWorkbook)
{
    // One clash per row: the workbooks in books all produce the same PDF name.
    struct Case
    {
        const char* name;
        QStringList books;          // relative to the root; the first makes the PDF
        QStringList extraArguments; // besides --to out
    };
    // The first workbook is the long one, so that with two engines the second one is done
    // first: the first in list order keeps the name all the same.
    QFile::copy(kFixtures + u"/58896.xlsx"_s, env.mkdir(u"q/a"_s) + u"/Q1.xlsx"_s);
    // The .xls copy shares Q1 as its base name with the long .xlsx, but lies in another folder.
    QFile::copy(kFixtures + u"/SimpleWithPrintArea.xls"_s, env.mkdir(u"q/b"_s) + u"/Q1.xls"_s);
    QFile::copy(kFixtures + u"/58896.xlsx"_s, env.root() + u"/q/Q2.xlsx"_s);
    QFile::copy(kFixtures + u"/SimpleWithPrintArea.xls"_s, env.root() + u"/q/Q2.xls"_s);
    const QList<Case> cases = {
        {"same base name in two folders", {u"q/a/Q1.xlsx"_s, u"q/b/Q1.xls"_s}, {}},
        {"same base name in one folder", {u"q/Q2.xlsx"_s, u"q/Q2.xls"_s}, {}},
        {"sheet names that repeat", {u"q/a/Q1.xlsx"_s, u"q/Q2.xlsx"_s}, {u"--naming"_s, u"sheet"_s}},
    };
    for (const Case& c : cases) {
        for (const QString& jobs : {u"1"_s, u"2"_s}) {
            SCOPED_TRACE(std::string(c.name) + " --jobs " + jobs.toStdString());
            const QString out = env.root() + u"/same-"_s + jobs;
            // Cleared so the previous row's PDFs cannot count for this row.
            QDir(out).removeRecursively();
            env.mkdir(u"same-"_s + jobs);
            // A PDF from before the run is replaced as always.
            const QString pdf = u"Q"_s + c.books[0].section(u'/', -1).mid(1, 1) + u".pdf"_s;
            // A stale PDF under the clashing name must be overwritten by the run, unlike one that
            // the run itself made.
            env.writeFile(u"same-"_s + jobs + u'/' + pdf, "older");
            const Outcome r = run(QStringList{u"--export"_s, u"--jobs"_s, jobs, u"--to"_s, out} +
                                  c.extraArguments + c.books);
            // The clash fails the run with 1 even though the first workbook's PDF is made.
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
            const QStringList errors = r.err.split(u'\n').filter(u"orvelle: error: "_s);
            ASSERT_EQ(errors.size(), 1) << r.err.toStdString();
            const QString first = env.root() + u'/' + c.books[0];
            const QString second = env.root() + u'/' + c.books[1];
            // The single error names the second workbook in list order, and inside it names the
            // first and suggests how to tell the two apart.
            EXPECT_TRUE(errors[0].startsWith(u"orvelle: error: "_s + second + u": "_s))
                << errors[0].toStdString();
            EXPECT_TRUE(errors[0].contains(first)) << errors[0].toStdString();
            EXPECT_TRUE(errors[0].contains(u"--naming both or --beside"_s)) << errors[0].toStdString();
            // The PDF holds the first workbook's pages: the long one's.
            const QString kept = c.extraArguments.isEmpty() ? out + u'/' + pdf : out + u"/Sheet0.pdf"_s;
            // More than ten pages can only come from the long 58896 copy, so the first workbook
            // won the name and the older file was replaced.
            EXPECT_GT(Pdf::pageCount(kept), 10);
        }
    }
}

TEST_F(CommandLine, AnEngineKilledInOneJobCostsOnlyItsWorkbook)
{
    // Two long workbooks first, so that each engine is busy with one when one is killed.
    QStringList books;
    for (const QString& name : {u"long1.xlsx"_s, u"long2.xlsx"_s}) {
        // Both long workbooks are copies of the same file, placed first in the list.
        QFile::copy(kFixtures + u"/53105.xlsx"_s, env.mkdir(u"kill"_s) + u'/' + name);
        books.append(u"kill/"_s + name);
    }
    books << u"in/Book1.xlsx"_s << u"in/SimpleWithPrintArea.xls"_s << u"in/sub/any_sheets.xlsx"_s;
    // The engines' profiles are set up first, so that each engine of the run below starts once.
    ASSERT_EQ(run({u"--export"_s, u"--jobs"_s, u"2"_s, u"--to"_s, u"out"_s, u"in"_s}).exitCode, 0);
    // Removes the warm-up run's PDFs so that only the run under test is counted.
    for (const QString& pdf : pdfs())
        QFile::remove(env.root() + u'/' + pdf);
    QProcess p;
    p.setWorkingDirectory(env.root());
    // Started directly so that the test can watch its process tree while it runs.
    p.start(kProgram, QStringList{u"--export"_s, u"--jobs"_s, u"2"_s, u"--to"_s, u"out"_s} + books);
    ASSERT_TRUE(p.waitForStarted());

    // The engines are the office processes whose parents are the run's workers.
    auto parentOf = [](qint64 pid) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return qint64(-1);
        const QByteArray text = stat.readAll();
        // Reads from after the last ")" because the command name may itself hold spaces or
        // parentheses. Two characters later the fields begin with the state, then the parent id.
        return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
    };
    // Collects, from the numeric entries in /proc, the engine processes whose grandparent is the
    // run.
    auto engines = [&] {
        QList<qint64> found;
        for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number)
                continue;
            QFile comm(u"/proc/%1/comm"_s.arg(pid));
            // The engine's parent is a worker, and the worker's parent is the run, hence the
            // parent of a parent.
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "soffice.bin" &&
                parentOf(parentOf(pid)) == p.processId())
                found.append(pid);
        }
        return found;
    };
    // Two engines that have run for a second are loading or printing their long workbook.
    QList<qint64> running;
    int steady = 0;
    // Polls every 50 ms for up to 1200 polls, about a minute, and stops once 20 polls in a row,
    // one second, show the same two engines, or once the run has ended.
    for (int i = 0; i < 1200 && steady < 20 && p.state() == QProcess::Running; ++i) {
        QThread::msleep(50);
        const QList<qint64> now = engines();
        // Any change in the engine list resets the count, so only a steady pair counts.
        steady = now.size() == 2 && now == running ? steady + 1 : 0;
        running = now;
    }
    ASSERT_EQ(running.size(), 2);
    ASSERT_EQ(steady, 20);
    ::kill(pid_t(running[0]), SIGKILL);

    // The first engine has been killed; the run must still finish on its own.
    ASSERT_TRUE(p.waitForFinished(300000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    const QStringList errors = err.split(u'\n').filter(u"orvelle: error: "_s);
    // Exactly one workbook is lost, and it must be one of the two long ones.
    ASSERT_EQ(errors.size(), 1) << err.toStdString();
    EXPECT_TRUE(errors[0].contains(u"/kill/long"_s)) << errors[0].toStdString();
    QStringList made = pdfs();
    // The error says which long workbook was lost, and that one's PDF must be absent.
    const QString lost = errors[0].contains(u"long1"_s) ? u"out/long1.pdf"_s : u"out/long2.pdf"_s;
    EXPECT_FALSE(made.contains(lost));
    // The surviving long PDF is removed from the list, so the rest must be exactly the three short
    // workbooks.
    made.removeAll(u"out/long1.pdf"_s);
    made.removeAll(u"out/long2.pdf"_s);
    EXPECT_EQ(made,
              (QStringList{u"out/Book1.pdf"_s, u"out/SimpleWithPrintArea.pdf"_s, u"out/any_sheets.pdf"_s}));
    // Three short PDFs and one surviving long one make four.
    EXPECT_EQ(pdfs().size(), 4);
}

// --pdfa in every mode: each PDF says it is PDF/A-2b and embeds every font it uses.
TEST_F(CommandLine, MakesArchivalPdfsInEveryMode)
{
    const struct
    {
        const char* mode;
        QStringList pdfs;
    } cases[] = {
        {"all", {u"out/Book1.pdf"_s}},
        {"active", {u"out/Book1.pdf"_s}},
        {"each", {u"out/Book1_1.pdf"_s, u"out/Book1_2.pdf"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        for (const QString& pdf : pdfs())
            QFile::remove(env.root() + u'/' + pdf);
        const Outcome r = run({u"--export"_s, u"--pdfa"_s, u"--mode"_s, QString::fromLatin1(c.mode),
                               u"--to"_s, u"out"_s, u"in/Book1.xlsx"_s});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // ASSERT rather than EXPECT: without the expected PDFs, the checks that follow would only
        // read missing files.
        ASSERT_EQ(pdfs(), c.pdfs) << r.err.toStdString();
        for (const QString& pdf : c.pdfs) {
            const QString path = env.root() + u'/' + pdf;
            // On failure, prints the PDF's metadata alongside the file name.
            EXPECT_TRUE(Pdf::isPdfA2b(path)) << pdf.toStdString() << Pdf::metadata(path).toStdString();
            const auto fonts = Pdf::fonts(path);
            EXPECT_FALSE(fonts.isEmpty()) << pdf.toStdString();
            // Each font comes as a name with a flag saying whether it is embedded; every one must
            // be.
            for (const auto& [name, embedded] : fonts)
                EXPECT_TRUE(embedded) << pdf.toStdString() << ": " << name.toStdString();
        }
    }
    expectSettingsUntouched();
}

// --fit on a sheet three pages wide, with a print area and a repeated title row: one page wide
// (and as many down as needed) or one page in all, with the same words as printed unscaled; and
// without --fit the print is as the page setup says.
TEST_F(CommandLine, FitsWideSheetsToThePageWidthOrOnePage)
{
    // 150 rows make the sheet run down several pages.
    constexpr int kRows = 150;
    WriteFlatOds(env.root() + u"/in/Wide.fods"_s, {WideOdsSheet(u"Wide"_s, kRows)});
    // The distinct words, but for numbers alone: the footer numbers the pages.
    const auto words = [](const QString& pdf) {
        QStringList all = Pdf::text(pdf).split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        all.removeIf([](const QString& w) { return QRegularExpression(u"^\\d+$"_s).match(w).hasMatch(); });
        return QSet<QString>(all.begin(), all.end());
    };
    // Exports into a fresh folder and returns the path where Wide.pdf is expected.
    const auto exportAs = [&](const QStringList& options, const QString& folder) {
        env.mkdir(folder);
        const Outcome r =
            run(QStringList{u"--export"_s} + options + QStringList{u"--to"_s, folder, u"in/Wide.fods"_s});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return env.root() + u'/' + folder + u"/Wide.pdf"_s;
    };
    const QString asSetUp = exportAs({}, u"as-set-up"_s);
    const QString width = exportAs({u"--fit"_s, u"width"_s}, u"width"_s);
    // Fit to one page, combined with --mode active.
    const QString page = exportAs({u"--fit"_s, u"page"_s, u"--mode"_s, u"active"_s}, u"page"_s);
    const QString both = exportAs({u"--pdfa"_s, u"--fit"_s, u"width"_s, u"--mode"_s, u"each"_s}, u"both"_s);
    // --mode each names the single sheet's PDF Wide_1.pdf rather than Wide.pdf.
    const QString bothPdf = QFileInfo(both).path() + u"/Wide_1.pdf"_s;

    // Unscaled, the sheet takes at least four pages, and page 1 lacks Right2, so the width spans
    // more than one page.
    const int pagesAsSetUp = Pdf::pageCount(asSetUp);
    EXPECT_GE(pagesAsSetUp, 4);
    EXPECT_FALSE(Pdf::isPdfA2b(asSetUp));
    EXPECT_FALSE(Pdf::text(asSetUp, 1).contains(u"Right2"_s));
    EXPECT_GT(Pdf::pageCount(width), 1);
    EXPECT_LT(Pdf::pageCount(width), pagesAsSetUp);
    EXPECT_EQ(Pdf::pageCount(page), 1);
    // Archival output must not change the width fit's page count.
    EXPECT_EQ(Pdf::pageCount(bothPdf), Pdf::pageCount(width));
    EXPECT_TRUE(Pdf::isPdfA2b(bothPdf));
    for (const QString& pdf : {width, page, bothPdf}) {
        SCOPED_TRACE(pdf.toStdString());
        EXPECT_EQ(words(pdf), words(asSetUp));
        // Every page must show both HeadA and HeadL: the title row repeats on each page and its
        // full width fits across.
        for (int p = 1; p <= Pdf::pageCount(pdf); ++p) {
            const QString text = Pdf::text(pdf, p);
            EXPECT_TRUE(text.contains(u"HeadA"_s) && text.contains(u"HeadL"_s)) << p;
        }
        EXPECT_TRUE(Pdf::text(pdf, 1).contains(u"Left2"_s) && Pdf::text(pdf, 1).contains(u"Right2"_s));
        // Text outside the print area must never print.
        EXPECT_FALSE(Pdf::text(pdf).contains(u"Outside"_s));
    }
}

// With several engines, each worker's engine makes the PDFs as the options say.
TEST_F(CommandLine, EveryEngineOfABatchMakesThePdfsAsAsked)
{
    WriteFlatOds(env.root() + u"/in/Wide.fods"_s, {WideOdsSheet(u"Wide"_s, 150)});
    // Two workbooks and two engines, with archival output and one-page fit, so the options must
    // reach whichever engine takes each file.
    const Outcome r = run({u"--export"_s, u"--jobs"_s, u"2"_s, u"--pdfa"_s, u"--fit"_s, u"page"_s, u"--to"_s,
                           u"out"_s, u"in/Book1.xlsx"_s, u"in/Wide.fods"_s});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(pdfs(), (QStringList{u"out/Book1.pdf"_s, u"out/Wide.pdf"_s})) << r.err.toStdString();
    for (const QString& pdf : pdfs())
        EXPECT_TRUE(Pdf::isPdfA2b(env.root() + u'/' + pdf)) << pdf.toStdString();
    // Fit to one page holds for the wide sheet, even in a batch.
    EXPECT_EQ(Pdf::pageCount(env.root() + u"/out/Wide.pdf"_s), 1);
}

TEST_F(CommandLine, HelpAndVersion)
{
    // Help goes to standard output with status 0, unlike usage errors.
    const Outcome help = run({u"--help"_s});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(u"Usage: orvelle"_s));
    EXPECT_TRUE(help.out.contains(u"--mode all"_s));
    EXPECT_TRUE(help.out.contains(u"--password-file FILE"_s));
    EXPECT_TRUE(help.out.contains(u"--pdfa"_s));
    EXPECT_TRUE(help.out.contains(u"--fit width"_s));
    const Outcome version = run({u"--version"_s});
    EXPECT_EQ(version.exitCode, 0);
    // The version line, then the licence as GNU programs state it.
    EXPECT_TRUE(version.out.contains(QRegularExpression(u"^orvelle \\d+\\.\\d+\\.\\d+\\nCopyright "_s)))
        << version.out.toStdString();
    EXPECT_TRUE(version.out.contains(u"\nLicense GPLv3+: GNU GPL version 3 or later"_s))
        << version.out.toStdString();
    EXPECT_TRUE(version.out.endsWith(u"There is NO WARRANTY, to the extent permitted by law.\n"_s));
}

} // namespace
