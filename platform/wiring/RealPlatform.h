// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The real implementations behind Services, one bundle for each way Orvelle runs: the one place
// that decides which implementation serves each interface. The executable and the tests of
// the whole program include this; it links Qt Widgets and the engine.

#include "platform/Services.h"
#include "platform/headless/HeadlessControls.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/ini/IniSettings.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtUi.h"
#include "platform/qt/ResponsiveEngine.h"
#include "platform/qt/ResponsiveWait.h"
#include "platform/registry/RegistryFile.h"
#include "platform/uno/UnoEngine.h"
#include "printer/PrinterSpooler.h"

// The window's: Qt Widgets, the user's settings, an engine with a window when a display exists.
struct DesktopPlatform
{
    QtUi ui;
    PosixFileSystem fileSystem;
    QtShell shell;
    QtOpenFileDialog openFileDialog;
    QtFolderDialog folderDialog;
    IniSettings settings;
    RegistryFile registry;
    UnoEngineOptions engineOptions;
    // A run waits for its turn at the printer no longer than a print may take.
    PrinterSpooler printers{registry, PrinterList(), engineOptions.printDeadline};
    // The spreadsheet engine renders print jobs and hands them to the installed printers.
    UnoEngine engine{printers, engineOptions};
    // The window waits for the engine, the printer and the printer's turn without freezing.
    ResponsivePrinters responsivePrinters{printers, ResponsiveWait::instance()};
    ResponsiveEngine responsiveEngine{engine, ResponsiveWait::instance()};

    Services services()
    {
        return Services{ui,       fileSystem,         shell,           openFileDialog, folderDialog, settings,
                        registry, responsivePrinters, responsiveEngine};
    }
};

// The command line's: every message a line on standard error, settings that live for the run
// only, and an engine that never needs a display. The printer's hand-over is the window's own:
// the user's registry values, one job at a time per user, so runs at once (a batch spread over
// the cores, or beside a window) each get their own PDFs.
struct ConsolePlatform
{
    // Each line on err starts with linePrefix.
    ConsolePlatform(QTextStream& err, const QString& linePrefix) : ui(err, linePrefix) {}

    static UnoEngineOptions headless()
    {
        UnoEngineOptions options;
        options.headless = true;
        return options;
    }

    ConsoleUi ui;
    PosixFileSystem fileSystem;
    HeadlessShell shell;
    CancelledDialogs dialogs;
    RunOnlySettings settings;
    RegistryFile registry;
    UnoEngineOptions engineOptions = headless();
    PrinterSpooler printers{registry, PrinterList(), engineOptions.printDeadline};
    UnoEngine engine{printers, engineOptions};
    // The window's controls, with nobody watching them.
    HeadlessForm1 form;

    Services services()
    {
        return Services{ui, fileSystem, shell, dialogs, dialogs, settings, registry, printers, engine};
    }
};
