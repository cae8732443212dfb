// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/EnvironmentChecks.h"
#include "support/AppHarness.h"
#include "support/FakeEngine.h"
#include "support/FakeServices.h"
#include "support/FakeUi.h"

#include <gtest/gtest.h>

namespace {

// The whole text is compared, so any change to the wording or to its CRLF breaks must be made here
// as well.
const QString kEngineMissing = QStringLiteral(
    "Error 842001. A normal instance of Excel could not be created.\r\n\r\n"
    "1. Please make sure Excel is installed on this computer.\r\n\r\n"
    "2. Please open Excel normally and make sure a blank spreadsheet opens immediately without any "
    "interrupting "
    "window (such as an Excel file recovery window).\r\n\r\n"
    "3. Please make sure that when you double-click on a XLS or XLSX file that Excel opens normally without "
    "any "
    "interrupting messages.\r\n\r\n"
    "4. All versions of Excel are supported by this software except for the rare Excel Starter and Student "
    "editions.");

// The whole text is compared, including its CRLF breaks and doubled quote marks.
const QString kPrinterMissing = QStringLiteral(
    "Kestrane PDF Writer is not installed. Please follow these instructions:\r\n\r\n"
    "1) Go to Control Panel -> Printers and Faxes to add a local printer.\r\n"
    "2) Choose ''CPW2: (Kestrane PDF Writer)'' on Select a Printer Port dialog box, click Next.\r\n"
    "3) Choose a Postscript printer (e.g. HP Color LaserJet PS), click Next.\r\n"
    "4) Enter Kestrane PDF Writer as Printer name, click Next -> Finish.");

// Both checks show their message as a plain box with only an OK button and no icon. The empty
// title stands for the application's own title.
void expectPlainOk(const ShownMessage& m, const QString& text)
{
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.buttons, MsgBoxButtons::Ok);
    EXPECT_EQ(m.icon, MsgBoxIcon::None);
    EXPECT_TRUE(m.title.isEmpty()); // the application title
}

// Success leaves no message and does not end the program. A use_count of 1 means only the fake's
// own list still holds the one instance, so the check keeps no reference. The log shows that Quit
// was never called.
TEST(CheckExcelInstalled, AnInstanceIsMadeAndReleasedAtOnce)
{
    FakeEngine engine;
    FakeUi ui;
    CheckExcelInstalled(engine, ui);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(ui.ended);
    ASSERT_EQ(engine.instances.size(), 1u);
    EXPECT_EQ(engine.instances[0].use_count(), 1);                         // nothing kept
    EXPECT_EQ(engine.log, QStringList{QStringLiteral("#1 CreateObject")}); // not even Quit
}

// The check first shows its one message, then marks the UI ended and throws ProgramEnded, so the
// caller goes no further.
TEST(CheckExcelInstalled, WithoutTheEngineItExplainsAndEndsTheProgram)
{
    FakeEngine engine;
    engine.failOn(FakeOp::CreateObject, RunTimeError::cannotCreateObject());
    FakeUi ui;
    EXPECT_THROW(CheckExcelInstalled(engine, ui), ProgramEnded);
    EXPECT_TRUE(ui.ended);
    ASSERT_EQ(ui.messages.size(), 1);
    expectPlainOk(ui.messages[0], kEngineMissing);
}

