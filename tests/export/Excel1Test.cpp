// SPDX-License-Identifier: GPL-3.0-or-later

#include "export/Excel1.h"
#include "common/Trap.h"
#include "platform/Ansi.h"
#include "platform/HostPath.h"
#include "platform/registry/PrinterTurnLock.h"
#include "platform/registry/RegistryFile.h"
#include "printer/PrinterSpooler.h"
#include "support/FakeControls.h"
#include "support/FakeEngine.h"
#include "support/FakePrinterTurn.h"
#include "support/FakePrinters.h"
#include "support/FakeRegistry.h"
#include "support/FakeUi.h"
#include "support/RecordingReporter.h"
#include "support/ScriptNames.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The exact location text that every report from Print_PDF must carry, trailing space included;
// the tests compare it with plain equality, so one changed character fails them.
const QString kLocation = QStringLiteral("in Quennet2021/08/31.Excel1.Print_PDF ");
// The Windows path under which each fixture registers the three-sheet workbook with the fake
// engine and then opens it.
const QString kBook = QStringLiteral("C:\\data\\Q1.xlsx");
// The printer that is active before each export; the tests expect Print_PDF to set it back
// afterwards, whether the print worked or failed.
const QString kOffice = QStringLiteral("Office Printer on LPT1:");
// The "name on port" form that PrinterNameWithPort builds for the PDF printer when it is listed on
// port CPW2:, and that the engine's active printer takes during the job.
const QString kPdfOnPort = QStringLiteral("Kestrane PDF Writer on CPW2:");

// Every test starts from this layout: three visible sheets, each with its own A1 text, so the
// content of a rendered PDF shows which sheets went into the job.
FakeWorkbookLayout threeSheets()
{
    FakeWorkbookLayout layout;
    layout.sheets = {{QStringLiteral("North"), true, 4, 3, QStringLiteral("north a1")},
                     {QStringLiteral("South"), true, 2, 2, QStringLiteral("south a1")},
                     {QStringLiteral("Notes"), true, 1, 1, QStringLiteral("notes a1")}};
    // With index 2 active, the selected-sheets print in the first PrintPdfTest case expects South
    // alone, the second of the three sheets.
    layout.activeSheet = 2;
    return layout;
}

// The real hand-over: the registry file and the PDF writer in a private home, the engine a fake
// that renders each job as a small PDF and hands it to the printer.
// The engine's printer switches and print jobs, in order, without the object each was made on.
QStringList printerCallsOf(const FakeEngine& engine)
{
    QStringList out;
    // A log line with no space gives indexOf -1, so mid(0) keeps the whole line rather than
    // dropping part of it.
    for (const QString& line : engine.log) {
        // "ActivePrinter" matches both the read and the "ActivePrinter=" writes, and "PrintOut"
        // matches the Workbook, SelectedSheets and Range print-outs, so the list keeps the order
        // of switches and jobs.
        if (line.contains(QStringLiteral("ActivePrinter")) || line.contains(QStringLiteral("PrintOut")))
            out.append(line.mid(line.indexOf(u' ') + 1));
    }
    return out;
}

// The fixture joins the real registry file and spooler to a fake engine, so each test runs the
// whole hand-over from registry value to written PDF without a real spreadsheet program.
class PrintPdfTest : public ::testing::Test
{
  protected:
    PrintPdfTest()
    {
        // Lists the PDF printer on CPW2:, so that PrinterNameWithPort resolves to kPdfOnPort in
        // these tests.
        PrinterList().add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")});
        // The fake engine passes its rendered jobs to the spooler, and the spooler reads the
        // output path from the same registry file that Print_PDF writes to.
        engine.printers = &spooler;
        engine.registry = &registry;
        engine.addWorkbook(kBook, threeSheets());
        app = engine.createApplication();
        app->workbooksOpen(kBook);
        // Setting kOffice first gives Print_PDF a previous printer that it must restore after the
        // job.
        app->setActivePrinter(kOffice);
        // The setup calls are cleared so that printerCalls() starts with Print_PDF's own first
        // read of the active printer.
        engine.log.clear();
    }

    // Creates the out folder if needed and returns a backslashed Windows path inside it; with an
    // empty name the result is the folder followed by a backslash, which the script-name test uses
    // to list the folder.
    QString outPath(const QString& name)
    {
        return TestEnvironment::windowsPath(env.mkdir(QStringLiteral("out"))) + u'\\' + name;
    }
    // A path that cannot be mapped to the host gives an empty string, which readAll then reads as
    // an empty array, so content checks fail instead of throwing.
    QString hostOf(const QString& windowsPath) { return HostPath::toHost(windowsPath).value_or(QString()); }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        // A file that is missing or unreadable gives an empty array, so checks with startsWith and
        // contains fail cleanly when no PDF was written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::optional<QString> handedOver(const QString& value)
    {
        // Opens the registry file anew by its path, so the test reads what is stored there;
        // nullopt if the value is absent.
        return RegistryFile(registry.filePath())
            .queryString(QStringLiteral("Software\\Kestrane PDF Writer"), value);
    }
    QStringList printerCalls() const { return printerCallsOf(engine); }

    TestEnvironment env;
    RegistryFile registry;
    // Members are built in declaration order, and the spooler binds to registry in its
    // initializer; registry must therefore stay declared above spooler.
    PrinterSpooler spooler{registry};
    FakeEngine engine;
    RecordingReporter reporter;
    std::shared_ptr<ExcelApplication> app;
};

