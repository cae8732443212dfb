// SPDX-License-Identifier: GPL-3.0-or-later

#include "printer/PrinterSpooler.h"
#include "platform/Ansi.h"
#include "platform/RunTimeError.h"
#include "platform/registry/RegistryFile.h"
#include "printer/PdfWriter.h"
#include "support/ScriptNames.h"
#include "support/TestEnvironment.h"
#include "support/TestFileSystems.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The PDF writer installed, the registry and the printer list in a private home, and jobs
// handed over as the engine hands them: a PDF in a temporary file.
class PrinterSpoolerTest : public ::testing::Test
{
  protected:
    // Members are built before this body runs, so env already points the list at the test's
    // private folder and the PDF writer is installed on CPW2: there for every test.
    PrinterSpoolerTest()
    {
        PrinterList().add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")});
    }

    // The program's side of the hand-over.
    void handOver(const QString& outputFile, const std::optional<QByteArray>& bypass = QByteArray("1"))
    {
        // ASSERT in a void helper returns from the helper only, so a failed registry step here
        // still lets the calling test run on to its own checks.
        RegKey key = 0;
        ASSERT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, "Software\\Kestrane PDF Writer", 0, 0x3F, &key),
                  0);
        const QByteArray path = Ansi::encode(outputFile);
        ASSERT_EQ(registry.setValueEx(key, "OutputFile", REG_SZ_TYPE, path, std::uint32_t(path.size())), 0);
        // With nullopt no BypassSaveAs is written. Values persist in the registry file, so an
        // earlier "1" would still be seen; the bypass test removes the file before each hand-over
        // for that reason.
        if (bypass) {
            ASSERT_EQ(
                registry.setValueEx(key, "BypassSaveAs", REG_SZ_TYPE, *bypass, std::uint32_t(bypass->size())),
                0);
        }
        registry.closeKey(key);
    }

    // Each call writes a new numbered file, job-1.pdf, job-2.pdf and so on, holding a minimal PDF
    // with the marker in a comment line, so every job's content is distinct and consuming one
    // leaves the next intact.
    QString job(const QByteArray& marker)
    {
        return env.writeFile(QStringLiteral("spool/job-%1.pdf").arg(++m_jobs),
                             "%PDF-1.4\n% " + marker + "\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n");
    }

    // Gives an empty array when the file cannot be opened, so a missing output never equals real
    // job content.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs a print that must fail; returns the error.
    RunTimeError failingPrint(const QString& device, const QString& jobFile)
    {
        try {
            spooler.print(device, jobFile, QStringLiteral("Q1.xlsx"));
        } catch (const RunTimeError& e) {
            return e;
        }
        ADD_FAILURE() << "the print did not fail";
        return RunTimeError(0, QString());
    }

    // Order matters: spooler is constructed from registry, so registry must be declared first, and
    // env before both so their files land in the private home.
    TestEnvironment env;
    RegistryFile registry;
    PrinterSpooler spooler{registry};
    const QString pdfWriter = QStringLiteral("Kestrane PDF Writer");

  private:
    // Numbers the job files; it starts at 0, so the first job is job-1.pdf.
    int m_jobs = 0;
};

// installed() gives the list in file order: the fixture's PDF writer first, then the printer added
// here.
TEST_F(PrinterSpoolerTest, ListsTheInstalledPrinters)
{
    PrinterList().add({QStringLiteral("Office Printer"), QStringLiteral("LPT1:")});
    const QList<PrinterInfo> printers = spooler.installed();
    ASSERT_EQ(printers.size(), 2);
    EXPECT_EQ(printers[0].deviceName, pdfWriter);
    EXPECT_EQ(printers[0].port, QStringLiteral("CPW2:"));
    EXPECT_EQ(printers[1].deviceName, QStringLiteral("Office Printer"));
}

