// SPDX-License-Identifier: GPL-3.0-or-later

// The command line's options in-process: what each argument asks for, what is refused and why,
// which arguments mean the command line rather than the window, and the help, the manual page
// and the README's synopsis against the one table of options.

#include "app/CommandLineOptions.h"
#include "app/CommandLineChecks.h"
#include "platform/posix/PosixFileSystem.h"
#include "support/FailingFileSystem.h"
#include "support/FakeServices.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using CommandLineOptions::Option;
using CommandLineOptions::Parsed;

namespace {

// The program's name is put first, as argv[0] would be, so each case lists only the user's
// arguments.
Parsed parsed(QStringList arguments)
{
    arguments.prepend(u"orvelle"_s);
    return CommandLineOptions::parse(arguments);
}

// This is the form the parser should give a relative path: resolved against the current directory
// and cleaned. For example, "out/" becomes "<cwd>/out" with no trailing slash.
QString absolute(const QString& relative)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(relative));
}

// Each case checks only the request fields its lambda names; the rest are covered by the first
// case.
TEST(CommandLineOptions, EachOptionReachesTheRequest)
{
    const struct
    {
        const char* name;
        QStringList arguments;
        std::function<void(const ExportRequest&)> check;
    } cases[] = {
        {"the first start's choices",
         {u"--export"_s, u"Q1.xlsx"_s},
         [](const ExportRequest& r) {
             // Arguments with no options pin the defaults. An empty folder with beside false means
             // the folder is still to be chosen, and jobs 0 lies outside the 1 to 16 that --jobs
             // accepts.
             EXPECT_EQ(r.mode, ExportRequest::Mode::AllSheets);
             EXPECT_EQ(r.naming, ExportRequest::Naming::FileName);
             EXPECT_FALSE(r.beside);
             EXPECT_TRUE(r.folder.isEmpty());
             EXPECT_EQ(r.extension, u"xls*"_s);
             EXPECT_EQ(r.jobs, 0);
             EXPECT_FALSE(r.output.archival);
             EXPECT_EQ(r.output.fit, PdfOutput::Fit::AsSetUp);
             EXPECT_FALSE(r.verbose);
             EXPECT_TRUE(r.passwordFile.isEmpty());
             // Even a bare relative workbook name comes back absolute.
             EXPECT_EQ(r.paths, QStringList{absolute(u"Q1.xlsx"_s)});
         }},
        {"active sheet, named after the sheet",
         {u"--export"_s, u"--mode"_s, u"active"_s, u"--naming"_s, u"sheet"_s, u"a"_s},
         [](const ExportRequest& r) {
             // Values are given here as separate arguments, as in the case below, which uses the
             // "=" form for the same options.
             EXPECT_EQ(r.mode, ExportRequest::Mode::ActiveSheet);
             EXPECT_EQ(r.naming, ExportRequest::Naming::SheetName);
         }},
        {"each sheet, named after both, values after =",
         {u"--export"_s, u"--mode=each"_s, u"--naming=both"_s, u"a"_s},
         [](const ExportRequest& r) {
             EXPECT_EQ(r.mode, ExportRequest::Mode::EachSheet);
             EXPECT_EQ(r.naming, ExportRequest::Naming::FileAndSheetName);
         }},
        {"a folder to save to, absolute and without its trailing slash",
         {u"--export"_s, u"--to"_s, u"out/"_s, u"a"_s},
         [](const ExportRequest& r) { EXPECT_EQ(r.folder, absolute(u"out"_s)); }},
        {"beside the workbook, one dash",
         {u"-export"_s, u"-beside"_s, u"a"_s},
         [](const ExportRequest& r) { EXPECT_TRUE(r.beside); }},
        {"an extension loses its dot",
         {u"--export"_s, u"--ext"_s, u".ods"_s, u"a"_s},
         [](const ExportRequest& r) { EXPECT_EQ(r.extension, u"ods"_s); }},
        {"the most engines",
         {u"--export"_s, u"--jobs"_s, u"16"_s, u"a"_s},
         [](const ExportRequest& r) { EXPECT_EQ(r.jobs, CommandLineOptions::kMostJobs); }},
        {"archival, fitted to the page width, verbose",
         {u"--export"_s, u"--pdfa"_s, u"--fit"_s, u"width"_s, u"--verbose"_s, u"a"_s},
         [](const ExportRequest& r) {
             EXPECT_TRUE(r.output.archival);
             EXPECT_EQ(r.output.fit, PdfOutput::Fit::PageWidth);
             EXPECT_TRUE(r.verbose);
         }},
        {"fitted onto one page",
         {u"--export"_s, u"--fit"_s, u"page"_s, u"a"_s},
         [](const ExportRequest& r) { EXPECT_EQ(r.output.fit, PdfOutput::Fit::OnePage); }},
        {"passwords from standard input",
         {u"--export"_s, u"--password-file"_s, u"-"_s, u"a"_s},
         [](const ExportRequest& r) { EXPECT_EQ(r.passwordFile, u"-"_s); }},
        {"passwords from a file",
         {u"--export"_s, u"--password-file"_s, u"keys.txt"_s, u"a"_s},
         [](const ExportRequest& r) { EXPECT_EQ(r.passwordFile, absolute(u"keys.txt"_s)); }},
        {"file URLs and names after --",
         {u"--export"_s, u"file:///tmp/Q%201.xlsx"_s, u"--"_s, u"--mode"_s},
         [](const ExportRequest& r) {
             // The file URL is percent-decoded to a local path. After "--", "--mode" is taken as a
             // path, so the mode keeps its default.
             EXPECT_EQ(r.paths, (QStringList{u"/tmp/Q 1.xlsx"_s, absolute(u"--mode"_s)}));
             EXPECT_EQ(r.mode, ExportRequest::Mode::AllSheets);
         }},
    };
    for (const auto& c : cases) {
        // The case's name goes into any failure message, so a failing row can be found in the
        // table.
        SCOPED_TRACE(c.name);
        const Parsed p = parsed(c.arguments);
        // An ASSERT inside the loop returns from the whole test, so a case that does not parse as
        // an export also skips the cases after it; p.error is printed to show why.
        ASSERT_EQ(p.outcome, Parsed::Outcome::Export) << p.error.toStdString();
        // The request is inspected only once the outcome is Export, since it is not meaningful
        // otherwise.
        c.check(p.request);
    }
}

