// SPDX-License-Identifier: GPL-3.0-or-later

// The export run end to end: the real spreadsheet engine, the real PDF printer and registry
// file, real workbooks in a private folder; the PDFs are read back with poppler. Needs the
// engine (never skipped) and, for the block of cells, an X display for the engine's window.

#include "ExportHarness.h"
#include "export/WorkbookPasswords.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/registry/RegistryFile.h"
#include "platform/uno/UnoEngine.h"
#include "printer/PrinterList.h"
#include "printer/PrinterSpooler.h"
#include "support/EngineStart.h"
#include "support/RealFiles.h"
#include "support/ScriptNames.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

void expectEngineStarts(UnoEngine& engine)
{
    if (const std::optional<RunTimeError> e = startEngine(engine))
        ADD_FAILURE() << "the engine does not start: " << e->description().toStdString();
}

QByteArray readAll(const QString& hostPath)
{
    QFile f(hostPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kFixtures = QStringLiteral(ORVELLE_FIXTURES_DIR);

class ExportEndToEnd : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_env = std::make_unique<TestEnvironment>();
        m_registry = std::make_unique<RegistryFile>();
        m_list = std::make_unique<PrinterList>();
        m_list->add({u"Kestrane PDF Writer"_s, u"CPW2:"_s});
        m_spooler = std::make_unique<PrinterSpooler>(*m_registry, *m_list);
        // Each test's engine has its own profile in the test's own folder. It is started before
        // the run, as the program's start-up check starts it, and a fresh profile's first start
        // gets a second try.
        m_engine = std::make_unique<UnoEngine>(*m_spooler);
        expectEngineStarts(*m_engine);
        m_fakes.fileSystem = &m_fileSystem;
        m_fakes.registry = m_registry.get();
        m_fakes.printers = m_spooler.get();
        m_fakes.engine = m_engine.get();
        m_run = std::make_unique<ExportRun>(m_controls.controls(), m_fakes.services(), m_reporter);
        m_out = m_env->mkdir(u"out"_s);
        m_books = m_env->mkdir(u"books"_s);
    }
    void TearDown() override
    {
        m_run.reset();
        m_engine->shutdown();
    }

    // Copies a fixture workbook beside the test's other files and lists it.
    QString addFixture(const QString& fixture, const QString& asName = {})
    {
        const QString target = m_books + u'/' + (asName.isEmpty() ? fixture : asName);
        QFile::copy(kFixtures + u'/' + fixture, target);
        m_controls.listView1.add(TestEnvironment::windowsPath(target));
        return target;
    }
    QString addOds(const QString& name, const QList<OdsSheet>& sheets)
    {
        const QString target = m_books + u'/' + name;
        WriteFlatOds(target, sheets);
        m_controls.listView1.add(TestEnvironment::windowsPath(target));
        return target;
    }
    void choose(int exportOption, int namingOption, bool toOutFolder)
    {
        m_controls.option[exportOption].setValue(true);
        m_controls.option[namingOption].setValue(true);
        if (toOutFolder) {
            m_controls.option[Option::ChosenFolder].setValue(true);
            m_controls.text1.setText(TestEnvironment::windowsPath(m_out) + u'\\');
        } else {
            m_controls.option[Option::BesideWorkbook].setValue(true);
        }
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const ShownMessage& m : m_fakes.ui.messages)
            texts.append(m.text);
        return texts;
    }
    QStringList pdfsIn(const QString& folder) const
    {
        return QDir(folder).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name);
    }
    std::string reportsText() const
    {
        std::string out;
        for (const Report& r : m_reporter.reports)
            out += r.location.toStdString() + std::to_string(r.lineTag) + ": " + r.description.toStdString() +
                   "\n";
        return out;
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<RegistryFile> m_registry;
    std::unique_ptr<PrinterList> m_list;
    std::unique_ptr<PrinterSpooler> m_spooler;
    std::unique_ptr<UnoEngine> m_engine;
    PosixFileSystem m_fileSystem;
    FakeForm1Controls m_controls;
    FakeServices m_fakes;
    RecordingReporter m_reporter;
    std::unique_ptr<ExportRun> m_run;
    QString m_out, m_books;
};

const QList<OdsSheet> kQuarter = {
    {u"North"_s, {{u"North region sales"_s}, {u"Widgets"_s, u"7"_s}}, true},
    {u"Hidden"_s, {{u"Top secret figures"_s}}, false},
    {u"South"_s, {{u"South region sales"_s}, {u"Gadgets"_s, u"95"_s}}, true},
    {u"Empty"_s, {}, true},
};

TEST_F(ExportEndToEnd, AllSheetsIntoOneFileNamedAfterTheWorkbook)
{
    addFixture(u"AverageTaxRates.xlsx"_s);
    addFixture(u"RepeatingRowsCols.xlsx"_s);
    choose(1, 5, true);

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(messages(), QStringList{u"Done."_s});
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"AverageTaxRates.pdf"_s, u"RepeatingRowsCols.pdf"_s}));
    EXPECT_EQ(Pdf::pageCount(m_out + u"/AverageTaxRates.pdf"_s), 3);
    EXPECT_EQ(Pdf::pageCount(m_out + u"/RepeatingRowsCols.pdf"_s), 4);
    EXPECT_EQ(m_registry->queryString(u"Software\\Kestrane PDF Writer"_s, u"OutputFile"_s),
              TestEnvironment::windowsPath(m_out + u"/RepeatingRowsCols.pdf"_s));
}