TEST_F(PrintPdfTest, WholeWorkbookAndSelectedSheetsReachThePdfAtTheirPath)
{
    struct Case
    {
        bool whole;
        QString printOut;
        QStringList sheets;
    };
    // The whole-workbook case expects all three sheets in one job; the selected-sheets case
    // expects only the active sheet, South.
    const Case cases[] = {
        {true,
         QStringLiteral("Workbook.PrintOut"),
         {QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("Notes")}},
        {false, QStringLiteral("SelectedSheets.PrintOut"), {QStringLiteral("South")}},
    };
    for (const Case& c : cases) {
        // Log and jobs are cleared for each case, so the second case's checks see only its own
        // calls and its single job.
        engine.log.clear();
        engine.jobs.clear();
        const QString path = outPath(c.whole ? QStringLiteral("all.pdf") : QStringLiteral("selected.pdf"));

        Excel1::Print_PDF(registry, spooler, reporter, *app, path, c.whole);

        EXPECT_TRUE(reporter.reports.isEmpty());
        // The required order: read the current printer, switch to the PDF printer, print, and then
        // switch back to kOffice.
        EXPECT_EQ(printerCalls(),
                  (QStringList{QStringLiteral("ActivePrinter"), QStringLiteral("ActivePrinter=") + kPdfOnPort,
                               c.printOut, QStringLiteral("ActivePrinter=") + kOffice}));
        ASSERT_EQ(engine.jobs.size(), 1);
        EXPECT_EQ(engine.jobs[0].printer, kPdfOnPort);
        EXPECT_EQ(engine.jobs[0].sheets, c.sheets);
        EXPECT_EQ(engine.jobs[0].copies, 1);
        EXPECT_TRUE(engine.jobs[0].collate);
        EXPECT_EQ(engine.jobs[0].outputFile, path); // handed over before the job started
        const QByteArray pdf = readAll(hostOf(path));
        // The spooler has written a real PDF at the path, and each expected sheet's name appears
        // in it as Latin-1 bytes.
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        for (const QString& sheet : c.sheets)
            EXPECT_TRUE(pdf.contains(sheet.toLatin1())) << qPrintable(sheet);
        // Both values stay in the registry after the job; the hand-over is not undone once
        // printing is finished.
        EXPECT_EQ(handedOver(QStringLiteral("OutputFile")), path);
        EXPECT_EQ(handedOver(QStringLiteral("BypassSaveAs")), QStringLiteral("1"));
        EXPECT_EQ(app->activePrinter(), kOffice);
    }
}

TEST_F(PrintPdfTest, EachSheetGoesToItsOwnPathAndTheLastPathStays)
{
    auto book = app->activeWorkbook();
    QStringList paths;
    for (const auto& sheet : book->worksheets()) {
        // Selecting one sheet at a time makes each selected-sheets print hold just that sheet.
        sheet->select();
        // Each file is named by the sheet's own index, so no two of the three paths are the same.
        paths.append(outPath(QStringLiteral("Q1_%1.pdf").arg(sheet->index())));
        Excel1::Print_PDF(registry, spooler, reporter, *app, paths.last(), false);
    }
    EXPECT_TRUE(reporter.reports.isEmpty());
    const char* sheets[] = {"North", "South", "Notes"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray pdf = readAll(hostOf(paths[i]));
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(pdf.contains(sheets[j]), i == j) << paths[i].toStdString() << " " << sheets[j];
    }
    // OutputFile is left at the last path used, not cleared.
    EXPECT_EQ(handedOver(QStringLiteral("OutputFile")), paths.last());
    EXPECT_EQ(handedOver(QStringLiteral("BypassSaveAs")), QStringLiteral("1"));
}

TEST_F(PrintPdfTest, ALaterCopyOfThePrinterIsTheOneUsed)
{
    // A second listed name that contains the PDF printer's name; the job must go to this later
    // entry, because the last match wins.
    PrinterList().add({QStringLiteral("Kestrane PDF Writer (Copy 2)"), QStringLiteral("CPW2:")});
    const QString path = outPath(QStringLiteral("copy.pdf"));
    Excel1::Print_PDF(registry, spooler, reporter, *app, path, true);
    EXPECT_TRUE(reporter.reports.isEmpty());
    ASSERT_EQ(engine.jobs.size(), 1);
    EXPECT_EQ(engine.jobs[0].printer, QStringLiteral("Kestrane PDF Writer (Copy 2) on CPW2:"));
    EXPECT_TRUE(readAll(hostOf(path)).startsWith("%PDF-"));
}

TEST_F(PrintPdfTest, NamesInEveryScriptReachTheirOwnPdf)
{
    QStringList paths;
    // Each script name becomes both a subfolder and the file name inside it, so a name that is
    // mangled in the hand-over would miss its folder.
    for (const ScriptName& name : scriptNames()) {
        SCOPED_TRACE(name.label);
        env.mkdir(QStringLiteral("out/") + name.text);
        paths.append(outPath(name.text + u'\\' + name.text + QStringLiteral(".pdf")));
        Excel1::Print_PDF(registry, spooler, reporter, *app, paths.last(), true);
        EXPECT_TRUE(reporter.reports.isEmpty());
        EXPECT_EQ(handedOver(QStringLiteral("OutputFile")), paths.last());
    }
    for (const QString& path : paths)
        EXPECT_TRUE(readAll(hostOf(path)).startsWith("%PDF-")) << qPrintable(path);
    // Only files directly in out are counted; each PDF sits in its own subfolder, so zero means no
    // mangled name landed at the top level.
    EXPECT_EQ(QDir(hostOf(outPath(QString()))).entryList(QDir::Files).size(), 0); // nothing else written
}