TEST_F(PrinterSpoolerTest, WritesTheJobWhereTheRegistrySaysWithoutAsking)
{
    // A folder with a space and '#' and a file name with non-ASCII letters: the path goes through
    // windowsPath and the ANSI encoding and must come out unchanged.
    const QString out = env.mkdir(QStringLiteral("out dir #1"));
    const QString target = out + QStringLiteral("/Q1 \u00E9t\u00E9.pdf");
    handOver(TestEnvironment::windowsPath(target));
    const QString jobFile = job("first");
    const QByteArray content = readAll(jobFile);

    spooler.print(pdfWriter, jobFile, QStringLiteral("Q1.xlsx"));

    EXPECT_EQ(readAll(target), content);
    EXPECT_FALSE(QFile::exists(jobFile)); // the job is consumed
    // Only the target may appear, so no temporary file may be left in the output folder.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Q1 \u00E9t\u00E9.pdf")});
}

// As in Win32, "/" separates and a path rooted without a drive is on drive C:, so a folder
// typed as a host path gets its PDFs; the program joins the name on with a backslash.
TEST_F(PrinterSpoolerTest, AcceptsSlashesAndPathsRootedWithoutADrive)
{
    const QString out = env.mkdir(QStringLiteral("typed"));
    QString backslashed = out;
    // The host path with every '/' turned into '\\' is a path rooted without a drive, which must
    // resolve to the same folder.
    backslashed.replace(u'/', u'\\');
    const struct
    {
        const char* what;
        QString outputFile;
    } rows[] = {
        {"host path", out + QStringLiteral("/Q1.pdf")},
        {"host folder, program's separator", out + QStringLiteral("\\Q1.pdf")},
        {"host folder typed with a slash", out + QStringLiteral("/\\Q1.pdf")},
        {"rooted without a drive", backslashed + QStringLiteral("\\Q1.pdf")},
        {"drive with slashes", QStringLiteral("c:") + out + QStringLiteral("/Q1.pdf")},
    };
    // The output is removed before each row, so a file left by the previous row cannot pass the
    // content check.
    for (const auto& row : rows) {
        QFile::remove(out + QStringLiteral("/Q1.pdf"));
        handOver(row.outputFile);
        const QString jobFile = job(row.what);
        const QByteArray content = readAll(jobFile);
        spooler.print(pdfWriter, jobFile, QStringLiteral("Q1.xlsx"));
        EXPECT_EQ(readAll(out + QStringLiteral("/Q1.pdf")), content) << row.what;
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Q1.pdf")})
            << row.what;
    }
}

// The old content is longer than the job, so a write that did not truncate would leave its tail
// behind and fail the comparison.
TEST_F(PrinterSpoolerTest, ReplacesAnOlderFileOfTheSameName)
{
    const QString target =
        env.writeFile(QStringLiteral("out/Q1.pdf"), "an older, longer file that must be gone");
    handOver(TestEnvironment::windowsPath(target));
    const QString jobFile = job("new");
    const QByteArray content = readAll(jobFile);
    spooler.print(pdfWriter, jobFile, QStringLiteral("Q1.xlsx"));
    EXPECT_EQ(readAll(target), content);
}

// Each job goes to the path set for it, even when the next path is set right after.
TEST_F(PrinterSpoolerTest, EachJobGoesToThePathSetForIt)
{
    const QString out = env.mkdir(QStringLiteral("out"));
    QList<QByteArray> contents;
    // OutputFile is overwritten before each print, so the spooler must read it per job; had it
    // kept the first path, sheets 2 and 3 would overwrite Q1_1.pdf.
    for (int sheet = 1; sheet <= 3; ++sheet) {
        handOver(TestEnvironment::windowsPath(out + QStringLiteral("/Q1_%1.pdf").arg(sheet)));
        const QString jobFile = job("sheet " + QByteArray::number(sheet));
        contents.append(readAll(jobFile));
        spooler.print(pdfWriter, jobFile, QStringLiteral("Q1.xlsx"));
    }
    for (int sheet = 1; sheet <= 3; ++sheet)
        EXPECT_EQ(readAll(out + QStringLiteral("/Q1_%1.pdf").arg(sheet)), contents[sheet - 1]) << sheet;
}