// Each visible sheet with something on it gets its own PDF beside the workbook, numbered by
// its position; the hidden sheet and the empty sheet make no PDF and leave their old files.
TEST_F(ExportEndToEnd, EachSheetBesideTheWorkbookPassingOverTheHiddenOne)
{
    addOds(u"Quarter.fods"_s, kQuarter);
    m_env->writeFile(u"books/Quarter_2.pdf"_s, "an older export");
    m_env->writeFile(u"books/Quarter_4.pdf"_s, "stale");
    choose(2, 5, false);

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(messages(), QStringList{u"Done."_s});
    EXPECT_EQ(pdfsIn(m_books),
              (QStringList{u"Quarter_1.pdf"_s, u"Quarter_2.pdf"_s, u"Quarter_3.pdf"_s, u"Quarter_4.pdf"_s}));
    const QString first = Pdf::text(m_books + u"/Quarter_1.pdf"_s);
    const QString third = Pdf::text(m_books + u"/Quarter_3.pdf"_s);
    EXPECT_EQ(Pdf::pageCount(m_books + u"/Quarter_1.pdf"_s), 1);
    EXPECT_TRUE(first.contains(u"North region sales"_s)) << first.toStdString();
    EXPECT_FALSE(first.contains(u"South"_s)) << first.toStdString();
    EXPECT_FALSE(first.contains(u"secret"_s)) << first.toStdString();
    EXPECT_TRUE(third.contains(u"South region sales"_s)) << third.toStdString();
    EXPECT_FALSE(third.contains(u"North"_s)) << third.toStdString();
    EXPECT_EQ(readAll(m_books + u"/Quarter_2.pdf"_s), QByteArray("an older export"));
    EXPECT_EQ(readAll(m_books + u"/Quarter_4.pdf"_s), QByteArray("stale"));
}

// Each sheet of a real workbook from another program: one single-page PDF per sheet, named
// after the sheet.
TEST_F(ExportEndToEnd, EachSheetOfAFixtureNamedAfterItsSheets)
{
    addFixture(u"RepeatingRowsCols.xlsx"_s);
    choose(2, 6, true);

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(pdfsIn(m_out),
              (QStringList{u"Sheet1.pdf"_s, u"Sheet2.pdf"_s, u"Sheet3.pdf"_s, u"Sheet4.pdf"_s}));
    for (const QString& pdf : pdfsIn(m_out))
        EXPECT_EQ(Pdf::pageCount(m_out + u'/' + pdf), 1) << pdf.toStdString();
}

// A workbook saved by the spreadsheet application with a hidden and a very hidden worksheet
// and a chart sheet: only the visible worksheet becomes a PDF, numbered by its position; the
// chart sheet makes none and leaves the file at its path alone.
TEST_F(ExportEndToEnd, EachSheetOfAFixturePassesOverHiddenAndVeryHiddenSheets)
{
    addFixture(u"any_sheets.xlsx"_s);
    m_env->writeFile(u"out/any_sheets_2.pdf"_s, "hidden");
    m_env->writeFile(u"out/any_sheets_3.pdf"_s, "very hidden");
    m_env->writeFile(u"out/any_sheets_4.pdf"_s, "chart");
    choose(2, 5, true);

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(messages(), QStringList{u"Done."_s});
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"any_sheets_1.pdf"_s, u"any_sheets_2.pdf"_s, u"any_sheets_3.pdf"_s,
                                          u"any_sheets_4.pdf"_s}));
    EXPECT_EQ(Pdf::pageCount(m_out + u"/any_sheets_1.pdf"_s), 1);
    EXPECT_EQ(readAll(m_out + u"/any_sheets_2.pdf"_s), QByteArray("hidden"));
    EXPECT_EQ(readAll(m_out + u"/any_sheets_3.pdf"_s), QByteArray("very hidden"));
    EXPECT_EQ(readAll(m_out + u"/any_sheets_4.pdf"_s), QByteArray("chart"));
}

TEST_F(ExportEndToEnd, ActiveSheetNamedAfterTheSheetShownFirst)
{
    // Saved by the spreadsheet application with its second sheet, "Tests", in front.
    addFixture(u"DateFormatTests.xlsx"_s);
    choose(3, 6, true);

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(pdfsIn(m_out), QStringList{u"Tests.pdf"_s});
    const QString active = Pdf::text(m_out + u"/Tests.pdf"_s);

    // The same sheet printed on its own in each-sheet mode holds the same text.
    m_controls.option[Option::EachSheet].setValue(true);
    m_controls.text1.setText(TestEnvironment::windowsPath(m_env->mkdir(u"each"_s)) + u'\\');
    m_run->PushButton2_Click();
    EXPECT_EQ(pdfsIn(m_env->root() + u"/each"_s), (QStringList{u"Flags.pdf"_s, u"Tests.pdf"_s}));
    EXPECT_EQ(active, Pdf::text(m_env->root() + u"/each/Tests.pdf"_s));
    EXPECT_NE(active, Pdf::text(m_env->root() + u"/each/Flags.pdf"_s));
}

// Accents in the workbook's and the sheet's names survive the whole way to the file name.
TEST_F(ExportEndToEnd, FileAndSheetNameKeepEveryCharacter)
{
    addFixture(u"utf8_03_Café.xlsx"_s);
    choose(3, 7, true);

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(pdfsIn(m_out), QStringList{u"utf8_03_Café - Café.pdf"_s});
    EXPECT_EQ(Pdf::pageCount(m_out + u"/utf8_03_Café - Café.pdf"_s), 1);
}

// A workbook that cannot be opened is reported once, with the engine's reason, and nothing is
// done for it: its old PDF stays; the workbooks around it are exported.
TEST_F(ExportEndToEnd, PasswordProtectedWorkbookIsReportedOnceAndSkipped)
{
    addFixture(u"AverageTaxRates.xlsx"_s, u"First.xlsx"_s);
    addFixture(u"password.xls"_s, u"Locked.xls"_s);
    addFixture(u"RepeatingRowsCols.xlsx"_s, u"Third.xlsx"_s);
    m_env->writeFile(u"out/Locked.pdf"_s, "the last good export");
    choose(1, 5, true);

    m_run->PushButton2_Click();

    ASSERT_EQ(m_reporter.reports.size(), 1) << reportsText();
    const Report& r = m_reporter.reports[0];
    EXPECT_EQ(r.location, u"in Quennet2021/08/31.Form1.PushButton2_Click "_s);
    EXPECT_EQ(r.lineTag, 124);
    EXPECT_TRUE(r.description.contains(u"password"_s, Qt::CaseInsensitive)) << r.description.toStdString();
    EXPECT_EQ(Pdf::pageCount(m_out + u"/First.pdf"_s), 3);
    EXPECT_EQ(Pdf::pageCount(m_out + u"/Third.pdf"_s), 4);
    EXPECT_EQ(readAll(m_out + u"/Locked.pdf"_s), QByteArray("the last good export"));
    EXPECT_EQ(messages(), QStringList{u"Done."_s});
}