// Only a name equal to the required one, character for character and in case, satisfies the check.
// The port does not matter, and other printers listed before it do no harm.
TEST(CheckPdfPrinterInstalled, OnlyTheExactNameSatisfiesIt)
{
    const PrinterInfo exact{QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")};
    struct Case
    {
        const char* what;
        QList<PrinterInfo> printers;
        bool satisfied;
    };
    const Case cases[] = {
        {"none installed", {}, false},
        {"installed", {exact}, true},
        {"installed after others",
         {{QStringLiteral("Office Printer"), QStringLiteral("LPT1:")}, exact},
         true},
        {"on another port", {{QStringLiteral("Kestrane PDF Writer"), QStringLiteral("FILE:")}}, true},
        {"other case", {{QStringLiteral("kestrane pdf writer"), QStringLiteral("CPW2:")}}, false},
        {"copy suffix", {{QStringLiteral("Kestrane PDF Writer (Copy 2)"), QStringLiteral("CPW2:")}}, false},
        {"longer name", {{QStringLiteral("My Kestrane PDF Writer"), QStringLiteral("CPW2:")}}, false},
        {"trailing space", {{QStringLiteral("Kestrane PDF Writer "), QStringLiteral("CPW2:")}}, false},
    };
    // Each case gets a fresh fake list and UI, so messages from one case never count in the next.
    for (const Case& c : cases) {
        FakePrinters printers = FakePrinters::listOnly();
        printers.list = c.printers;
        FakeUi ui;
        CheckPdfPrinterInstalled(printers, ui);
        if (c.satisfied) {
            EXPECT_TRUE(ui.messages.isEmpty()) << c.what;
        } else {
            // In each unsatisfied case the plain message is shown exactly once, and the program is
            // never ended.
            ASSERT_EQ(ui.messages.size(), 1) << c.what;
            expectPlainOk(ui.messages[0], kPrinterMissing);
        }
        EXPECT_FALSE(ui.ended) << c.what;
    }
}

// An error from listing printers is not turned into the missing-printer message. It reaches the
// caller with nothing shown.
TEST(CheckPdfPrinterInstalled, AFailingPrinterListReachesTheCaller)
{
    FakePrinters printers = FakePrinters::listOnly();
    printers.listFails = RunTimeError::permissionDenied();
    FakeUi ui;
    EXPECT_THROW(CheckPdfPrinterInstalled(printers, ui), RunTimeError);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// ---- As the last steps of start-up ------------------------------------------------------------

TEST(StartUpChecks, AMissingEngineEndsStartUpBeforeThePrinterCheck)
{
    // The engine is checked before the printer, and its failure throws before the printer list is
    // read. So only the engine message appears.
    AppHarness app;
    FakePrinters none = FakePrinters::listOnly(); // the printer is missing too, but its check never runs
    app.services.printers = &none;
    app.engine.failOn(FakeOp::CreateObject, RunTimeError::cannotCreateObject());
    EXPECT_THROW(app.start(), ProgramEnded);
    ASSERT_EQ(app.messages().size(), 1);
    expectPlainOk(app.messages()[0], kEngineMissing);
}

// A missing printer is only reported: start-up completes and the program is not ended. The engine
// instance from the earlier check was still made.
TEST(StartUpChecks, AMissingPrinterOnlyExplainsAndStartUpCompletes)
{
    AppHarness app;
    FakePrinters copyOnly = FakePrinters::listOnly();
    copyOnly.list = {{QStringLiteral("Kestrane PDF Writer (Copy 2)"), QStringLiteral("CPW2:")}};
    app.services.printers = &copyOnly;
    app.start();
    EXPECT_FALSE(app.services.ui.ended);
    ASSERT_EQ(app.messages().size(), 1);
    expectPlainOk(app.messages()[0], kPrinterMissing);
    EXPECT_EQ(app.engine.instances.size(), 1u);
}

// A throwing printer list is caught by start-up's own error handling. It is shown as an
// "Application Error" box that names the load step as the place.
TEST(StartUpChecks, AFailingPrinterListIsReportedAtItsStep)
{
    AppHarness app;
    FakePrinters failing = FakePrinters::listOnly();
    failing.listFails = RunTimeError::permissionDenied();
    app.services.printers = &failing;
    app.start();
    ASSERT_EQ(app.messages().size(), 1);
    EXPECT_EQ(app.messages()[0].title, QStringLiteral("Application Error"));
    EXPECT_TRUE(
        app.messages()[0].text.contains(QStringLiteral("in Quennet2021/08/31.Form1.Form_Load at line 158")))
        << qPrintable(app.messages()[0].text);
}

} // namespace