// What the code page cannot carry arrives as '?'; the printer refuses that name rather than
// save into a file that another lost name could also give.
TEST_F(PrintPdfTest, APathTheCodePageCannotCarryIsRefusedAndNothingIsWritten)
{
    // The added character is a lone UTF-16 high surrogate, which no code page can encode, while
    // the ë before it is kept in the rendered form.
    const QString path = outPath(QStringLiteral("Zo\u00EB ") + QChar(0xD83D) + QStringLiteral(".pdf"));
    const QString rendered = outPath(QStringLiteral("Zo\u00EB ?.pdf"));
    Excel1::Print_PDF(registry, spooler, reporter, *app, path, true);
    // The registry holds the lossy path, with '?' where the surrogate was, and the report names
    // that same rendered path.
    EXPECT_EQ(handedOver(QStringLiteral("OutputFile")), rendered);
    ASSERT_EQ(reporter.reports.size(), 1);
    EXPECT_EQ(reporter.reports[0].number, ErrorNumber::PathFileAccessError);
    EXPECT_TRUE(reporter.reports[0].description.contains(rendered))
        << qPrintable(reporter.reports[0].description);
    // Hidden files are listed too, so a temporary or partial file left behind would also fail the
    // check.
    EXPECT_TRUE(QDir(hostOf(outPath(QString()))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(app->activePrinter(), kOffice);
}

TEST_F(PrintPdfTest, AFailingPrintIsReportedByTheWriterAndThePrinterIsRestored)
{
    // The folder "missing" is never created, so the print step fails even though the hand-over
    // works.
    const QString path = TestEnvironment::windowsPath(env.root()) + QStringLiteral("\\missing\\Q1.pdf");
    Excel1::Print_PDF(registry, spooler, reporter, *app, path, true);
    ASSERT_EQ(reporter.reports.size(), 1);
    EXPECT_EQ(reporter.reports[0].number, ErrorNumber::PathNotFound);
    // Tag 126 is the whole-workbook print step, matching the step table in PrintPdfStepsTest.
    EXPECT_EQ(reporter.reports[0].lineTag, 126);
    EXPECT_EQ(reporter.reports[0].location, kLocation);
    EXPECT_EQ(app->activePrinter(), kOffice);
}

TEST_F(PrintPdfTest, PrintPdfRangePrintsTheBlockAndRestoresThePrinter)
{
    // The block answer is queued on the workbook, so the inputBoxRange call below returns
    // North!$B$2:$C$4 without any user.
    engine.workbooks[kBook].blockAnswers = {
        FakeBlockAnswer::pick(QStringLiteral("North"), QStringLiteral("$B$2:$C$4"))};
    auto other = engine.createApplication();
    other->workbooksOpen(kBook);
    other->setActivePrinter(kOffice);
    // Same prompt and type 8 that SelectCellBlock is checked to use at the end of this file.
    auto block = other->inputBoxRange(QStringLiteral("Highlight a block of cells with mouse"), 8);
    ASSERT_TRUE(block);
    // Cleared after the pick, so the expected list holds only the printer calls of
    // Print_PDF_Range.
    engine.log.clear();

    const QString path = outPath(QStringLiteral("block.pdf"));
    // Print_PDF_Range takes no reporter; its failures reach the caller as exceptions, as
    // PrintPdfRangeStopsAtTheFirstError shows.
    Excel1::Print_PDF_Range(registry, spooler, *other, path, *block);

    EXPECT_EQ(printerCalls(),
              (QStringList{QStringLiteral("ActivePrinter"), QStringLiteral("ActivePrinter=") + kPdfOnPort,
                           QStringLiteral("Range.PrintOut North!$B$2:$C$4"),
                           QStringLiteral("ActivePrinter=") + kOffice}));
    ASSERT_EQ(engine.jobs.size(), 1);
    EXPECT_EQ(engine.jobs[0].copies, 1);
    EXPECT_TRUE(engine.jobs[0].collate);
    // The fake renders the block's address into the PDF, so finding it shows that the range, and
    // not the sheet, was printed.
    EXPECT_TRUE(readAll(hostOf(path)).contains("$B$2:$C$4"));
    EXPECT_EQ(handedOver(QStringLiteral("OutputFile")), path);
    EXPECT_EQ(handedOver(QStringLiteral("BypassSaveAs")), QStringLiteral("1"));
}

// Another process of this user in its turn at the printer: a shell that takes the lock with the
// system's flock tool and then becomes a sleep, so that killing that one process is the
// holder's death.
class TurnHolder
{
  public:
    // Starts the shell and then waits until the turn is really held, so a test that builds a
    // TurnHolder can count on the turn being taken.
    explicit TurnHolder(const QString& turnFile)
    {
        // In a fresh environment the turn file's folder may not exist yet, and the shell's
        // redirection cannot create it.
        QDir().mkpath(QFileInfo(turnFile).absolutePath());
        // In sh -c the first argument after the script is $0, here the turn file; "9>>" opens it
        // for appending without truncating it, and exec replaces the shell with sleep, so one
        // process holds the lock.
        m_process.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\" && flock 9 && exec sleep 120"), turnFile});
        m_process.waitForStarted();
        // A zero wait makes each take() an immediate try that never blocks the test.
        PrinterTurnLock probe(turnFile, std::chrono::milliseconds(0));
        // While take() still works, the shell has not locked yet; the probe gives the turn back at
        // once and retries up to 500 times, 10 ms apart, about 5 s, then returns anyway.
        for (int i = 0; i < 500 && probe.take(); ++i) {
            probe.give();
            QThread::msleep(10);
        }
    }
    ~TurnHolder() { kill(); }
    void kill()
    {
        // Repeated calls do nothing, so the destructor after an explicit kill() is harmless.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill(); // SIGKILL: the program gives nothing back, the system does
        // Waiting for the exit means the system has released the lock before the test goes on.
        m_process.waitForFinished();
    }

  private:
    QProcess m_process;
};