// The user gives the password of a protected workbook in the prompt, the wrong one first; the
// next protected workbook of the run, which shares the password, opens without a prompt, and
// work ahead loads it. Each is printed as any other workbook.
TEST_F(ExportEndToEnd, ProtectedWorkbooksAreExportedWithThePasswordTheUserGives)
{
    addFixture(u"password.xls"_s, u"Locked.xls"_s);
    addFixture(u"AverageTaxRates.xlsx"_s, u"Plain.xlsx"_s);
    addFixture(u"encryptSHA512.xlsx"_s, u"Sealed.xlsx"_s);
    m_fakes.ui.nextPasswords = {u"not it"_s, u"password"_s};
    choose(1, 5, true);

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    QStringList prompts;
    for (const ShownPasswordBox& box : m_fakes.ui.passwordBoxes)
        prompts.append(box.prompt);
    EXPECT_EQ(prompts, (QStringList{WorkbookPasswords::prompt(u"Locked.xls"_s),
                                    WorkbookPasswords::wrongPrompt(u"Locked.xls"_s)}));
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"Locked.pdf"_s, u"Plain.pdf"_s, u"Sealed.pdf"_s}));
    EXPECT_GE(Pdf::pageCount(m_out + u"/Locked.pdf"_s), 1);
    EXPECT_GE(Pdf::pageCount(m_out + u"/Sealed.pdf"_s), 1);
    EXPECT_EQ(m_engine->documentsTakenAhead(), 2);
    EXPECT_EQ(messages(), QStringList{u"Done."_s});
}

// After a run over many workbooks the reports are all the user has to tell which ones failed:
// each names its workbook, whether it could not be opened or had nothing to print.
TEST_F(ExportEndToEnd, EveryReportNamesItsWorkbook)
{
    addFixture(u"simple09.xlsx"_s, u"Empty.xlsx"_s);
    addFixture(u"truncated_Book1.xlsx"_s, u"Damaged.xlsx"_s);
    addFixture(u"AverageTaxRates.xlsx"_s, u"Good.xlsx"_s);
    addFixture(u"password.xls"_s, u"Locked.xls"_s);
    addFixture(u"BadWorkbook.xlsx"_s, u"NoSheets.xlsx"_s);
    const QStringList failing = {u"Empty.xlsx"_s, u"Damaged.xlsx"_s, u"Locked.xls"_s, u"NoSheets.xlsx"_s};
    const struct
    {
        const char* mode;
        int option;
    } modes[] = {{"all sheets", 1}, {"active sheet", 3}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.mode);
        m_reporter.reports.clear();
        m_fakes.ui.messages.clear();
        choose(mode.option, 5, true);

        m_run->PushButton2_Click();

        ASSERT_EQ(m_reporter.reports.size(), failing.size()) << reportsText();
        for (qsizetype i = 0; i < failing.size(); ++i)
            EXPECT_TRUE(m_reporter.reports[i].description.contains(u'\'' + failing[i] + u'\''))
                << failing[i].toStdString() << ": " << reportsText();
        EXPECT_EQ(m_reporter.reports[0].location, u"in Quennet2021/08/31.Excel1.Print_PDF "_s);
        EXPECT_TRUE(m_reporter.reports[0].description.startsWith(u"Nothing to print in "_s)) << reportsText();
        EXPECT_EQ(m_reporter.reports[1].description,
                  u"The file 'Damaged.xlsx' is damaged or is not a workbook."_s);
        EXPECT_TRUE(
            m_reporter.reports[2].description.startsWith(u"The file 'Locked.xls' is password-protected."_s))
            << reportsText();
        EXPECT_EQ(pdfsIn(m_out), QStringList{u"Good.pdf"_s});
        EXPECT_EQ(messages(), QStringList{u"Done."_s});
    }
    EXPECT_EQ(m_reporter.reports[0].description,
              u"Nothing to print in the sheet 'Sheet1' of 'Empty.xlsx': the selected sheet is empty."_s);
}

