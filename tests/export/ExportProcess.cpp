// SPDX-License-Identifier: GPL-3.0-or-later

// A whole export run in a process of its own, headless, on the real engine, printer, registry
// file and files: the window's controls are fakes set from the command line. Tests start
// several at once to see what one user's runs side by side do to each other.
//
//   export_process <output folder> <engine profile folder> <turn wait ms> <workbook>...
//
// All sheets of each workbook go into one PDF named after the workbook, in the output folder.
// Prints one line per message shown ("message: <text>") and per error report
// ("report <tag>: <description>"), and "turn" once this process first holds the printer's turn.

#include "common/Trap.h"
#include "export/ExportRun.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/registry/RegistryFile.h"
#include "platform/uno/UnoEngine.h"
#include "printer/PrinterSpooler.h"
#include "support/FakeControls.h"
#include "support/FakeServices.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

class PrintingReporter : public ErrorReporter
{
  public:
    void report(const RunTimeError& error, const QString&, int lineTag) override
    {
        out() << "report " << lineTag << ": " << error.description() << Qt::endl;
    }
};

// Tells the test when this process holds the turn, so that it can kill the process right then.
class AnnouncingSpooler : public PrinterSpooler
{
  public:
    using PrinterSpooler::PrinterSpooler;
    void print(const QString& deviceName, const QString& jobFile, const QString& documentName) override
    {
        if (!m_announced) {
            out() << "turn" << Qt::endl;
            m_announced = true;
        }
        PrinterSpooler::print(deviceName, jobFile, documentName);
    }

  private:
    bool m_announced = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 5) {
        std::fputs("usage: export_process <output folder> <profile folder> <turn wait ms> <workbook>...\n",
                   stderr);
        return 2;
    }

    RegistryFile registry;
    AnnouncingSpooler printers(registry, PrinterList(), std::chrono::milliseconds(args[3].toLongLong()));
    UnoEngineOptions options;
    options.profileRoot = args[2];
    options.headless = true;
    UnoEngine engine(printers, options);
    // A fresh profile's first start gets a second try, as the program's start-up check gives it.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        try {
            engine.createApplication();
            break;
        } catch (const RunTimeError& e) {
            if (attempt == 3) {
                out() << "report 0: the engine does not start: " << e.description() << Qt::endl;
                return 1;
            }
        }
    }

    PosixFileSystem fileSystem;
    FakeServices fakes;
    fakes.fileSystem = &fileSystem;
    fakes.registry = &registry;
    fakes.printers = &printers;
    fakes.engine = &engine;
    FakeForm1Controls controls;
    controls.option[Option::AllSheets].setValue(true);
    controls.option[Option::WorkbookName].setValue(true);
    controls.option[Option::ChosenFolder].setValue(true);
    controls.text1.setText(TestEnvironment::windowsPath(args[1]) + u'\\');
    for (qsizetype i = 4; i < args.size(); ++i)
        controls.listView1.add(TestEnvironment::windowsPath(args[i]));

    PrintingReporter reporter;
    {
        ExportRun run(controls.controls(), fakes.services(), reporter);
        run.PushButton2_Click();
    }
    for (const ShownMessage& m : fakes.ui.messages)
        out() << "message: " << m.text << Qt::endl;
    engine.shutdown();
    return 0;
}
