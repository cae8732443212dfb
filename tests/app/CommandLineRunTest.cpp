// The command line's run on the fake engine with the real PDF printer, registry file and files:
// what a person would be asked is printed and answered so that the run goes on.

#include "app/CommandLineExport.h"
#include "platform/headless/HeadlessControls.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/registry/RegistryFile.h"
#include "printer/PrinterList.h"
#include "printer/PrinterSpooler.h"
#include "support/FakeEngine.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CommandLineRun, PrintsTheRunningInstanceWarningOnOneLineAndGoesOn)
{
    TestEnvironment env;
    PrinterList().add({u"Kestrane PDF Writer"_s, u"CPW2:"_s});
    const QString book = env.writeFile(u"in/Q1.xlsx"_s, "described to the fake engine");
    const QString out = env.mkdir(u"out"_s);

    RegistryFile registry;
    PrinterSpooler printers(registry);
    FakeEngine engine;
    engine.printers = &printers;
    engine.registry = &registry;
    engine.runningInstanceName = u"Microsoft Excel"_s;
    FakeWorkbookLayout layout;
    layout.sheets = {FakeSheetSpec{u"Sales"_s, true, 5, 3, u"Region"_s, 0}};
    engine.addWorkbook(TestEnvironment::windowsPath(book), layout);

    QString errText;
    QString outText;
    QTextStream err(&errText);
    QTextStream outStream(&outText);
    ConsoleUi ui(err, CommandLineExport::kPrefix);
    PosixFileSystem fileSystem;
    HeadlessShell shell;
    CancelledDialogs dialogs;
    RunOnlySettings settings;
    HeadlessForm1 form;
    CommandLineExport command(outStream, err);
    ASSERT_FALSE(command.parse({u"orvelle"_s, u"--export"_s, u"--to"_s, out, book}));
    EXPECT_EQ(
        command.run(Services{ui, fileSystem, shell, dialogs, dialogs, settings, registry, printers, engine},
                    form.controls()),
        CommandLineExport::kAllMade)
        << errText.toStdString();

    const QStringList lines = errText.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines,
              (QStringList{u"orvelle: Excel may be open. It is recommended that you close Excel first. Use "
                           u"Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary. Would you like to proceed "
                           u"anyway? [Yes]"_s,
                           u"orvelle: [1/1] Processing: "_s + book, u"orvelle: Done."_s}));
    EXPECT_TRUE(outText.isEmpty());
    EXPECT_TRUE(QFile::exists(out + u"/Q1.pdf"_s));
    EXPECT_EQ(engine.opened, QStringList{TestEnvironment::windowsPath(book)});
}

} // namespace