// The user, played by the test, picks a block in the engine's own window by typing its
// address into the picker and pressing Enter; a second workbook's picker is cancelled with
// Escape.
TEST_F(ExportEndToEnd, BlockOfCellsPickedInTheEngineWindow)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "picking cells needs an X display (run under xvfb-run)";
    addOds(u"Pick.fods"_s, {{u"Data"_s,
                             {{u"Alpha"_s, u"Beta"_s, u"Gamma"_s},
                              {u"One"_s, u"Two"_s, u"Three"_s},
                              {u"Far"_s, u"Away"_s, u"Gone"_s}},
                             true}});
    addOds(u"Skip.fods"_s, {{u"Data"_s, {{u"Never"_s}}, true}});
    choose(4, 7, true);

    std::atomic<bool> stop = false;
    std::thread user([&stop] {
        const QStringList answers = {u"A1:B2"_s, QString()};
        for (const QString& answer : answers) {
            QString window;
            for (int i = 0; i < 600 && window.isEmpty() && !stop; ++i) {
                QProcess search;
                search.start(u"xdotool"_s,
                             {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"Highlight a block of cells"_s});
                search.waitForFinished(5000);
                window = QString::fromUtf8(search.readAllStandardOutput())
                             .split(u'\n', Qt::SkipEmptyParts)
                             .value(0);
                if (window.isEmpty())
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (window.isEmpty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            QProcess::execute(u"xdotool"_s, {u"windowfocus"_s, u"--sync"_s, window});
            if (!answer.isEmpty()) {
                QProcess::execute(u"xdotool"_s, {u"key"_s, u"--window"_s, window, u"ctrl+a"_s});
                QProcess::execute(u"xdotool"_s, {u"type"_s, u"--window"_s, window, answer});
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                QProcess::execute(u"xdotool"_s, {u"key"_s, u"--window"_s, window, u"Return"_s});
            } else {
                QProcess::execute(u"xdotool"_s, {u"key"_s, u"--window"_s, window, u"Escape"_s});
            }
            // Wait for this picker to go before looking for the next one.
            for (int i = 0; i < 100; ++i) {
                QProcess search;
                search.start(u"xdotool"_s,
                             {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"Highlight a block of cells"_s});
                search.waitForFinished(5000);
                if (QString::fromUtf8(search.readAllStandardOutput()).trimmed().isEmpty())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });

    m_run->PushButton2_Click();
    stop = true;
    user.join();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(messages(), QStringList{u"You did not select a range. Please try again."_s});
    EXPECT_EQ(pdfsIn(m_out), QStringList{u"Pick - Data.pdf"_s});
    const QString text = Pdf::text(m_out + u"/Pick - Data.pdf"_s);
    EXPECT_TRUE(text.contains(u"Alpha"_s) && text.contains(u"Two"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Gamma"_s) || text.contains(u"Far"_s)) << text.toStdString();
    EXPECT_TRUE(m_run->RangeCancelled());
}

// ---------------------------------------------------------------------------------------------
// The engine killed (-9) or stopped (SIGSTOP) at fixed points of a run of three workbooks in
// each-sheet mode; the second workbook meets the fault.

enum class Fault
{
    Kill,
    Stop
};
enum class FaultPoint
{
    DuringOpen,
    BetweenSheets,
    DuringPrint,
    BetweenWorkbooks
};

struct FaultCase
{
    const char* name;
    Fault fault;
    FaultPoint point;
    QString location; // where the one report comes from; empty: no report
    int tag;
    QStringList secondFresh; // the second workbook's PDFs printed by this run
    QStringList secondOlder; // its older files that must still be there, untouched
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c)
{
    return out << c.name;
}

const QString kPrintPdfLocation = u"in Quennet2021/08/31.Excel1.Print_PDF "_s;

const FaultCase kFaultCases[] = {
    {"KillDuringOpen",
     Fault::Kill,
     FaultPoint::DuringOpen,
     ExportRun::kLocation,
     124,
     {},
     {u"W2_1.pdf"_s, u"W2_2.pdf"_s}},
    {"StopDuringOpen",
     Fault::Stop,
     FaultPoint::DuringOpen,
     ExportRun::kLocation,
     124,
     {},
     {u"W2_1.pdf"_s, u"W2_2.pdf"_s}},
    {"KillBetweenSheets",
     Fault::Kill,
     FaultPoint::BetweenSheets,
     ExportRun::kLocation,
     132,
     {u"W2_1.pdf"_s},
     {u"W2_2.pdf"_s}},
    {"StopBetweenSheets",
     Fault::Stop,
     FaultPoint::BetweenSheets,
     ExportRun::kLocation,
     132,
     {u"W2_1.pdf"_s},
     {u"W2_2.pdf"_s}},
    // The older file of the sheet being printed went before the fault.
    {"KillDuringPrint", Fault::Kill, FaultPoint::DuringPrint, kPrintPdfLocation, 112, {}, {u"W2_2.pdf"_s}},
    {"StopDuringPrint", Fault::Stop, FaultPoint::DuringPrint, kPrintPdfLocation, 128, {}, {u"W2_2.pdf"_s}},
    // A new engine is ready before the next workbook needs one: nothing is lost.
    {"KillBetweenWorkbooks",
     Fault::Kill,
     FaultPoint::BetweenWorkbooks,
     {},
     0,
     {u"W2_1.pdf"_s, u"W2_2.pdf"_s},
     {}},
    {"StopBetweenWorkbooks",
     Fault::Stop,
     FaultPoint::BetweenWorkbooks,
     {},
     0,
     {u"W2_1.pdf"_s, u"W2_2.pdf"_s},
     {}},
};

// Passes everything on to the real printers; after the given job, the next question for the
// installed printers (the restore of the active printer) meets the fault.
class PrintersWithHook : public Printers
{
  public:
    explicit PrintersWithHook(Printers& real) : m_real(real) {}
    QList<PrinterInfo> installed() override
    {
        if (m_armed) {
            m_armed = false;
            hook();
        }
        return m_real.installed();
    }
    void print(const QString& printer, const QString& job, const QString& documentName) override
    {
        m_real.print(printer, job, documentName);
        m_armed = ++m_jobs == afterJob;
    }
    PrinterTurn& turn() override { return m_real.turn(); }
    int afterJob = 0;
    std::function<void()> hook = [] {};

  private:
    Printers& m_real;
    int m_jobs = 0;
    bool m_armed = false;
};

// Passes everything on to the real registry file; the given hand-over's closing of the key
// meets the fault.
class RegistryWithHook : public Registry
{
  public:
    explicit RegistryWithHook(Registry& real) : m_real(real) {}
    long createKeyEx(RegKey root, const QByteArray& subKey, std::uint32_t options, std::uint32_t access,
                     RegKey* result) override
    {
        return m_real.createKeyEx(root, subKey, options, access, result);
    }
    long setValueEx(RegKey key, const QByteArray& name, std::uint32_t type, const QByteArray& data,
                    std::uint32_t length) override
    {
        return m_real.setValueEx(key, name, type, data, length);
    }
    long closeKey(RegKey key) override
    {
        const long result = m_real.closeKey(key);
        if (++m_closes == atClose)
            hook();
        return result;
    }
    std::optional<QString> queryString(const QString& subKey, const QString& name) override
    {
        return m_real.queryString(subKey, name);
    }
    int atClose = 0;
    std::function<void()> hook = [] {};

  private:
    Registry& m_real;
    int m_closes = 0;
};

// A killed process stays a zombie until its parent, the engine's owner, reaps it; it can be
// reaped once its last thread is gone too.
void waitUntilDead(pid_t pid)
{
    for (int i = 0; i < 500; ++i) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const bool zombie = close > 0 && text.size() > close + 2 && text[close + 2] == 'Z';
        if (zombie &&
            QDir(u"/proc/%1/task"_s.arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() <= 1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the engine did not die";
}

// The real engine without load ahead: a document loaded ahead would move where a stopped engine
// is first met (the open may take it without a call), and so the tag of the one report. The
// faults of load ahead itself are tested apart.
class EngineWithoutLoadAhead : public ExcelEngine
{
  public:
    explicit EngineWithoutLoadAhead(ExcelEngine& engine) : m_engine(engine) {}
    std::shared_ptr<ExcelApplication> createApplication() override { return m_engine.createApplication(); }
    std::shared_ptr<ExcelApplication> getActiveApplication() override
    {
        return m_engine.getActiveApplication();
    }

  private:
    ExcelEngine& m_engine;
};

class EngineFaults : public ExportEndToEnd, public ::testing::WithParamInterface<FaultCase>
{
  protected:
    void SetUp() override
    {
        ExportEndToEnd::SetUp();
        // Short deadlines: a stopped engine costs one of them.
        UnoEngineOptions options;
        options.callDeadline = std::chrono::seconds(5);
        options.openDeadline = std::chrono::seconds(10);
        options.printDeadline = std::chrono::seconds(10);
        m_engine->shutdown();
        m_printersWithHook = std::make_unique<PrintersWithHook>(*m_spooler);
        m_registryWithHook = std::make_unique<RegistryWithHook>(*m_registry);
        m_engine = std::make_unique<UnoEngine>(*m_printersWithHook, options);
        expectEngineStarts(*m_engine);
        m_withoutLoadAhead = std::make_unique<EngineWithoutLoadAhead>(*m_engine);
        m_fakes.engine = m_withoutLoadAhead.get();
        m_fakes.printers = m_printersWithHook.get();
        m_fakes.registry = m_registryWithHook.get();
        m_run = std::make_unique<ExportRun>(m_controls.controls(), m_fakes.services(), m_reporter);
    }
    void TearDown() override
    {
        ExportEndToEnd::TearDown();
        m_engine.reset();
    }

    std::unique_ptr<PrintersWithHook> m_printersWithHook;
    std::unique_ptr<RegistryWithHook> m_registryWithHook;
    std::unique_ptr<EngineWithoutLoadAhead> m_withoutLoadAhead;
};

TEST_P(EngineFaults, CostTheWorkbookThatMeetsThemOneReportAndNoFile)
{
    const FaultCase& c = GetParam();
    for (const QString& book : {u"W1"_s, u"W2"_s, u"W3"_s}) {
        addOds(book + u".fods"_s, {{u"First"_s, {{book + u" first sheet"_s}}, true},
                                   {u"Second"_s, {{book + u" second sheet"_s}}, true}});
    }
    choose(2, 5, true);
    for (const QString& name : {u"W2_1.pdf"_s, u"W2_2.pdf"_s})
        m_env->writeFile(u"out/"_s + name, "older");

    const pid_t engine = static_cast<pid_t>(m_engine->enginePid());
    ASSERT_GT(engine, 0);
    bool struck = false;
    auto strike = [&] {
        if (struck)
            return;
        struck = true;
        if (c.fault == Fault::Kill) {
            ::kill(engine, SIGKILL);
            waitUntilDead(engine);
        } else {
            ::kill(engine, SIGSTOP);
        }
    };
    // Pointer changes of a workbook: 114, around its open (two), 324, 334.
    int pointerChanges = 0;
    m_controls.window.onMousePointer = [&](int) {
        ++pointerChanges;
        if ((c.point == FaultPoint::BetweenWorkbooks && pointerChanges == 5) ||
            (c.point == FaultPoint::DuringOpen && pointerChanges == 7))
            strike();
    };
    if (c.point == FaultPoint::BetweenSheets) {
        m_printersWithHook->afterJob = 3;
        m_printersWithHook->hook = strike;
    }
    if (c.point == FaultPoint::DuringPrint) {
        m_registryWithHook->atClose = 3;
        m_registryWithHook->hook = strike;
    }

    m_run->PushButton2_Click();

    EXPECT_TRUE(struck);
    if (c.location.isEmpty()) {
        EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    } else {
        ASSERT_EQ(m_reporter.reports.size(), 1) << reportsText();
        const Report& r = m_reporter.reports.first();
        EXPECT_EQ(r.location, c.location);
        EXPECT_EQ(r.lineTag, c.tag) << r.description.toStdString();
        EXPECT_TRUE(r.description.endsWith(u" (workbook 'W2.fods')"_s)) << r.description.toStdString();
    }
    EXPECT_EQ(messages(), QStringList{u"Done."_s});
    // The other workbooks' PDFs are those of a run without the fault.
    QStringList expected = {u"W1_1.pdf"_s, u"W1_2.pdf"_s, u"W3_1.pdf"_s, u"W3_2.pdf"_s};
    expected += c.secondFresh + c.secondOlder;
    expected.sort();
    EXPECT_EQ(pdfsIn(m_out), expected);
    const QStringList sheetText = {u"first sheet"_s, u"second sheet"_s};
    for (const QString& book : {u"W1"_s, u"W2"_s, u"W3"_s}) {
        for (int i = 1; i <= 2; ++i) {
            const QString name = u"%1_%2.pdf"_s.arg(book).arg(i);
            const QString path = m_out + u'/' + name;
            if (c.secondOlder.contains(name)) {
                EXPECT_EQ(readAll(path), QByteArray("older")) << name.toStdString();
            } else if (book != u"W2"_s || c.secondFresh.contains(name)) {
                EXPECT_EQ(Pdf::pageCount(path), 1) << name.toStdString();
                EXPECT_TRUE(Pdf::text(path).contains(book + u' ' + sheetText[i - 1])) << name.toStdString();
            }
        }
    }
    EXPECT_NE(static_cast<pid_t>(m_engine->enginePid()), engine);
}

INSTANTIATE_TEST_SUITE_P(KillAndStop, EngineFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Names in every script, end to end: a workbook in a folder named in one script, one sheet
// named in each, exported sheet by sheet under each naming rule, beside the workbook and into
// a chosen folder itself named in another script.
struct ScriptNaming
{
    const char* name;
    int namingOption;
    bool toOutFolder;
};

void PrintTo(const ScriptNaming& n, std::ostream* os)
{
    *os << n.name;
}

class ExportScriptNames : public ExportEndToEnd, public ::testing::WithParamInterface<ScriptNaming>
{
};

TEST_P(ExportScriptNames, EverySheetReachesItsOwnPdf)
{
    const ScriptNaming& naming = GetParam();
    const QString bookName =
        u"\u0391\u03C0\u03BF\u03B4\u03BF\u03C7\u03AD\u03C2 \u041E\u0442\u0447\u0451\u0442"_s;
    m_env->mkdir(u"books/\u58F2\u4E0A"_s);
    QList<OdsSheet> sheets;
    for (const ScriptName& s : scriptNames())
        sheets.append({s.text, {{u"Marker "_s + QString::fromLatin1(s.label)}}, true});
    const QString book = addOds(u"\u58F2\u4E0A/"_s + bookName + u".fods"_s, sheets);
    // A workbook whose host name is not UTF-8 shows "?" in the list: it fails on its own, clearly.
    m_env->writeRawFile("books/" + rawHostName() + ".fods", readAll(book));
    m_controls.listView1.add(TestEnvironment::windowsPath(m_books) + u'\\' + rawHostNameText() + u".fods"_s);
    choose(2, naming.namingOption, false);
    QString folder = m_books + u"/\u58F2\u4E0A"_s;
    if (naming.toOutFolder) {
        folder = m_env->mkdir(u"out/\u062A\u0642\u0627\u0631\u064A\u0631 \U0001F4CA"_s);
        choose(2, naming.namingOption, true);
        m_controls.text1.setText(TestEnvironment::windowsPath(folder) + u'\\');
    }

    m_run->PushButton2_Click();

    // One PDF per sheet, each named as the rule says and holding that sheet alone.
    QStringList expected;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QString& sheet = sheets[i].name;
        switch (naming.namingOption) {
        case 5:
            expected.append(bookName + u'_' + QString::number(i + 1) + u".pdf"_s);
            break;
        case 6:
            expected.append(sheet + u".pdf"_s);
            break;
        default:
            expected.append(bookName + u" - "_s + sheet + u".pdf"_s);
            break;
        }
    }
    QStringList written = pdfsIn(folder);
    written.sort();
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(written, sortedExpected);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QString text = Pdf::text(folder + u'/' + expected[i]);
        for (qsizetype j = 0; j < sheets.size(); ++j) {
            const QString marker = u"Marker "_s + QString::fromLatin1(scriptNames()[size_t(j)].label);
            EXPECT_EQ(text.contains(marker), i == j) << expected[i].toStdString() << " holds "
                                                     << marker.toStdString() << ": " << text.toStdString();
        }
    }
    // The progress text named the workbook as it is named.
    EXPECT_TRUE(m_controls.progressBar1.texts.contains(ExportRun::kProcessing + bookName + u".fods"_s));

    // The workbook that cannot be named is reported once; no PDF for it, nothing else lost.
    ASSERT_EQ(m_reporter.reports.size(), 1) << reportsText();
    EXPECT_TRUE(m_reporter.reports[0].description.contains(rawHostNameText() + u".fods"_s)) << reportsText();
    EXPECT_TRUE(pdfsIn(m_books).filter(u"Bericht"_s).isEmpty());
    EXPECT_EQ(messages(), QStringList{u"Done."_s});
}

INSTANTIATE_TEST_SUITE_P(NamingAndLocation, ExportScriptNames,
                         ::testing::Values(ScriptNaming{"NumberedBesideTheWorkbook", 5, false},
                                           ScriptNaming{"SheetNameBesideTheWorkbook", 6, false},
                                           ScriptNaming{"BookAndSheetBesideTheWorkbook", 7, false},
                                           ScriptNaming{"NumberedInTheFolder", 5, true},
                                           ScriptNaming{"SheetNameInTheFolder", 6, true},
                                           ScriptNaming{"BookAndSheetInTheFolder", 7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Loading the next workbook ahead, during the wait after each workbook, on the real engine:
// the next open takes the document only while the file and the list entry are unchanged.
// The engine as the run sees it, telling the test when the run asks for a load ahead.
class RequestHook : public ExcelEngine
{
  public:
    explicit RequestHook(ExcelEngine& engine) : m(engine) {}
    std::shared_ptr<ExcelApplication> createApplication() override { return m.createApplication(); }
    std::shared_ptr<ExcelApplication> getActiveApplication() override { return m.getActiveApplication(); }
    void loadAhead(const QString& path, NextUse use) override
    {
        m.loadAhead(path, use);
        if (afterRequest)
            std::exchange(afterRequest, nullptr)();
    }
    void discardLoadAhead() override { m.discardLoadAhead(); }
    std::function<void()> afterRequest; // once, right after the next request
    ExcelEngine& m;
};

class LoadAheadEndToEnd : public ExportEndToEnd
{
  protected:
    void SetUp() override
    {
        ExportEndToEnd::SetUp();
        m_hook = std::make_unique<RequestHook>(*m_engine);
        m_fakes.engine = m_hook.get();
        m_run = std::make_unique<ExportRun>(m_controls.controls(), m_fakes.services(), m_reporter);
    }
    void TearDown() override
    {
        ExportEndToEnd::TearDown();
        m_hook.reset();
    }
    // Runs edit once, in the wait after the first workbook, while the next one is loaded ahead.
    void duringFirstWait(std::function<void()> edit) { m_hook->afterRequest = std::move(edit); }
    QString addText(const QString& name, const QString& text)
    {
        return addOds(name, {{u"Data"_s, {{text}}, true}});
    }
    std::unique_ptr<RequestHook> m_hook;
};

TEST_F(LoadAheadEndToEnd, EveryWorkbookAfterTheFirstIsTakenFromTheLoadAhead)
{
    addText(u"A.fods"_s, u"First book"_s);
    addFixture(u"AverageTaxRates.xlsx"_s, u"B.xlsx"_s);
    addFixture(u"12561-1.xls"_s, u"C.xls"_s);
    choose(1, 5, true);

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"A.pdf"_s, u"B.pdf"_s, u"C.pdf"_s}));
    EXPECT_EQ(Pdf::pageCount(m_out + u"/B.pdf"_s), 3);
    EXPECT_EQ(m_engine->documentsTakenAhead(), 2);
}

// A workbook rewritten in place, or replaced by another file of the same size, while it was
// loaded ahead is loaded afresh: its PDF shows what the file holds now.
TEST_F(LoadAheadEndToEnd, AWorkbookReplacedDuringTheWaitIsLoadedAfresh)
{
    const struct
    {
        const char* how;
        bool rename;
    } cases[] = {{"rewritten in place", false}, {"replaced by rename", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QString out = m_env->mkdir(QString::fromLatin1(c.rename ? "out-renamed" : "out-rewritten"));
        m_out = out;
        m_controls.listView1.clear();
        addText(u"A.fods"_s, u"First book"_s);
        const QString b = addText(u"B.fods"_s, u"Old contents"_s);
        choose(1, 5, true);
        const int takenBefore = m_engine->documentsTakenAhead();
        duringFirstWait([&] {
            if (c.rename) {
                WriteFlatOds(b + u".new"_s, {{u"Data"_s, {{u"New contents"_s}}, true}});
                QFile::remove(b);
                QFile::rename(b + u".new"_s, b);
            } else {
                WriteFlatOds(b, {{u"Data"_s, {{u"New contents, longer"_s}}, true}});
            }
        });

        m_run->PushButton2_Click();

        EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
        const QString text = Pdf::text(out + u"/B.pdf"_s);
        EXPECT_TRUE(text.contains(u"New contents"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"Old contents"_s)) << text.toStdString();
        EXPECT_EQ(m_engine->documentsTakenAhead(), takenBefore);
    }
}

// Renderings made ahead and not (or not yet) handed over, anywhere in the engine's job folders.
QStringList renderingsLeftAhead()
{
    QStringList left;
    QDirIterator it(QDir::tempPath(), {u"ahead-*.pdf"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        left.append(it.next());
    return left;
}

// In all-sheets mode the whole workbook's print is rendered ahead too, and the print hands that
// rendering over: the PDFs must be the ones a run that renders nothing ahead makes, page by
// page, over workbooks with print areas, repeated rows, pictures, charts, hidden sheets and
// several page orientations.
TEST_F(LoadAheadEndToEnd, APrintRenderedAheadIsThePrintTheRunWouldRender)
{
    const QStringList fixtures = {
        u"AverageTaxRates.xlsx"_s,      u"12561-1.xls"_s,    u"RepeatingRowsCols.xlsx"_s,
        u"SimpleWithPrintArea.xls"_s,   u"picture.xlsx"_s,   u"landscape01.xlsx"_s,
        u"xls_cross_sheet_chart.xls"_s, u"any_sheets.xlsx"_s};
    addText(u"First.fods"_s, u"First book"_s);
    for (const QString& fixture : fixtures)
        addFixture(fixture);
    choose(1, 5, true);

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(m_engine->printsRenderedAhead(), fixtures.size());
    EXPECT_EQ(renderingsLeftAhead(), QStringList());

    const QString ahead = m_out;
    m_out = m_env->mkdir(u"out-nothing-ahead"_s);
    choose(1, 5, true);
    EngineWithoutLoadAhead plainEngine(*m_engine);
    m_fakes.engine = &plainEngine;
    ExportRun plain(m_controls.controls(), m_fakes.services(), m_reporter);
    plain.PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(m_engine->printsRenderedAhead(), fixtures.size());
    ASSERT_EQ(pdfsIn(ahead), pdfsIn(m_out));
    for (const QString& pdf : pdfsIn(m_out)) {
        SCOPED_TRACE(pdf.toStdString());
        const int pages = Pdf::pageCount(m_out + u'/' + pdf);
        ASSERT_EQ(Pdf::pageCount(ahead + u'/' + pdf), pages);
        for (int page = 0; page < pages; ++page)
            EXPECT_EQ(Pdf::text(ahead + u'/' + pdf, page), Pdf::text(m_out + u'/' + pdf, page)) << page;
    }
}

// A rendering made ahead serves only a print of the whole workbook: with the mode changed to
// each sheet during the wait, the next workbook's sheets are printed one by one as always, and
// the rendering is thrown away.
TEST_F(LoadAheadEndToEnd, AModeChangedDuringTheWaitLeavesTheRenderingUnused)
{
    addText(u"A.fods"_s, u"First book"_s);
    addOds(u"B.fods"_s, {{u"North"_s, {{u"north text"_s}}, true}, {u"South"_s, {{u"south text"_s}}, true}});
    choose(1, 5, true);
    duringFirstWait([&] {
        m_controls.option[Option::AllSheets].setValue(false);
        m_controls.option[Option::EachSheet].setValue(true);
    });

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"A.pdf"_s, u"B_1.pdf"_s, u"B_2.pdf"_s}));
    EXPECT_TRUE(Pdf::text(m_out + u"/B_2.pdf"_s).contains(u"south text"_s));
    EXPECT_EQ(Pdf::pageCount(m_out + u"/B_1.pdf"_s), 1);
    EXPECT_EQ(m_engine->documentsTakenAhead(), 1);
    EXPECT_EQ(m_engine->printsRenderedAhead(), 0);
    EXPECT_EQ(renderingsLeftAhead(), QStringList());
}

// Work ahead that takes longer than an ordinary call may (here a 2,048-page workbook, loaded and
// rendered ahead in seconds, under a 1 s call deadline) never makes the calls that follow the
// wait look hung: no engine is stopped, nothing is reported, and the rendering is used.
TEST_F(LoadAheadEndToEnd, WorkAheadLongerThanACallDeadlineIsNotTakenForAHang)
{
    UnoEngineOptions options;
    options.callDeadline = std::chrono::seconds(1);
    m_engine->shutdown();
    m_engine = std::make_unique<UnoEngine>(*m_spooler, options);
    expectEngineStarts(*m_engine);
    m_fakes.engine = m_engine.get();
    ExportRun run(m_controls.controls(), m_fakes.services(), m_reporter);
    addText(u"A.fods"_s, u"First book"_s);
    addFixture(u"53105.xlsx"_s, u"Wide.xlsx"_s);
    choose(1, 5, true);
    const qint64 engine = m_engine->enginePid();

    run.PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"A.pdf"_s, u"Wide.pdf"_s}));
    EXPECT_EQ(m_engine->printsRenderedAhead(), 1);
    EXPECT_EQ(m_engine->enginePid(), engine);
}

// The list edited during the wait: a removed entry is not exported, and moved entries are
// exported in their new order (the last print's path is in the registry).
TEST_F(LoadAheadEndToEnd, ListEntriesRemovedOrMovedDuringTheWait)
{
    addText(u"A.fods"_s, u"First book"_s);
    addText(u"B.fods"_s, u"Second book"_s);
    addText(u"C.fods"_s, u"Third book"_s);
    choose(1, 5, true);
    duringFirstWait([&] { m_controls.listView1.remove(2); });

    m_run->PushButton2_Click();

    // The loop's bound was read before: the position past the shortened list fails its read.
    ASSERT_EQ(m_reporter.reports.size(), 1) << reportsText();
    EXPECT_EQ(m_reporter.reports[0].lineTag, 118);
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"A.pdf"_s, u"C.pdf"_s}));
    EXPECT_TRUE(Pdf::text(m_out + u"/C.pdf"_s).contains(u"Third book"_s));

    m_out = m_env->mkdir(u"out-moved"_s);
    m_reporter.reports.clear();
    choose(1, 5, true);
    m_controls.listView1.clear();
    const QString b = m_books + u"/B.fods"_s;
    const QString c = m_books + u"/C.fods"_s;
    addText(u"A.fods"_s, u"First book"_s);
    m_controls.listView1.add(TestEnvironment::windowsPath(b));
    m_controls.listView1.add(TestEnvironment::windowsPath(c));
    duringFirstWait([&] {
        m_controls.listView1.setItemText(2, TestEnvironment::windowsPath(c));
        m_controls.listView1.setItemText(3, TestEnvironment::windowsPath(b));
    });

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"A.pdf"_s, u"B.pdf"_s, u"C.pdf"_s}));
    EXPECT_EQ(m_registry->queryString(u"Software\\Kestrane PDF Writer"_s, u"OutputFile"_s),
              TestEnvironment::windowsPath(m_out + u"/B.pdf"_s));
}