// A failed hand-over costs that job and never an earlier PDF: before, the printer saved the
// job at the path of the job before it, over that job's file.
TEST_F(PrintPdfTest, AFailedHandOverLeavesTheEarlierPdfAndPrintsNothing)
{
    // The printer waits for its turn only briefly here, so the held turn runs out fast.
    PrinterSpooler impatient(registry, PrinterList(), std::chrono::milliseconds(300));
    // Kept outside the cases, so that each case's break and mend lambdas share the same lock or
    // holder.
    std::unique_ptr<QLockFile> registryLock;
    std::unique_ptr<TurnHolder> holder;
    struct Case
    {
        const char* what;
        std::function<void()> breakIt, mendIt;
        QString reason;
    };
    // Each case has a breakIt that makes the hand-over fail, a mendIt that undoes it, and a text
    // the single report must contain.
    const Case cases[] = {
        {"the registry file cannot be replaced",
         [&] {
             QFile::remove(registry.filePath());
             // A folder at the registry file's path can be neither read nor replaced.
             QDir().mkpath(registry.filePath());
         },
         [&] { QDir().rmdir(registry.filePath()); },
         QStringLiteral("the registry cannot be read or written")},
        {"the registry's lock is held",
         [&] {
             // Takes the lock file beside the registry file, which the registry must respect.
             registryLock = std::make_unique<QLockFile>(registry.filePath() + QStringLiteral(".lock"));
             registryLock->lock();
         },
         [&] { registryLock.reset(); }, QStringLiteral("another program has the registry locked")},
        {"another process keeps its turn, then dies holding it",
         [&] { holder = std::make_unique<TurnHolder>(PrinterTurnLock::defaultFilePath()); },
         [&] { holder->kill(); }, QStringLiteral("kept the printer busy")},
    };
    auto book = app->activeWorkbook();
    // The engine's jobs go through the 300 ms spooler, so a held turn runs out quickly instead of
    // blocking the test.
    engine.printers = &impatient;
    // n numbers the files of each case, so one case's PDFs never collide with another's.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const QString earlier = outPath(QStringLiteral("North_%1.pdf").arg(n));
        const QString later = outPath(QStringLiteral("South_%1.pdf").arg(n));
        book->worksheets()[0]->select();
        // A working print first, whose bytes must survive the failed one that follows.
        Excel1::Print_PDF(registry, impatient, reporter, *app, earlier, false);
        ASSERT_TRUE(reporter.reports.isEmpty());
        const QByteArray earlierPdf = readAll(hostOf(earlier));
        ASSERT_TRUE(earlierPdf.contains("North"));
        const auto jobs = engine.jobs.size();
        engine.log.clear();

        c.breakIt();
        book->worksheets()[1]->select();
        Excel1::Print_PDF(registry, impatient, reporter, *app, later, false);
        ASSERT_EQ(reporter.reports.size(), 1);
        // Tag 100 is the hand-over step, the same tag the steps tests use for a turn that does not
        // come and a key that cannot be opened.
        EXPECT_EQ(reporter.reports[0].lineTag, 100);
        EXPECT_TRUE(reporter.reports[0].description.contains(c.reason))
            << reporter.reports[0].description.toStdString();
        EXPECT_EQ(engine.jobs.size(), jobs);
        // An empty list means Print_PDF never read or switched the printer after the hand-over
        // failed.
        EXPECT_EQ(printerCalls(), QStringList());
        EXPECT_EQ(readAll(hostOf(earlier)), earlierPdf);
        EXPECT_FALSE(QFile::exists(hostOf(later)));

        c.mendIt();
        reporter.reports.clear();
        // The same later path, after mending, must now work: the failure was caused by the break
        // and did not linger.
        Excel1::Print_PDF(registry, impatient, reporter, *app, later, false);
        EXPECT_TRUE(reporter.reports.isEmpty());
        EXPECT_TRUE(readAll(hostOf(later)).contains("South"));
        EXPECT_EQ(readAll(hostOf(earlier)), earlierPdf);
    }
}

// A program that drives the printer without taking the turn (it only writes the two values and
// prints) still never has its job served while another process is in its turn; and its write
// of the values waits for that turn too, so it cannot change the other process's job's path.
TEST_F(PrintPdfTest, WhileAnotherProcessHoldsTheTurnTheRegistryAndPrinterWait)
{
    PrinterSpooler impatient(registry, PrinterList(), std::chrono::milliseconds(300));
    RegKey key = 0;
    // Writes the two values directly, as another program would, before anyone holds the turn; the
    // return value 0 is taken as success.
    ASSERT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, "Software\\Kestrane PDF Writer", 0, 0x3F, &key), 0);
    const QString target = outPath(QStringLiteral("foreign.pdf"));
    ASSERT_EQ(registry.setValueEx(key, "OutputFile", REG_SZ_TYPE, Ansi::encode(target),
                                  std::uint32_t(target.size())),
              0);
    ASSERT_EQ(registry.setValueEx(key, "BypassSaveAs", REG_SZ_TYPE, "1", 1), 0);
    // A minimal PDF with a marker text, so that its arrival at the target can be checked.
    const QString job = env.writeFile(QStringLiteral("job.pdf"), "%PDF-1.4\nforeign job\n%%EOF\n");

    TurnHolder holder(PrinterTurnLock::defaultFilePath());
    // While another process holds the turn, a plain write is refused with LockViolation and the
    // stored path stays unchanged.
    EXPECT_EQ(registry.setValueEx(key, "OutputFile", REG_SZ_TYPE, "C:\\x.pdf", 8),
              RegistryFile::LockViolation);
    EXPECT_EQ(handedOver(QStringLiteral("OutputFile")), target);
    // The spooler gives up after its 300 ms wait with error 482 and a "busy" text; reaching
    // ADD_FAILURE means the job was served during the other process's turn.
    try {
        impatient.print(QStringLiteral("Kestrane PDF Writer"), job, QStringLiteral("Foreign.xlsx"));
        ADD_FAILURE() << "the job was served in another process's turn";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), 482);
        EXPECT_TRUE(e.description().contains(QStringLiteral("busy"))) << e.description().toStdString();
    }
    EXPECT_FALSE(QFile::exists(hostOf(target)));

    holder.kill();
    // After the holder dies, the same call goes through and writes the job at the target, which
    // shows that the earlier refusal came only from the held turn.
    impatient.print(QStringLiteral("Kestrane PDF Writer"), job, QStringLiteral("Foreign.xlsx"));
    EXPECT_TRUE(readAll(hostOf(target)).contains("foreign job"));
    registry.closeKey(key);
}

// ---- The steps and their line tags, on the fake engine alone ------------------------------