TEST_F(PrinterSpoolerTest, NamesInEveryScriptAreSavedExactly)
{
    // The name goes into the folder, the file and the document name at once, so every part of the
    // path is checked in each script, and only the one PDF may appear in the folder.
    for (const ScriptName& name : scriptNames()) {
        SCOPED_TRACE(name.label);
        const QString folder = env.mkdir(QStringLiteral("out/") + name.text);
        const QString target = folder + u'/' + name.text + QStringLiteral(".pdf");
        handOver(TestEnvironment::windowsPath(target));
        const QString jobFile = job(name.label);
        const QByteArray content = readAll(jobFile);
        spooler.print(pdfWriter, jobFile, name.text + QStringLiteral(".xlsx"));
        EXPECT_EQ(readAll(target), content);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{name.text + QStringLiteral(".pdf")});
    }
}

// "?" is what a character lost on the way leaves, "*" a pattern: two sheets whose names lost
// different characters would otherwise be saved into one file.
TEST_F(PrinterSpoolerTest, AFileNameWithAQuestionMarkOrAStarIsRefusedAndNothingWritten)
{
    const QString out = env.mkdir(QStringLiteral("out"));
    // An existing "?.pdf" and a folder "a?b" are in place, so refusal must come before any lookup
    // or write: the old file keeps its content and the folder stays empty.
    const QString older = env.writeFile(QStringLiteral("out/?.pdf"), "made by an earlier sheet");
    env.mkdir(QStringLiteral("out/a?b"));
    const QString names[] = {QStringLiteral("?.pdf"), QStringLiteral("Q1_??????.pdf"),
                             QStringLiteral("*.pdf"), QStringLiteral("Q1 *"), QStringLiteral("a?b/Q1.pdf")};
    for (const QString& name : names) {
        // Names are joined onto the Windows form of the folder with backslashes, so "a?b/Q1.pdf"
        // becomes a file inside the "a?b" folder.
        const QString target = TestEnvironment::windowsPath(out) + u'\\' + QString(name).replace(u'/', u'\\');
        handOver(target);
        const QString jobFile = job("refused");
        const RunTimeError e = failingPrint(pdfWriter, jobFile);
        EXPECT_EQ(e.number(), ErrorNumber::PathFileAccessError) << qPrintable(name);
        EXPECT_TRUE(e.description().contains(QStringLiteral("cannot save \"") + target +
                                             QStringLiteral("\": a file name cannot hold")))
            << qPrintable(e.description());
        // A refused job is not consumed; its file stays for the sender.
        EXPECT_TRUE(QFile::exists(jobFile)) << qPrintable(name);
    }
    EXPECT_EQ(readAll(older), QByteArray("made by an earlier sheet"));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("?.pdf")});
    EXPECT_TRUE(QDir(out + QStringLiteral("/a?b")).isEmpty());
}

// Printing goes by port: a device of another name on CPW2: prints the same way once it is
// installed.
TEST_F(PrinterSpoolerTest, CopiesOfThePrinterOnItsPortPrintToo)
{
    PrinterList().add({QStringLiteral("Kestrane PDF Writer (Copy 2)"), QStringLiteral("CPW2:")});
    const QString target = env.root() + QStringLiteral("/copy.pdf");
    handOver(TestEnvironment::windowsPath(target));
    spooler.print(QStringLiteral("Kestrane PDF Writer (Copy 2)"), job("copy"), QStringLiteral("Q1.xlsx"));
    EXPECT_TRUE(readAll(target).contains("copy"));
}

TEST_F(PrinterSpoolerTest, WithoutBypassSaveAsItNeedsToBeToldWhereToSave)
{
    const std::optional<QByteArray> values[] = {std::nullopt, QByteArray("0"), QByteArray(""),
                                                QByteArray("1 "), QByteArray("11")};
    const QString target = env.root() + QStringLiteral("/Q1.pdf");
    // Only exactly "1" skips the question: missing, "0", empty, "1 " with a trailing space and
    // "11" must all fail with the printer error naming the document, and none may write the
    // target.
    for (const auto& bypass : values) {
        // Removing the registry file first means a "1" from an earlier round cannot linger when
        // this round writes no BypassSaveAs.
        QFile::remove(registry.filePath());
        handOver(TestEnvironment::windowsPath(target), bypass);
        const QString jobFile = job("asked");
        const RunTimeError e = failingPrint(pdfWriter, jobFile);
        // Label for failure messages: the value in quotes, or "missing" when none was written.
        const QByteArray what = bypass ? "\"" + *bypass + "\"" : QByteArray("missing");
        EXPECT_EQ(e.number(), PdfWriter::kPrinterError) << what.constData();
        EXPECT_TRUE(e.description().contains(QStringLiteral("needs to be told where to save \"Q1.xlsx\"")))
            << qPrintable(e.description());
        EXPECT_FALSE(QFile::exists(target)) << what.constData();
        EXPECT_TRUE(QFile::exists(jobFile)); // a failed job is left to its sender
    }
}

