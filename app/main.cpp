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
#include "printer/PrinterSpooler.h"

#include <QApplication>

namespace {

// Until the spreadsheet engine is wired in, no engine instance can be created.
class NoEngine : public ExcelEngine
{
public:
    std::shared_ptr<ExcelApplication> createApplication() override { throw cannotCreate(); }
    std::shared_ptr<ExcelApplication> getActiveApplication() override { throw cannotCreate(); }

private:
    static RunTimeError cannotCreate() { return {429, QStringLiteral("ActiveX component can't create object")}; }
};

} // namespace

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
    PrinterSpooler printers(registry);
    NoEngine engine;

    MainWindow window;
    Form1 form(window.controls(),
               Services{ui, fileSystem, shell, openFileDialog, folderDialog, settings, registry, printers, engine});
    window.attach(&form);
    window.setUnloadHandler([&form] { form.Form_Unload(); });

    // The start-up runs while the window is hidden; its checks may end the program before the
    // window is ever shown.
    form.Form_Load();
    window.showCentered();
    return application.exec();
}
