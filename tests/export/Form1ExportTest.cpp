// SPDX-License-Identifier: GPL-3.0-or-later

// "Start Exporting To PDF" on the main window's logic: the click reaches the export run, and
// its failures come out as the window's own error report.

#include "ExportHarness.h"
#include "app/Form1.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The fakes are wired to share state: `engine.registry` and `fakes.registry` point at one
// `FakeRegistry`, and the window is built on `fakes.services()`. The file system, registry,
// printers and engine must therefore be set before `Form1` is constructed.
TEST(Form1ExportTest, StartButtonRunsTheExportAndReportsThroughTheWindow)
{
    FakeForm1Controls controls;
    FakeServices fakes;
    FakeEngine engine;
    MemoryFileSystem fileSystem;
    FakeRegistry registry;
    FakePrinters printers;
    printers.list = officeAndPdfPrinters();
    fakes.fileSystem = &fileSystem;
    fakes.registry = &registry;
    fakes.printers = &printers;
    fakes.engine = &engine;
    engine.registry = &registry;
    Form1 form(controls.controls(), fakes.services());
    controls.connect(form);

    // The output folder must exist in the fake file system as well as be typed into `text1`; the
    // run checks that it is there.
    fileSystem.folders = {u"D:\\Out\\"_s};
    controls.text1.setText(u"D:\\Out\\"_s);
    FakeWorkbookLayout good;
    good.sheets = {sheet(u"Sheet1"_s, 2, 2, u"x"_s)};
    // `locked` is a copy of `good` with an open error added, so `b.xlsx` differs only in that it
    // fails when opened.
    FakeWorkbookLayout locked = good;
    locked.openError = RunTimeError::engineError(u"The file is password-protected."_s);
    engine.addWorkbook(u"C:\\W\\a.xlsx"_s, good);
    engine.addWorkbook(u"C:\\W\\b.xlsx"_s, locked);
    controls.listView1.add(u"C:\\W\\a.xlsx"_s);
    controls.listView1.add(u"C:\\W\\b.xlsx"_s);

    form.pushButtonClick(2);

    // `b.xlsx` fails before it prints, so `a.xlsx` is the one job. The run does not stop at `b`:
    // the "Done." message still follows.
    ASSERT_EQ(engine.jobs.size(), 1);
    EXPECT_EQ(engine.jobs[0].outputFile, u"D:\\Out\\a.pdf"_s);
    // The error report is shown first and the closing "Done." message second. Both go through the
    // window's own UI service.
    ASSERT_EQ(fakes.ui.messages.size(), 2);
    const ShownMessage& report = fakes.ui.messages[0];
    EXPECT_EQ(report.title, u"Application Error"_s);
    EXPECT_EQ(report.icon, MsgBoxIcon::Exclamation);
    // The report text starts with the engine's description, then CRLF, then the handler's location
    // with tag 124, then two CRs. Anything after that is not checked.
    EXPECT_TRUE(report.text.startsWith(u"The file is password-protected.\r\n"
                                       "in Quennet2021/08/31.Form1.PushButton2_Click at line 124\r\r"_s))
        << report.text.toStdString();
    EXPECT_EQ(fakes.ui.messages[1].text, u"Done."_s);
}

} // namespace
