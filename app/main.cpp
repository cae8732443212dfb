// Orvelle: the one place that wires the real implementations to the program's logic.

#include "app/Form1.h"
#include "platform/Engine.h"
#include "platform/RunTimeError.h"
#include "platform/ini/IniSettings.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtUi.h"
#include "platform/registry/RegistryFile.h"
#include "platform/uno/UnoEngine.h"
#include "printer/PrinterSpooler.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    QtUi ui;
    PosixFileSystem fileSystem;
    QtShell shell;
    QtOpenFileDialog openFileDialog;
    QtFolderDialog folderDialog;
    IniSettings settings;
    RegistryFile registry;
    // A run waits for its turn at the printer no longer than a print may take.
    const UnoEngineOptions engineOptions;
    PrinterSpooler printers(registry, PrinterList(), engineOptions.printDeadline);
    // The spreadsheet engine renders print jobs and hands them to the installed printers.
    UnoEngine engine(printers, engineOptions);

    MainWindow window;
    Form1 form(window.controls(), Services{ui, fileSystem, shell, openFileDialog, folderDialog, settings,
                                           registry, printers, engine});
    window.attach(&form);
    window.setUnloadHandler([&form] { form.Form_Unload(); });

    // The start-up runs while the window is hidden; its checks may end the program before the
    // window is ever shown.
    form.Form_Load();
    window.showCentered();
    return application.exec();
}
