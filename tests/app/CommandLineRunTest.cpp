// SPDX-License-Identifier: GPL-3.0-or-later

// The command line's run on the fake engine with the real PDF printer, registry file and files:
// what a person would be asked is printed and answered so that the run goes on.

#include "ConsoleRun.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CommandLineRun, PrintsTheRunningInstanceWarningOnOneLineAndGoesOn)
{
    TestEnvironment env;
    installPdfPrinter();
    const QString book = env.writeFile(u"in/Q1.xlsx"_s, "described to the fake engine");
    const QString out = env.mkdir(u"out"_s);

    ConsoleRun r;
    r.engine.registry = &r.registry;
    r.engine.runningInstanceName = u"Microsoft Excel"_s;
    FakeWorkbookLayout layout;
    layout.sheets = {FakeSheetSpec{u"Sales"_s, true, 5, 3, u"Region"_s, 0}};
    r.engine.addWorkbook(TestEnvironment::windowsPath(book), layout);

    ASSERT_TRUE(r.parse({u"--export"_s, u"--to"_s, out, book}));
    EXPECT_EQ(r.run(), CommandLineExport::kAllMade) << r.errText.toStdString();

    EXPECT_EQ(r.lines(),
              (QStringList{u"orvelle: Excel may be open. It is recommended that you close Excel first. Use "
                           u"Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary. Would you like to proceed "
                           u"anyway? [Yes]"_s,
                           u"orvelle: [1/1] Processing: "_s + book, u"orvelle: Done."_s}));
    EXPECT_TRUE(r.outText.isEmpty());
    EXPECT_TRUE(QFile::exists(out + u"/Q1.pdf"_s));
    EXPECT_EQ(r.engine.opened, QStringList{TestEnvironment::windowsPath(book)});
}

// The engine is told how to make the PDFs before the first workbook opens, whatever the mode,
// and every print is made so; without the options it is told what each page setup says.
TEST(CommandLineRun, TellsTheEngineHowToMakeThePdfsBeforeTheFirstOpen)
{
    const struct
    {
        const char* name;
        QStringList options;
        PdfOutput output;
        const char* logged;
    } cases[] = {
        {"neither", {}, {}, "SetPdfOutput archival=false fit=as-set-up"},
        {"archival, each sheet",
         {u"--pdfa"_s, u"--mode"_s, u"each"_s},
         {true, PdfOutput::Fit::AsSetUp},
         "SetPdfOutput archival=true fit=as-set-up"},
        {"page width, active sheet",
         {u"--fit"_s, u"width"_s, u"--mode"_s, u"active"_s},
         {false, PdfOutput::Fit::PageWidth},
         "SetPdfOutput archival=false fit=page-width"},
        {"both, one page",
         {u"--fit"_s, u"page"_s, u"--pdfa"_s},
         {true, PdfOutput::Fit::OnePage},
         "SetPdfOutput archival=true fit=one-page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment env;
        installPdfPrinter();
        const QString book = env.writeFile(u"in/Q1.xlsx"_s, "described to the fake engine");
        const QString out = env.mkdir(u"out"_s);
        ConsoleRun r;
        FakeWorkbookLayout layout;
        layout.sheets = {FakeSheetSpec{u"Sales"_s, true, 5, 3, u"Region"_s, 0},
                         FakeSheetSpec{u"Costs"_s, true, 4, 2, u"Item"_s, 0}};
        r.engine.addWorkbook(TestEnvironment::windowsPath(book), layout);

        ASSERT_TRUE(r.parse(QStringList{u"--export"_s} + c.options + QStringList{u"--to"_s, out, book}));
        EXPECT_EQ(r.command.request().output, c.output);
        EXPECT_EQ(r.run(), CommandLineExport::kAllMade) << r.errText.toStdString();

        const QStringList set = r.engine.log.filter(u"SetPdfOutput"_s);
        EXPECT_EQ(set, QStringList{u"#0 "_s + QString::fromLatin1(c.logged)});
        ASSERT_FALSE(set.isEmpty());
        EXPECT_LT(r.engine.log.indexOf(set.first()),
                  r.engine.log.indexOf(QRegularExpression(u".*Workbooks.Open.*"_s)));
        ASSERT_FALSE(r.engine.jobs.isEmpty());
        for (const FakePrintJob& job : r.engine.jobs)
            EXPECT_EQ(job.output, c.output);
    }
}

// An engine that cannot make the PDFs asked for: one error line, exit status 1, no workbook
// opened and no PDF.
TEST(CommandLineRun, AnOutputTheEngineCannotMakeFailsTheRunBeforeAnyWorkbook)
{
    TestEnvironment env;
    installPdfPrinter();
    const QString book = env.writeFile(u"in/Q1.xlsx"_s, "described to the fake engine");
    const QString out = env.mkdir(u"out"_s);
    ConsoleRun r;
    FakeWorkbookLayout layout;
    layout.sheets = {FakeSheetSpec{u"Sales"_s, true, 5, 3, u"Region"_s, 0}};
    r.engine.addWorkbook(TestEnvironment::windowsPath(book), layout);
    r.engine.failOn(
        FakeOp::SetPdfOutput,
        RunTimeError::engineError(u"This spreadsheet engine cannot make archival or scaled PDFs."_s));

    ASSERT_TRUE(r.parse({u"--export"_s, u"--pdfa"_s, u"--to"_s, out, book}));
    EXPECT_EQ(r.run(), CommandLineExport::kSomeFailed);
    EXPECT_EQ(r.lines(),
              QStringList{u"orvelle: error: This spreadsheet engine cannot make archival or scaled PDFs."_s});
    EXPECT_TRUE(r.engine.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(out + u"/Q1.pdf"_s));
}

// Each problem is one line in the user's terms: the host path rather than the program's
// Windows path text, a line break in a name escaped, and where in the program only with
// --verbose.
TEST(CommandLineRun, ProblemsAreOneLineEachInTheUsersTerms)
{
    TestEnvironment env;
    installPdfPrinter();
    const QString book = env.writeFile(u"in/two\nlines.xlsx"_s, "described to the fake engine");
    const QString out = env.mkdir(u"out"_s);
    const QString windowsBook = TestEnvironment::windowsPath(book);

    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "plain");
        ConsoleRun r;
        r.engine.registry = &r.registry;
        r.engine.failOn(FakeOp::WorkbooksOpen,
                        RunTimeError::engineError(u"'"_s + windowsBook + u"' could not be found."_s));
        QStringList arguments{u"--export"_s, u"--to"_s, out, book};
        if (verbose)
            arguments.insert(1, u"--verbose"_s);
        ASSERT_TRUE(r.parse(arguments));
        EXPECT_EQ(r.run(), CommandLineExport::kSomeFailed);
        const QString shown = env.root() + u"/in/two\\nlines.xlsx"_s;
        QString error = u"orvelle: error: "_s + shown + u": '"_s + shown + u"' could not be found."_s;
        if (verbose)
            error += u" (in Quennet2021/08/31.Form1.PushButton2_Click at line 124)"_s;
        EXPECT_TRUE(r.lines().contains(u"orvelle: [1/1] Processing: "_s + shown)) << r.errText.toStdString();
        EXPECT_TRUE(r.lines().contains(error)) << r.errText.toStdString();
    }
}

} // namespace