// A full disk is said as the runtime says it, error 61, on a file system that is really full: a
// small memory file system mounted where only a child process of this test sees it.
TEST_F(PrinterSpoolerTest, AFullDiskIsTheRuntimesDiskFull)
{
    // geteuid is 0 only for root; without root the mount cannot happen, so the test is skipped
    // rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root, as the tests run in CI";
    const QString full = env.mkdir(QStringLiteral("full"));
    handOver(TestEnvironment::windowsPath(full) + QStringLiteral("\\Q1.pdf"));
    // 512 KiB of content is large enough that the write into the small file system must run out of
    // space.
    const QString jobFile =
        env.writeFile(QStringLiteral("spool/big.pdf"), "%PDF-1.4\n" + QByteArray(512 * 1024, 'x'));
    // The print runs in the callback, inside the child that sees the mount; its outcome comes back
    // as bytes, either "printed" or the error number and description, and nullopt means the mount
    // itself failed.
    const std::optional<QByteArray> answer = TestFileSystems::inSmallFileSystem(full, [&] {
        try {
            spooler.print(pdfWriter, jobFile, QStringLiteral("Q1.xlsx"));
            return QByteArrayLiteral("printed");
        } catch (const RunTimeError& e) {
            return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
        }
    });
    ASSERT_TRUE(answer) << "cannot mount";
    EXPECT_TRUE(answer->startsWith("61 Disk full: ")) << answer->toStdString();
    EXPECT_TRUE(answer->contains("Q1.pdf")) << answer->toStdString();
}

TEST_F(PrinterSpoolerTest, APathItCannotWriteFailsThePrint)
{
    // A plain file and a folder named like a target set up the "folder is a file" and "a folder of
    // that name" rows.
    env.writeFile(QStringLiteral("plain.txt"), "not a folder");
    env.mkdir(QStringLiteral("a folder.pdf"));
    const QString root = TestEnvironment::windowsPath(env.root());
    struct Case
    {
        const char* what;
        QString outputFile;
        int number;
        QString inDescription;
    };
    // Missing folders of every kind, on another drive or a network path included, give
    // PathNotFound and quote the folder with its trailing separator; a folder in the way or an
    // overlong name give PathFileAccessError; an empty OutputFile is the printer error naming that
    // value.
    const Case cases[] = {
        {"missing folder", root + QStringLiteral("\\missing\\Q1.pdf"), ErrorNumber::PathNotFound,
         QStringLiteral("the folder \"") + root + QStringLiteral("\\missing\\\" does not exist")},
        {"folder is a file", root + QStringLiteral("\\plain.txt\\Q1.pdf"), ErrorNumber::PathNotFound,
         QStringLiteral("does not exist")},
        {"another drive", QStringLiteral("D:\\out\\Q1.pdf"), ErrorNumber::PathNotFound,
         QStringLiteral("the folder \"D:\\out\\\" does not exist")},
        {"network path", QStringLiteral("\\\\server\\share\\Q1.pdf"), ErrorNumber::PathNotFound,
         QStringLiteral("does not exist")},
        {"network path with slashes", QStringLiteral("//server/share/Q1.pdf"), ErrorNumber::PathNotFound,
         QStringLiteral("the folder \"//server/share/\" does not exist")},
        {"missing host folder", env.root() + QStringLiteral("/missing/Q1.pdf"), ErrorNumber::PathNotFound,
         QStringLiteral("the folder \"") + env.root() + QStringLiteral("/missing/\" does not exist")},
        {"a folder of that name", root + QStringLiteral("\\a folder.pdf"), ErrorNumber::PathFileAccessError,
         QStringLiteral("a folder of that name exists")},
        {"name too long", root + u'\\' + QString(300, u'x') + QStringLiteral(".pdf"),
         ErrorNumber::PathFileAccessError, QStringLiteral("cannot write")},
        {"empty path", QString(), PdfWriter::kPrinterError, QStringLiteral("\"OutputFile\"")},
    };
    // Each failure keeps the job file and names the document, so the user learns which workbook
    // was not saved.
    for (const Case& c : cases) {
        handOver(c.outputFile);
        const QString jobFile = job(c.what);
        const RunTimeError e = failingPrint(pdfWriter, jobFile);
        EXPECT_EQ(e.number(), c.number) << c.what;
        EXPECT_TRUE(e.description().contains(c.inDescription))
            << c.what << ": " << qPrintable(e.description());
        EXPECT_TRUE(QFile::exists(jobFile)) << c.what;
        EXPECT_TRUE(e.description().contains(QStringLiteral("\"Q1.xlsx\"")))
            << c.what << ": " << qPrintable(e.description());
    }
    // A failed print must neither remove the folder in the way nor write into the plain file.
    EXPECT_TRUE(QFileInfo(env.root() + QStringLiteral("/a folder.pdf")).isDir());
    EXPECT_EQ(readAll(env.root() + QStringLiteral("/plain.txt")), QByteArray("not a folder"));
}