class PrintPdfStepsTest : public ::testing::Test
{
  protected:
    // These tests use fake registry and printers, so each registry call and each turn depth can be
    // checked without touching files.
    PrintPdfStepsTest()
    {
        printers.list = {{QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")}};
        engine.addWorkbook(kBook, threeSheets());
        app = engine.createApplication();
        app->workbooksOpen(kBook);
        engine.log.clear();
    }
    QStringList printerCalls() const { return printerCallsOf(engine); }

    FakeEngine engine;
    FakeRegistry registry;
    FakePrinters printers;
    RecordingReporter reporter;
    std::shared_ptr<ExcelApplication> app;
};

TEST_F(PrintPdfStepsTest, TheRegistryHandOverIsMadeExactlySo)
{
    // 16 characters: 14 are single-byte, ë takes 2 bytes in UTF-8 and 中 takes 3, so 14 + 2 + 3 =
    // 19, the length passed in the OutputFile set.
    const QString path = QStringLiteral("C:\\Out\\Zo\u00EB \u4E2D.pdf");
    for (bool whole : {true, false}) {
        registry.calls.clear();
        registry.data.clear();
        Excel1::Print_PDF(registry, printers, reporter, *app, path, whole);
        // The fake answers the create with handle 2a, which the two sets and the close then use;
        // the sequence is the same for both values of whole.
        EXPECT_EQ(registry.calls,
                  (QStringList{QStringLiteral("create 80000001 Software\\Kestrane PDF Writer 0 3f"),
                               QStringLiteral("set 2a OutputFile 1 19"),
                               QStringLiteral("set 2a BypassSaveAs 1 1"), QStringLiteral("close 2a")}))
            << whole; // 16 characters, 19 bytes
        EXPECT_EQ(registry.data,
                  (QList<QByteArray>{QByteArray("C:\\Out\\Zo\xC3\xAB \xE4\xB8\xAD.pdf"), QByteArray("1")}));
    }
    EXPECT_TRUE(reporter.reports.isEmpty());
    // One job per pass: the whole workbook first, then the selected sheets.
    ASSERT_EQ(engine.jobs.size(), 2);
    EXPECT_EQ(engine.jobs[0].what, FakePrintJob::What::Workbook);
    EXPECT_EQ(engine.jobs[1].what, FakePrintJob::What::SelectedSheets);
}

// Printing after a failed hand-over would save the job at whatever path the key held before,
// replacing another PDF with these pages: the job is dropped after one report, the printer
// never switched, and the turn given back.
TEST_F(PrintPdfStepsTest, AFailedHandOverIsReportedOnceAndNothingIsPrinted)
{
    struct Case
    {
        const char* what;
        bool turnRefused;
        QString failing;
        int tag;
        QStringList calls;
        QString reason;
        // The fake answers the failing call with this number; the disk-full case uses 112, which
        // changes both the report's number and its text.
        long answer = 33; // what the failing call answers
        int number = ErrorNumber::PathFileAccessError;
    };
    const QString create = QStringLiteral("create 80000001 Software\\Kestrane PDF Writer 0 3f");
    // 9 bytes, the length of "C:\Q1.pdf".
    const QString setPath = QStringLiteral("set 2a OutputFile 1 9");
    const QString setBypass = QStringLiteral("set 2a BypassSaveAs 1 1");
    const QString close = QStringLiteral("close 2a");
    // Tags by step: 100 for the turn and the opening of the key, 104 for OutputFile, and 108 for
    // BypassSaveAs.
    const Case cases[] = {
        {"the turn does not come", true, QString(), 100, {}, QStringLiteral("busy for 600 seconds")},
        {"the key cannot be opened",
         false,
         QStringLiteral("create"),
         100,
         {create},
         QStringLiteral(
             "opening the key HKEY_CURRENT_USER\\Software\\Kestrane PDF Writer failed with system error 33")},
        {"OutputFile cannot be written",
         false,
         QStringLiteral("set 2a OutputFile"),
         104,
         {create, setPath, close},
         QStringLiteral("writing \"OutputFile\" in the key")},
        {"BypassSaveAs cannot be written",
         false,
         QStringLiteral("set 2a BypassSaveAs"),
         108,
         {create, setPath, setBypass, close},
         QStringLiteral("writing \"BypassSaveAs\" in the key")},
        {"the disk is full",
         false,
         QStringLiteral("set 2a OutputFile"),
         104,
         {create, setPath, close},
         QStringLiteral("failed with system error 112 (there is not enough space on the disk)"),
         112,
         ErrorNumber::DiskFull},
    };
    for (const Case& c : cases) {
        // Each failure is run through both Print_PDF and Print_PDF_Range, so both entry points
        // must refuse the job the same way.
        for (bool range : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (range ? " (range)" : ""));
            // A fresh engine for each run, so no job or log line from an earlier run is counted.
            FakeEngine fresh;
            FakeWorkbookLayout layout = threeSheets();
            layout.blockAnswers = {
                FakeBlockAnswer::pick(QStringLiteral("South"), QStringLiteral("$A$1:$B$2"))};
            fresh.addWorkbook(kBook, layout);
            auto application = fresh.createApplication();
            application->workbooksOpen(kBook);
            auto block =
                application->inputBoxRange(QStringLiteral("Highlight a block of cells with mouse"), 8);
            ASSERT_TRUE(block);
            fresh.log.clear();
            registry.calls.clear();
            registry.failing = c.failing;
            registry.failingAnswer = c.answer;
            // Resetting the turn drops the depth and refusal left by the previous run.
            printers.printerTurn = FakePrinterTurn();
            printers.printerTurn.refuse = c.turnRefused;
            RecordingReporter reports;
            const QString path = QStringLiteral("C:\\Q1.pdf");

            if (range) {
                try {
                    Excel1::Print_PDF_Range(registry, printers, *application, path, *block);
                    ADD_FAILURE() << "no error";
                } catch (const RunTimeError& e) {
                    // The range's exception is recorded like a report, so both variants share the
                    // checks below; its tag 0 is why tags are checked only for Print_PDF.
                    reports.report(e, QString(), 0);
                }
            } else {
                Excel1::Print_PDF(registry, printers, reports, *application, path, true);
                ASSERT_EQ(reports.tags(), QList<int>{c.tag});
                EXPECT_EQ(reports.reports[0].location, kLocation);
            }
            ASSERT_EQ(reports.reports.size(), 1);
            EXPECT_EQ(reports.reports[0].number, c.number);
            const QString text = reports.reports[0].description;
            EXPECT_TRUE(text.contains(QStringLiteral("\"C:\\Q1.pdf\" was not printed")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
            // Print_PDF closes a key it opened; the range's first error ends it at once.
            QStringList calls = c.calls;
            // Expected lists with only the create, or with no call at all, have no close to drop
            // and stay as they are.
            if (range && calls.size() > 1)
                calls.removeLast();
            EXPECT_EQ(registry.calls, calls);
            EXPECT_TRUE(fresh.jobs.empty());
            EXPECT_EQ(printerCallsOf(fresh), QStringList());
            // Depth back at 0 shows the turn was given back on every failure path.
            EXPECT_EQ(printers.printerTurn.depth, 0);
        }
    }
}

// The turn is the program's from before the first registry write until the job is done.
TEST_F(PrintPdfStepsTest, TheTurnIsHeldFromTheHandOverToTheEndOfTheJob)
{
    QList<int> depthAt;
    // Records the turn depth at each printer read, switch and print-out.
    engine.onCall = [&](const QString& line) {
        if (line.contains(QStringLiteral("PrintOut")) || line.contains(QStringLiteral("ActivePrinter")))
            depthAt.append(printers.printerTurn.depth);
    };
    registry.failing = QStringLiteral("close"); // a key that cannot be closed still holds its values
    Excel1::Print_PDF(registry, printers, reporter, *app, QStringLiteral("C:\\Q1.pdf"), false);
    EXPECT_TRUE(reporter.reports.isEmpty());
    EXPECT_EQ(engine.jobs.size(), 1);
    // Read, switch, print and switch back all run at depth 1, under a single take.
    EXPECT_EQ(depthAt, (QList<int>{1, 1, 1, 1}));
    EXPECT_EQ(printers.printerTurn.takes, 1);
    EXPECT_EQ(printers.printerTurn.depth, 0);
}

// The job is rendered before the turn is taken, so that other exports of the user render
// theirs meanwhile; only the hand-over waits for the turn.
TEST_F(PrintPdfStepsTest, EveryPrintIsRenderedBeforeTheTurnIsTaken)
{
    QStringList rendered;
    QList<int> depthAtRender;
    // Records what was rendered and the turn depth at that moment.
    engine.onRender = [&](const QString& what) {
        rendered.append(what);
        depthAtRender.append(printers.printerTurn.depth);
    };
    QList<int> depthAtPrint;
    engine.onCall = [&](const QString& line) {
        if (line.contains(QStringLiteral("PrintOut")))
            depthAtPrint.append(printers.printerTurn.depth);
    };
    Excel1::Print_PDF(registry, printers, reporter, *app, QStringLiteral("C:\\Q1.pdf"), true);
    Excel1::Print_PDF(registry, printers, reporter, *app, QStringLiteral("C:\\Q1_1.pdf"), false);
    FakeWorkbookLayout picked = threeSheets();
    picked.blockAnswers = {FakeBlockAnswer::pick(QStringLiteral("South"), QStringLiteral("$A$1:$B$2"))};
    // A second workbook whose block answer feeds the range print in the other application.
    engine.addWorkbook(QStringLiteral("C:\\Books\\Block.xlsx"), picked);
    const std::shared_ptr<ExcelApplication> other = engine.createApplication();
    other->workbooksOpen(QStringLiteral("C:\\Books\\Block.xlsx"));
    const std::shared_ptr<ExcelRange> block = other->inputBoxRange(QStringLiteral("Highlight"), 8);
    ASSERT_TRUE(block);
    Excel1::Print_PDF_Range(registry, printers, *other, QStringLiteral("C:\\Q1 - block.pdf"), *block);
    EXPECT_TRUE(reporter.reports.isEmpty());
    EXPECT_EQ(rendered, (QStringList{QStringLiteral("Workbook"), QStringLiteral("SelectedSheets"),
                                     QStringLiteral("Range")}));
    // All three renders happen at depth 0 and all three print-outs at depth 1.
    EXPECT_EQ(depthAtRender, (QList<int>{0, 0, 0}));
    EXPECT_EQ(depthAtPrint, (QList<int>{1, 1, 1}));
    EXPECT_EQ(engine.jobs.size(), 3);
}

TEST_F(PrintPdfStepsTest, WithoutThePrinterTheJobGoesToThePreviousPrinter)
{
    // The only PDF entry differs in case; matching is case-sensitive, so no PDF printer is found.
    printers.list = {{QStringLiteral("Office Printer"), QStringLiteral("LPT1:")},
                     {QStringLiteral("kestrane pdf writer"), QStringLiteral("CPW2:")}};
    Excel1::Print_PDF(registry, printers, reporter, *app, QStringLiteral("C:\\Out\\Q1.pdf"), true);

    ASSERT_EQ(reporter.reports.size(), 1);
    EXPECT_EQ(reporter.reports[0].lineTag, 116);
    EXPECT_EQ(reporter.reports[0].number, ErrorNumber::EngineMethodFailed);
    EXPECT_EQ(reporter.reports[0].location, kLocation);
    // The switch to an empty name fails under tag 116, but the print still runs on the previous
    // printer, which is then set again.
    EXPECT_EQ(printerCalls(),
              (QStringList{QStringLiteral("ActivePrinter"), QStringLiteral("ActivePrinter="),
                           QStringLiteral("Workbook.PrintOut"), QStringLiteral("ActivePrinter=") + kOffice}));
    ASSERT_EQ(engine.jobs.size(), 1);
    EXPECT_EQ(engine.jobs[0].printer, kOffice);
}

// Each failing step is reported with its own tag, and the steps after it still run, so the
// active printer comes back even after a failed print.
TEST_F(PrintPdfStepsTest, EachFailingStepIsReportedWithItsTagAndTheRestRuns)
{
    struct Case
    {
        const char* what;
        // An empty operation means that listing the printers fails, instead of an engine call.
        QString operation; // of the engine; empty: the printer list fails
        bool whole;
        QList<int> tags;
        QString finalPrinter;
        int jobs;
    };
    // Reading the printer fails: 112, then 130 at the restore, and the printer is left on the PDF
    // printer; a failed listing gives 114 and 116 and prints on kOffice; a failed print gives 126
    // or 128 and no job.
    const Case cases[] = {
        {"reading the printer", FakeOp::ActivePrinter, true, {112, 130}, kPdfOnPort, 1},
        {"listing the printers", QString(), true, {114, 116}, kOffice, 1},
        {"the whole workbook", FakeOp::WorkbookPrintOut, true, {126}, kOffice, 0},
        {"the selected sheets", FakeOp::SelectedSheetsPrintOut, false, {128}, kOffice, 0},
        {"no active workbook", FakeOp::ActiveWorkbook, true, {126}, kOffice, 0},
    };
    for (const Case& c : cases) {
        FakeEngine fresh;
        fresh.addWorkbook(kBook, threeSheets());
        auto application = fresh.createApplication();
        application->workbooksOpen(kBook);
        if (!c.operation.isEmpty())
            fresh.failOn(c.operation, RunTimeError::engineError(QStringLiteral("Method failed")));
        // Set on every case, so a listing failure from the previous case cannot carry over.
        printers.listFails =
            c.operation.isEmpty() ? std::optional(RunTimeError::permissionDenied()) : std::nullopt;
        RecordingReporter reports;

        Excel1::Print_PDF(registry, printers, reports, *application, QStringLiteral("C:\\Out\\Q1.pdf"),
                          c.whole);

        EXPECT_EQ(reports.tags(), c.tags) << c.what;
        for (const Report& r : reports.reports)
            EXPECT_EQ(r.location, kLocation) << c.what;
        // Reads the fake's own printer field, not the engine call that some cases make fail.
        EXPECT_EQ(static_cast<FakeApplication&>(*application).printer, c.finalPrinter) << c.what;
        EXPECT_EQ(fresh.jobs.size(), c.jobs) << c.what;
    }
}

TEST_F(PrintPdfStepsTest, PrintPdfRangeStopsAtTheFirstError)
{
    struct Case
    {
        const char* what;
        QList<PrinterInfo> printers;
        QString failing;
        int number;
        QStringList calls;
    };
    // The installed PDF printer for the cases where the failure comes later than the printer
    // lookup.
    const QList<PrinterInfo> installed = {{QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")}};
    const Case cases[] = {
        {"printer missing",
         {},
         QString(),
         ErrorNumber::EngineMethodFailed,
         {QStringLiteral("ActivePrinter"), QStringLiteral("ActivePrinter=")}},
        {"print fails",
         installed,
         FakeOp::RangePrintOut,
         ErrorNumber::EngineMethodFailed,
         {QStringLiteral("ActivePrinter"), QStringLiteral("ActivePrinter=") + kPdfOnPort,
          QStringLiteral("Range.PrintOut South!$A$1:$B$2")}},
        {"reading the printer fails",
         installed,
         FakeOp::ActivePrinter,
         ErrorNumber::EngineMethodFailed,
         {QStringLiteral("ActivePrinter")}},
    };
    for (const Case& c : cases) {
        FakeEngine fresh;
        FakeWorkbookLayout layout = threeSheets();
        layout.blockAnswers = {FakeBlockAnswer::pick(QStringLiteral("South"), QStringLiteral("$A$1:$B$2"))};
        fresh.addWorkbook(kBook, layout);
        auto application = fresh.createApplication();
        application->workbooksOpen(kBook);
        auto block = application->inputBoxRange(QStringLiteral("Highlight a block of cells with mouse"), 8);
        ASSERT_TRUE(block);
        if (!c.failing.isEmpty())
            fresh.failOn(c.failing, RunTimeError::engineError(QStringLiteral("Method failed")));
        // An empty list is the "printer missing" case: the switch to an empty name fails.
        printers.list = c.printers;
        registry.calls.clear();
        fresh.log.clear();

        try {
            Excel1::Print_PDF_Range(registry, printers, *application, QStringLiteral("C:\\Out\\B.pdf"),
                                    *block);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
        }
        // Four registry calls, create, two sets and close, in every case: the hand-over is
        // finished before the engine is touched.
        EXPECT_EQ(registry.calls.size(), 4) << c.what; // the hand-over came first
        QStringList calls;
        // Unlike printerCallsOf, every log line is kept, so any call made after the error would
        // show up.
        for (const QString& line : fresh.log)
            calls.append(line.mid(line.indexOf(u' ') + 1));
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_TRUE(fresh.jobs.isEmpty()) << c.what;
    }
}

TEST(PrinterNameWithPort, TheLastPrinterWhoseNameContainsItWins)
{
    const PrinterInfo office{QStringLiteral("Office Printer"), QStringLiteral("LPT1:")};
    const PrinterInfo pdf{QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")};
    const PrinterInfo copy{QStringLiteral("Kestrane PDF Writer (Copy 2)"), QStringLiteral("CPW3:")};
    const PrinterInfo lower{QStringLiteral("kestrane pdf writer"), QStringLiteral("CPW4:")};
    const PrinterInfo inside{QStringLiteral("My Kestrane PDF Writer"), QStringLiteral("FILE:")};
    struct Case
    {
        const char* what;
        QList<PrinterInfo> printers;
        QString expected;
    };
    // Matching is case-sensitive containment of the name, the last match wins, and the result is
    // "name on port"; with no match the result is empty.
    const Case cases[] = {
        {"none installed", {}, QString()},
        {"only others", {office}, QString()},
        {"exact name", {office, pdf}, QStringLiteral("Kestrane PDF Writer on CPW2:")},
        {"case differs", {lower}, QString()},
        {"later copy wins", {pdf, copy}, QStringLiteral("Kestrane PDF Writer (Copy 2) on CPW3:")},
        {"later plain wins", {copy, pdf}, QStringLiteral("Kestrane PDF Writer on CPW2:")},
        {"a non-match after a match keeps it",
         {pdf, office, lower},
         QStringLiteral("Kestrane PDF Writer on CPW2:")},
        {"name inside another", {inside}, QStringLiteral("My Kestrane PDF Writer on FILE:")},
    };
    // A new table per case, so no case sees another case's list.
    for (const Case& c : cases) {
        FakePrinters table;
        table.list = c.printers;
        EXPECT_EQ(Excel1::PrinterNameWithPort(table, Excel1::kPdfPrinterName), c.expected) << c.what;
    }
    // A failing printer list is thrown to the caller, not turned into an empty result.
    FakePrinters failing;
    failing.listFails = RunTimeError::permissionDenied();
    EXPECT_THROW(Excel1::PrinterNameWithPort(failing, Excel1::kPdfPrinterName), RunTimeError);
}

// ---- Instances and the cell-block picker --------------------------------------------------

TEST(OpenWorkbookInExcel, OpensInANewInstanceWithTheHourglass)
{
    FakeEngine engine;
    engine.addWorkbook(kBook, threeSheets());
    FakeWindow window;
    // Two calls on the same path must give two separate instances.
    auto first = Excel1::OpenWorkbookInExcel(engine, window, kBook);
    auto second = Excel1::OpenWorkbookInExcel(engine, window, kBook);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(engine.instances.size(), 2u);
    // Two pointer entries per call, all with the value 11.
    EXPECT_EQ(window.pointerHistory, (QList<int>{11, 11, 11, 11}));
    EXPECT_EQ(engine.calls(FakeOp::WorkbooksOpen), (QStringList{QStringLiteral("Workbooks.Open ") + kBook,
                                                                QStringLiteral("Workbooks.Open ") + kBook}));
    // Neither call attaches to a running instance or changes visibility.
    EXPECT_EQ(engine.calls(FakeOp::GetObject), QStringList());
    EXPECT_EQ(engine.calls(FakeOp::SetVisible), QStringList());
    EXPECT_EQ(first->workbooksCount(), 1);
}

TEST(OpenWorkbookInExcel, FailuresReachTheCaller)
{
    FakeEngine engine;
    FakeWindow window;
    // A file the engine cannot open: the instance was made, the pointer set once.
    EXPECT_THROW(Excel1::OpenWorkbookInExcel(engine, window, QStringLiteral("C:\\data\\gone.xlsx")),
                 RunTimeError);
    EXPECT_EQ(engine.instances.size(), 1u);
    // The instance was made and the pointer set once before the open failed; the instance is not
    // quit.
    EXPECT_EQ(window.pointerHistory, QList<int>{11});
    EXPECT_EQ(engine.quitCount(), 0);

    // No instance at all: nothing else happens.
    FakeWindow other;
    // The instance cannot even be created, so the error must reach the caller with its number 429
    // intact.
    engine.failOn(FakeOp::CreateObject,
                  RunTimeError(429, QStringLiteral("ActiveX component can't create object")));
    try {
        Excel1::OpenWorkbookInExcel(engine, other, kBook);
        FAIL() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), 429);
    }
    // The pointer is never touched when creation fails.
    EXPECT_TRUE(other.pointerHistory.isEmpty());
}

TEST(IsExcelRunning, OnlyARunningInstanceNamedMicrosoftExcelCounts)
{
    struct Case
    {
        const char* what;
        std::optional<QString> running;
        bool nameFails;
        bool expected;
    };
    // Only the exact name counts: a different case, another program, or a name that cannot be read
    // all give false.
    const Case cases[] = {
        {"none running", std::nullopt, false, false},
        {"running", QStringLiteral("Microsoft Excel"), false, true},
        {"other case", QStringLiteral("microsoft excel"), false, false},
        {"other program", QStringLiteral("LibreOffice Calc"), false, false},
        {"name cannot be read", QStringLiteral("Microsoft Excel"), true, false},
    };
    for (const Case& c : cases) {
        FakeEngine engine;
        engine.runningInstanceName = c.running;
        if (c.nameFails)
            engine.failOn(FakeOp::ApplicationName, RunTimeError(462, QStringLiteral("gone")));
        EXPECT_EQ(Excel1::IsExcelRunning(engine), c.expected) << c.what;
        // Checking never starts an instance and never quits the one that is running.
        EXPECT_TRUE(engine.instances.empty()) << c.what; // never starts one
        if (engine.runningInstance) {
            EXPECT_FALSE(engine.runningInstance->hasQuit) << c.what;
        }
    }
}

TEST(ExcelRunningWarning, AsksOnlyWhenAnInstanceRuns)
{
    // The text mixes a bare \r with \r\n, and the test requires it exactly.
    const QString question =
        QStringLiteral("Excel may be open. It is recommended that you close Excel first.\r"
                       "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
                       "Would you like to proceed anyway?");
    struct Case
    {
        const char* what;
        bool running;
        MsgBoxResult answer;
        bool stop;
    };
    // Only Yes goes on; any other answer, Ok included, stops.
    const Case cases[] = {
        {"none running", false, MsgBoxResult::Yes, false},
        {"Yes goes on", true, MsgBoxResult::Yes, false},
        {"No stops", true, MsgBoxResult::No, true},
        {"anything else stops", true, MsgBoxResult::Ok, true},
    };
    for (const Case& c : cases) {
        FakeEngine engine;
        if (c.running)
            engine.runningInstanceName = QStringLiteral("Microsoft Excel");
        FakeUi ui;
        ui.nextAnswers = {c.answer};
        // True means the caller should stop.
        EXPECT_EQ(Excel1::ExcelRunningWarning(engine, ui), c.stop) << c.what;
        if (!c.running) {
            // With no instance running, no message is shown and the queued answer stays unused.
            EXPECT_TRUE(ui.messages.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1) << c.what;
        EXPECT_EQ(ui.messages[0].text, question);
        EXPECT_EQ(ui.messages[0].buttons, MsgBoxButtons::YesNo);
        EXPECT_EQ(ui.messages[0].icon, MsgBoxIcon::None);
        EXPECT_TRUE(ui.messages[0].title.isEmpty());
    }
}

TEST(SelectCellBlock, ThePickedBlockOrNothing)
{
    FakeEngine engine;
    FakeWorkbookLayout layout = threeSheets();
    // Two queued answers: the first call picks a block, the second is cancelled.
    layout.blockAnswers = {FakeBlockAnswer::pick(QStringLiteral("North"), QStringLiteral("$A$1:$C$4")),
                           FakeBlockAnswer::cancelled()};
    engine.addWorkbook(kBook, layout);
    auto app = engine.createApplication();
    app->workbooksOpen(kBook);

    auto block = Excel1::SelectCellBlock(*app);
    ASSERT_TRUE(block);
    EXPECT_EQ(static_cast<FakeRange&>(*block).address, QStringLiteral("$A$1:$C$4"));
    EXPECT_EQ(Excel1::SelectCellBlock(*app), nullptr); // cancelled

    auto& fake = static_cast<FakeApplication&>(*app);
    // Both calls use the same prompt and type 8.
    EXPECT_EQ(fake.inputBoxPrompts, QStringList(2, QStringLiteral("Highlight a block of cells with mouse")));
    EXPECT_EQ(fake.inputBoxTypes, (QList<int>{8, 8}));

    engine.failOn(FakeOp::InputBox, RunTimeError::engineError(QStringLiteral("Method failed")));
    // A failing input box also gives nullptr instead of throwing, and the third call was still
    // made.
    EXPECT_EQ(Excel1::SelectCellBlock(*app), nullptr); // the call itself failed
    EXPECT_EQ(engine.calls(FakeOp::InputBox).size(), 3);
}

} // namespace