// Every refusal has the outcome UsageError and a single fixed message. A --password option is
// refused as unknown, so the only way to give a password is a file or standard input.
TEST(CommandLineOptions, RefusesWhatItCannotTakeWithOneLine)
{
    const struct
    {
        const char* name;
        QStringList arguments;
        // The whole message is compared exactly. The unknown-option and missing-value messages are
        // sentences that quote the bare name and end in a full stop; the others name the option
        // with its dashes.
        QString error;
    } cases[] = {
        {"unknown option", {u"--export"_s, u"--colour"_s, u"a"_s}, u"Unknown option 'colour'."_s},
        {"no option takes a password itself",
         {u"--export"_s, u"--password"_s, u"secret"_s, u"a"_s},
         u"Unknown option 'password'."_s},
        {"an option of the export without --export",
         {u"--to"_s, u"out"_s, u"a"_s},
         u"options need --export"_s},
        {"block mode needs a person",
         {u"--export"_s, u"--mode"_s, u"block"_s, u"a"_s},
         u"--mode block needs a person to pick the cells in the engine's window; use the window for it"_s},
        {"unknown mode",
         {u"--export"_s, u"--mode"_s, u"some"_s, u"a"_s},
         u"unknown --mode 'some' (all, active or each)"_s},
        {"unknown naming",
         {u"--export"_s, u"--naming"_s, u"title"_s, u"a"_s},
         u"unknown --naming 'title' (file, sheet or both)"_s},
        {"unknown fit",
         {u"--export"_s, u"--fit"_s, u"height"_s, u"a"_s},
         u"unknown --fit 'height' (width or page)"_s},
        {"a value twice",
         {u"--export"_s, u"--mode"_s, u"all"_s, u"--mode=each"_s, u"a"_s},
         u"--mode is given more than once"_s},
        {"a switch twice",
         {u"--export"_s, u"--beside"_s, u"-beside"_s, u"a"_s},
         u"--beside is given more than once"_s},
        {"--export twice", {u"--export"_s, u"--export"_s, u"a"_s}, u"--export is given more than once"_s},
        {"two places",
         {u"--export"_s, u"--to"_s, u"out"_s, u"--beside"_s, u"a"_s},
         u"--to and --beside exclude each other"_s},
        {"an empty folder", {u"--export"_s, u"--to="_s, u"a"_s}, u"--to needs a folder"_s},
        {"a folder to save to with a star",
         {u"--export"_s, u"--to"_s, u"/tmp/*"_s, u"a"_s},
         u"--to /tmp/*: a folder to save to cannot hold \"?\" or \"*\""_s},
        {"an extension with a folder in it",
         {u"--export"_s, u"--ext"_s, u"a/xls"_s, u"a"_s},
         u"--ext needs an extension such as xlsx, xls* or *"_s},
        {"too many engines",
         {u"--export"_s, u"--jobs"_s, u"17"_s, u"a"_s},
         u"--jobs needs a number of engines from 1 to 16"_s},
        {"engines not a number",
         {u"--export"_s, u"--jobs"_s, u"two"_s, u"a"_s},
         u"--jobs needs a number of engines from 1 to 16"_s},
        {"an empty password file",
         {u"--export"_s, u"--password-file="_s, u"a"_s},
         u"--password-file needs a file, or - for standard input"_s},
        {"nothing to export", {u"--export"_s, u"--pdfa"_s}, u"no workbook or folder given"_s},
        {"an option without its value", {u"--export"_s, u"a"_s, u"--to"_s}, u"Missing value after '--to'."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = parsed(c.arguments);
        // EXPECT, not ASSERT, so every row runs even after one fails.
        EXPECT_EQ(p.outcome, Parsed::Outcome::UsageError);
        EXPECT_EQ(p.error, c.error);
    }
}

// Help and version win over arguments that would otherwise be refused: "--mode block" and "--to"
// without "--export" are usage errors in the test above.
TEST(CommandLineOptions, HelpAndVersionAnswerBeforeAnyOtherCheck)
{
    EXPECT_EQ(parsed({u"--help"_s}).outcome, Parsed::Outcome::Help);
    // The short form -h counts as help too.
    EXPECT_EQ(parsed({u"--export"_s, u"--mode"_s, u"block"_s, u"-h"_s}).outcome, Parsed::Outcome::Help);
    EXPECT_EQ(parsed({u"--version"_s, u"--to"_s, u"out"_s}).outcome, Parsed::Outcome::Version);
}

// wanted() chooses between the command line and the window. Bare paths and an unknown option open
// the window, while any known option, even one that is refused later for lacking --export, chooses
// the command line.
TEST(CommandLineOptions, TheCommandLineIsWantedForItsOptionsOnly)
{
    const struct
    {
        QStringList arguments;
        bool wanted;
    } cases[] = {
        {{}, false},
        {{u"Q1.xlsx"_s, u"reports"_s}, false},
        {{u"--export"_s}, true},
        {{u"-h"_s}, true},
        {{u"--help"_s}, true},
        {{u"--version"_s}, true},
        {{u"Q1.xlsx"_s, u"--to"_s, u"out"_s}, true},
        {{u"--to=out"_s}, true},
        {{u"-pdfa"_s}, true},
        {{u"-password-file=keys"_s}, true},
        {{u"--verbose"_s}, true},
        {{u"--"_s, u"--export"_s}, false},
        {{u"--colour"_s}, false},
        {{u"--export=yes"_s}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // The program's name is prepended here just as parsed() does it.
        EXPECT_EQ(CommandLineOptions::wanted(QStringList{u"orvelle"_s} + c.arguments), c.wanted);
    }
    // Every option of the export is one, whatever its value.
    for (const Option& o : CommandLineOptions::table()) {
        SCOPED_TRACE(QString(o.name).toStdString());
        // Each option is given bare, with no value, so even options that need a value must be
        // recognised by name alone.
        EXPECT_TRUE(CommandLineOptions::wanted({u"orvelle"_s, u"--"_s + o.name}));
    }
}

QString simplified(const QString& text)
{
    // Runs of whitespace, the line breaks of wrapped text included, become single spaces, so a
    // description wrapped over several help lines matches its one-line form in the table.
    return text.simplified();
}

TEST(CommandLineOptions, TheHelpSaysEveryOptionsDescriptionWithinEightyColumns)
{
    const QString help = CommandLineOptions::helpText();
    // The second usage line is indented by seven spaces, the length of "Usage: ", so both forms
    // start in the same column.
    EXPECT_TRUE(help.startsWith(u"Usage: orvelle [WORKBOOK|FOLDER]...\n       orvelle --export ["_s));
    for (const QString& line : help.split(u'\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    const QString flowing = simplified(help);
    for (const Option& o : CommandLineOptions::table()) {
        SCOPED_TRACE(QString(o.name).toStdString());
        // The spelling is the long name followed by the value's name, when the option has one.
        QString spelled = u"--"_s + o.name;
        if (!o.valueName.isEmpty())
            spelled += u' ' + o.valueName;
        // An option must start its own entry: after two spaces when it begins a help line, or
        // after ", " when it follows a short form.
        EXPECT_TRUE(help.contains(u"  "_s + spelled) || help.contains(u", "_s + spelled));
        // In the whitespace-collapsed help, each spelling must be followed directly by its own
        // description from the table.
        EXPECT_TRUE(flowing.contains(spelled + u' ' + simplified(QString(o.description))));
        if (o.kind == Option::Kind::OfExport) {
            // Options of the export must also appear bracketed, like "[--pdfa]", in the usage line
            // of the export form.
            EXPECT_TRUE(flowing.contains(u'[' + spelled + u']'));
        }
    }
    // What the run promises beyond the options.
    for (const QString& promise :
         {u"Without --export, opens the window with the given workbooks and folders in its list."_s,
          u"A PATH that is a folder is searched with all its sub-folders; every file or folder the search "
          "passes over is named."_s,
          u"Exit status: 0 every workbook made its PDFs, 1 some failed or were passed over, or none was "
          u"found, "
          "2 usage error; 129, 130, 143 ended by SIGHUP, SIGINT (Ctrl+C) or SIGTERM: the workbook under way "
          "is "
          "finished first, the later ones are not begun. A second Ctrl+C ends at once."_s,
          u"(- reads standard input); no option takes a password itself"_s})
        EXPECT_TRUE(flowing.contains(promise)) << promise.toStdString();
}

QString sourceFile(const QString& relative)
{
    // The path is relative to the source tree given at build time.
    QFile file(QStringLiteral(ORVELLE_SOURCE_DIR "/") + relative);
    // A file that fails to open is recorded here, and it then reads as empty, so the later
    // comparisons fail too instead of the test stopping.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The text between a line that starts with from and the next line that starts with to.
QString section(const QString& text, const QString& from, const QString& to)
{
    // The search looks for a newline followed by from, so from is never found at the very start of
    // the text. The result keeps the newline in front of from.
    const qsizetype start = text.indexOf(u'\n' + from);
    // Searching from start + 1 skips the from-line itself. For example, ".SH SYNOPSIS" also starts
    // with ".SH" and would otherwise end its own section at once.
    const qsizetype end = start < 0 ? -1 : text.indexOf(u'\n' + to, start + 1);
    EXPECT_GE(start, 0) << from.toStdString();
    EXPECT_GE(end, 0) << to.toStdString();
    // The result is empty when either line is missing; the failures were already recorded above.
    return start < 0 || end < 0 ? QString() : text.mid(start, end - start);
}

// The long options a text names ("--mode", "--password-file"), sorted, one each.
std::string optionsNamed(const QString& text)
{
    QStringList names;
    // A name must be two or more letters or hyphens that start and end with a letter. The
    // look-behind rejects a match inside a longer token, such as "a--b" or "---x". For example,
    // "[--to FOLDER]" gives "to".
    static const QRegularExpression option(u"(?<![\\w-])--([a-z][a-z-]*[a-z])"_s);
    for (const QRegularExpressionMatch& m : option.globalMatch(text))
        names.append(m.captured(1));
    names.sort();
    // Sorting first lets removeDuplicates leave each name once, however often the text repeats it.
    names.removeDuplicates();
    // Joining with spaces turns a mismatch into one readable string difference.
    return names.join(u' ').toStdString();
}

// The table's long names of these kinds, as optionsNamed() gives them.
std::string tableNames(const QList<Option::Kind>& kinds)
{
    // Unlike optionsNamed(), this keeps duplicates, so a name listed twice in the table makes the
    // comparison fail.
    QStringList names;
    for (const Option& o : CommandLineOptions::table()) {
        if (kinds.contains(o.kind))
            names.append(o.name);
    }
    names.sort();
    return names.join(u' ').toStdString();
}

// The manual page and the README's synopsis name the options the program takes, no more, no fewer.
TEST(CommandLineOptions, TheManualPageAndTheReadmeNameEveryOption)
{
    // Manual pages write each hyphen as "\-", so the hyphens are restored before the long options
    // are looked for.
    const QString manual = sourceFile(u"packaging/orvelle.1"_s).replace(u"\\-"_s, u"-"_s);
    // The synopsis names the export switch and its options; the OPTIONS section names the options
    // of the export and the information options.
    EXPECT_EQ(optionsNamed(section(manual, u".SH SYNOPSIS"_s, u".SH"_s)),
              tableNames({Option::Kind::Export, Option::Kind::OfExport}));
    const QString options = section(manual, u".SH OPTIONS"_s, u".SH"_s);
    EXPECT_EQ(optionsNamed(options), tableNames({Option::Kind::OfExport, Option::Kind::Information}));
    // optionsNamed() sees only long options, so the short -h is checked separately as a line that
    // starts with ".BR -h".
    EXPECT_TRUE(options.contains(QRegularExpression(u"\\n\\.BR -h\\b"_s)));

    const QString readme = sourceFile(u"README.md"_s);
    // The README's synopsis starts at a line beginning "orvelle --export [" and runs up to the
    // next blank line.
    const qsizetype synopsis = readme.indexOf(u"\norvelle --export ["_s);
    ASSERT_GE(synopsis, 0);
    EXPECT_EQ(optionsNamed(readme.mid(synopsis, readme.indexOf(u"\n\n"_s, synopsis) - synopsis)),
              tableNames({Option::Kind::Export, Option::Kind::OfExport}));
}

// The checks before any engine starts ask the file system, links followed.
TEST(CommandLineChecks, AskTheFileSystem)
{
    TestEnvironment env;
    const QString book = env.writeFile(u"in/Q1.xlsx"_s);
    const QString out = env.mkdir(u"out"_s);
    PosixFileSystem posix;
    // The real file system is wrapped so that single operations can be made to fail later.
    FailingFileSystem fs(posix);
    FakeShell shell;
    CommandLineChecks checks(fs);
    EXPECT_TRUE(checks.exists(book));
    EXPECT_TRUE(checks.exists(out));
    // A path that is not on disk does not exist.
    EXPECT_FALSE(checks.exists(env.root() + u"/in/Q2.xlsx"_s));
    EXPECT_TRUE(checks.isFolder(out));
    EXPECT_FALSE(checks.isFolder(book));
    ASSERT_TRUE(QFile::link(out, env.root() + u"/linked"_s));
    // A link to a folder counts as a folder, because links are followed.
    EXPECT_TRUE(checks.isFolder(env.root() + u"/linked"_s));
    EXPECT_TRUE(checks.canSaveIn(out));
    // A file is not a place to save in.
    EXPECT_FALSE(checks.canSaveIn(book));

    ExportRequest r;
    r.paths = {book, env.root() + u"/in"_s};
    r.folder = out;
    QString folderText;
    // Passing the checks sets folderText to the output folder's Windows path text.
    EXPECT_EQ(checks.usageError(r, shell, folderText), std::nullopt);
    EXPECT_EQ(folderText, TestEnvironment::windowsPath(out));

    // The failure is keyed on the Windows path text, so the writability check asks the file system
    // in that form, even though the message names the host path.
    fs.failOn(FailingFileSystem::Op::CanCreateFilesIn, TestEnvironment::windowsPath(out), 70);
    EXPECT_EQ(checks.usageError(r, shell, folderText), out + u": the output folder cannot be written to"_s);
    r.folder = book;
    // A file given as the output folder is reported as not existing.
    EXPECT_EQ(checks.usageError(r, shell, folderText), book + u": the output folder does not exist"_s);
    r.paths.append(env.root() + u"/in/Q2.xlsx"_s);
    // The folder is still the file here, yet the message is about the missing workbook, so the
    // paths are checked before the output folder.
    EXPECT_EQ(checks.usageError(r, shell, folderText), env.root() + u"/in/Q2.xlsx: no such file or folder"_s);
    // Beside the workbooks, no folder to save to is checked.
    r.paths.removeLast();
    // With beside set, the folder, though still the file, is not checked, and folderText is left
    // empty.
    r.beside = true;
    EXPECT_EQ(checks.usageError(r, shell, folderText), std::nullopt);
    EXPECT_TRUE(folderText.isEmpty());
}

} // namespace