// The engine killed while it loads the next workbook ahead: that load is lost and nothing
// else; the next workbook is opened on a restarted engine, and nothing is reported.
TEST_F(LoadAheadEndToEnd, AnEngineKilledDuringALoadAheadCostsOnlyThatLoad)
{
    addText(u"A.fods"_s, u"First book"_s);
    addFixture(u"AverageTaxRates.xlsx"_s, u"B.xlsx"_s);
    addText(u"C.fods"_s, u"Third book"_s);
    choose(1, 5, true);
    const pid_t engine = static_cast<pid_t>(m_engine->enginePid());
    duringFirstWait([&] { ::kill(engine, SIGKILL); });

    m_run->PushButton2_Click();

    EXPECT_TRUE(m_reporter.reports.isEmpty()) << reportsText();
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"A.pdf"_s, u"B.pdf"_s, u"C.pdf"_s}));
    EXPECT_EQ(Pdf::pageCount(m_out + u"/B.pdf"_s), 3);
    EXPECT_NE(static_cast<pid_t>(m_engine->enginePid()), engine);
    EXPECT_EQ(messages(), QStringList{u"Done."_s});
}

// A damaged or password-protected workbook loaded ahead is reported by its open exactly as
// without the load ahead (the same text and tag), and the workbook after it is still taken.
TEST_F(LoadAheadEndToEnd, ALoadAheadOfAFileThatDoesNotOpenIsReportedOnlyByItsOpen)
{
    addText(u"A.fods"_s, u"First book"_s);
    addFixture(u"truncated_Book1.xlsx"_s, u"Damaged.xlsx"_s);
    addText(u"B.fods"_s, u"Second book"_s);
    addFixture(u"password.xls"_s, u"Locked.xls"_s);
    addText(u"C.fods"_s, u"Third book"_s);
    choose(1, 5, true);

    m_run->PushButton2_Click();

    ASSERT_EQ(m_reporter.reports.size(), 2) << reportsText();
    EXPECT_EQ(m_reporter.reports[0].lineTag, 124);
    EXPECT_EQ(m_reporter.reports[0].description,
              u"The file 'Damaged.xlsx' is damaged or is not a workbook."_s);
    EXPECT_EQ(m_reporter.reports[1].lineTag, 124);
    EXPECT_TRUE(
        m_reporter.reports[1].description.startsWith(u"The file 'Locked.xls' is password-protected."_s))
        << reportsText();
    EXPECT_EQ(pdfsIn(m_out), (QStringList{u"A.pdf"_s, u"B.pdf"_s, u"C.pdf"_s}));
    // After a workbook that does not open there is no wait, so B and C are loaded as always.
    EXPECT_EQ(m_engine->documentsTakenAhead(), 0);
}