// Three refusals, all with the printer error: a name not installed, a name installed only in
// another spelling, and an installed printer on another port, whose message names that port;
// nothing reaches the target.
TEST_F(PrinterSpoolerTest, OnlyInstalledPrintersOnItsPortPrint)
{
    PrinterList().add({QStringLiteral("Office Printer"), QStringLiteral("LPT1:")});
    const QString target = env.root() + QStringLiteral("/Q1.pdf");
    handOver(TestEnvironment::windowsPath(target));

    RunTimeError missing = failingPrint(QStringLiteral("Kestrane PDF Writer (Copy 2)"), job("x"));
    EXPECT_EQ(missing.number(), PdfWriter::kPrinterError);
    EXPECT_TRUE(missing.description().contains(QStringLiteral("is not installed")));
    EXPECT_TRUE(missing.description().contains(QStringLiteral("\"Q1.xlsx\" cannot be printed")))
        << qPrintable(missing.description());

    // Names are exact: another spelling is another, uninstalled printer.
    EXPECT_EQ(failingPrint(QStringLiteral("kestrane pdf writer"), job("x")).number(),
              PdfWriter::kPrinterError);

    RunTimeError other = failingPrint(QStringLiteral("Office Printer"), job("x"));
    EXPECT_EQ(other.number(), PdfWriter::kPrinterError);
    EXPECT_TRUE(other.description().contains(QStringLiteral("LPT1:"))) << qPrintable(other.description());
    EXPECT_TRUE(other.description().contains(QStringLiteral("\"Q1.xlsx\" cannot be printed")))
        << qPrintable(other.description());
    EXPECT_FALSE(QFile::exists(target));
}

// Empty content, a header that is no PDF, and a job file that does not exist all fail with the
// printer error, and the target is never created.
TEST_F(PrinterSpoolerTest, AJobThatIsNoPdfIsRefused)
{
    const QString target = env.root() + QStringLiteral("/Q1.pdf");
    handOver(TestEnvironment::windowsPath(target));
    const QByteArray jobs[] = {QByteArray(), QByteArray("PK\x03\x04 not a pdf")};
    for (const QByteArray& content : jobs) {
        const QString jobFile = env.writeFile(QStringLiteral("spool/bad.pdf"), content);
        EXPECT_EQ(failingPrint(pdfWriter, jobFile).number(), PdfWriter::kPrinterError);
    }
    EXPECT_EQ(failingPrint(pdfWriter, env.root() + QStringLiteral("/spool/none.pdf")).number(),
              PdfWriter::kPrinterError);
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
