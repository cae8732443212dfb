// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One "orvelle --export ..." run in this process, on the fake engine with the real PDF printer,
// registry file and files: what the console writes is kept, line by line.

#include "PdfPrinter.h"
#include "app/CommandLineExport.h"
#include "platform/headless/HeadlessControls.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/registry/RegistryFile.h"
#include "printer/PrinterSpooler.h"
#include "support/FakeEngine.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// Made inside the test's private environment, after the printer is installed. The engine prints
// through the printers; a test that needs the engine to see the registry too says so.
struct ConsoleRun
{
    ConsoleRun() { engine.printers = &printers; }

    // The arguments after the program's name; true when they ask for an export.
    bool parse(const QStringList& arguments)
    {
        return !command.parse(QStringList{QStringLiteral("orvelle")} + arguments).has_value();
    }
    int run()
    {
        return command.run(
            Services{ui, fileSystem, shell, dialogs, dialogs, settings, registry, printers, engine},
            form.controls());
    }
    QStringList lines() const { return errText.split(u'\n', Qt::SkipEmptyParts); }

    RegistryFile registry;
    PrinterSpooler printers{registry};
    FakeEngine engine;
    QString errText;
    QString outText;
    QTextStream err{&errText};
    QTextStream out{&outText};
    ConsoleUi ui{err, CommandLineExport::kPrefix};
    PosixFileSystem fileSystem;
    HeadlessShell shell;
    CancelledDialogs dialogs;
    RunOnlySettings settings;
    HeadlessForm1 form;
    CommandLineExport command{out, err};
};
