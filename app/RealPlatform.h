#pragma once

// The real implementations behind Services, one bundle for each way Orvelle runs. Only the
// executable includes this: it links Qt Widgets and the engine.

#include "app/CommandLineExport.h"
#include "platform/Services.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/ini/IniSettings.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtUi.h"
#include "platform/registry/RegistryFile.h"
#include "platform/uno/UnoEngine.h"
#include "printer/PrinterSpooler.h"

#include <QTemporaryDir>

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
    PrinterSpooler printers{registry};
    // The spreadsheet engine renders print jobs and hands them to the installed printers.
    UnoEngine engine{printers};

    Services services()
    {
        return Services{ui,       fileSystem, shell,    openFileDialog, folderDialog,
                        settings, registry,   printers, engine};
    }
};

// The command line's: every message a line on standard error, settings that live for the run
// only, and an engine that never needs a display. The printer's hand-over values go through a
// registry file of the run's own: several runs of one user at once (a batch spread over the
// cores) would otherwise each read the path another run had just written, and print one
// workbook's PDF under another's name.
struct ConsolePlatform
{
    explicit ConsolePlatform(QTextStream& err) : ui(err, CommandLineExport::kPrefix) {}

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
    QTemporaryDir runFolder;
    RegistryFile registry{runFolder.filePath(QStringLiteral("HKEY_CURRENT_USER.ini"))};
    PrinterSpooler printers{registry};
    UnoEngine engine{printers, headless()};

    Services services()
    {
        return Services{ui, fileSystem, shell, dialogs, dialogs, settings, registry, printers, engine};
    }
};
