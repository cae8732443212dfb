// SPDX-License-Identifier: GPL-3.0-or-later

// Orvelle: the one place that wires the real implementations to the program's logic.

#include "app/CommandLineExport.h"
#include "app/ExportWorkers.h"
#include "app/Form1.h"
#include "app/OpenWith.h"
#include "platform/AbruptEnd.h"
#include "platform/posix/EndSignals.h"
#include "platform/qt/MainWindow.h"
#include "platform/wiring/RealPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// orvelle --export ...: no window and no display.
int exportFromCommandLine(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CommandLineExport command(out, err);
    if (const std::optional<int> status = command.parse(QCoreApplication::arguments()))
        return *status;
    // Told to end, the run ends after the workbook under way; the engine, its job folder and
    // the locks go with the platform below. Ctrl+C once more ends at once.
    EndSignals endSignals([&command](int signal) {
        command.requestStop(EndSignals::exitStatusFor(signal), EndSignals::nameOf(signal));
    });
    ConsolePlatform platform(err, CommandLineExport::kPrefix);
    command.setWorkerProgram(QCoreApplication::applicationFilePath());
    return command.run(platform.services(), platform.form.controls());
}

// One engine of a batch with several (orvelle --export --jobs N): started by the command line,
// never by a person.
int exportWorker(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // Ctrl+C, a lost terminal or a service manager's SIGTERM may reach every process of the
    // command: the command line decides what becomes of the batch (it lets the workbooks under
    // way finish), and a worker ends when its input closes. A command line that ends at once
    // takes its workers with it, each as abruptly as it went itself.
    const pid_t commandLine = ::getppid();
    for (const int signal : {SIGINT, SIGHUP, SIGTERM})
        std::signal(signal, SIG_IGN);
    std::signal(SIGUSR1, [](int) { AbruptEnd::request(1); });
    if (::prctl(PR_SET_PDEATHSIG, SIGUSR1) != 0 || ::getppid() != commandLine)
        return 1;
    // The batch's messages have standard output to themselves: anything else written there (by
    // the engine, which inherits it) goes to standard error instead.
    const int messages = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (messages < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    QTextStream err(stderr);
    ConsolePlatform platform(err, CommandLineExport::kPrefix);
    return CommandLineExport::serveAsWorker(STDIN_FILENO, messages, platform.services(),
                                            platform.form.controls());
}

// Without a display the toolkit would abort the program while it starts; say why instead.
bool canShowWindow()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int showWindow(int argc, char* argv[])
{
    if (!canShowWindow()) {
        QTextStream err(stderr);
        err << CommandLineExport::kPrefix
            << "cannot open the window: there is no display (DISPLAY and WAYLAND_DISPLAY are not set). "
               "To export without a window, use --export; see 'orvelle --help'.\n";
        return CommandLineExport::kSomeFailed;
    }
    QApplication application(argc, argv);
    DesktopPlatform platform;

    MainWindow window;
    Form1 form(window.controls(), platform.services());
    window.attach(&form);
    // The program ends at once when the window closes: the engine and its job folder go first.
    window.setUnloadHandler([&form, &platform] {
        platform.engine.shutdown();
        form.Form_Unload();
    });
    // Told to end (logout, a lost terminal, Ctrl+C), the window closes as if its user closed it.
    EndSignals endSignals([&window](int) { window.close(); });

    // The start-up runs while the window is hidden; its checks may end the program before the
    // window is ever shown.
    form.Form_Load();

    // Workbooks the program was opened with join the list as a drop of them would.
    QTextStream err(stderr);
    OpenWith(form, QCoreApplication::arguments().mid(1), err);

    window.showCentered();
    return application.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.size() == 2 && arguments[1] == ExportWorkers::kWorkerArgument)
        return exportWorker(argc, argv);
    if (CommandLineOptions::wanted(arguments))
        return exportFromCommandLine(argc, argv);
    return showWindow(argc, argv);
}
