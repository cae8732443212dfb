#pragma once

#include "platform/Engine.h"
#include "platform/Services.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

class ExportRun;
struct Form1Controls;
class Ui;

// What "orvelle --export ..." asks for. Options not given keep the options that are on when
// the window first starts: all sheets into one PDF, named after the workbook, saved to the
// desktop folder.
struct ExportRequest
{
    enum class Mode
    {
        AllSheets,
        ActiveSheet,
        EachSheet
    };
    enum class Naming
    {
        FileName,
        SheetName,
        FileAndSheetName
    };

    Mode mode = Mode::AllSheets;
    Naming naming = Naming::FileName;
    bool beside = false; // the workbook's own folder
    QString folder;      // host path of --to; empty means the desktop folder
    QString extension = QStringLiteral("xls*");
    QStringList paths;    // absolute host paths of the files and folders given
    bool verbose = false; // error lines say where in the program they arose
    // Engines that export at once; 0 means one per processor.
    int jobs = 0;
    // --pdfa and --fit: how the engine makes every PDF of the run; the first start's choice is
    // what each workbook's page setup says, as the window prints.
    PdfOutput output;
    // --password-file: a host path, or "-" for standard input; empty for none. Only the name is
    // kept here: the passwords are read when the run starts, and live for that run only.
    QString passwordFile;
};

// The export run of the start button, driven from a command line instead of a window: the same
// rules, paths, engine and printer hand-over, with every message, report and progress step as
// one line on standard error.
class CommandLineExport
{
  public:
    static constexpr int kAllMade = 0;
    static constexpr int kSomeFailed = 1;
    static constexpr int kUsageError = 2;
    static inline const QString kPrefix = QStringLiteral("orvelle: ");

    // True when the arguments (program name first) ask for the command line rather than the
    // window: --export, --help, -h, --version or an option of the export among them.
    static bool wanted(const QStringList& arguments);
    static QString helpText();

    CommandLineExport(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

    // Parses the arguments (program name first). Prints help, the version or a usage error;
    // gives the exit status then, or nothing when there is an export to run.
    std::optional<int> parse(const QStringList& arguments);
    const ExportRequest& request() const { return m_request; }

    // The program that runs a second engine and more, as worker processes (this executable);
    // without one, every workbook is exported in this process, on the services' engine.
    void setWorkerProgram(const QString& program) { m_workerProgram = program; }

    // Checks the paths and the output folder, fills a list the way the window's adding paths
    // do, and runs the export over it. Nothing reaches the engine when a check fails.
    // services.ui is the console: each of its messages is a line, and so is each line of the
    // run's progress and reports. window holds the controls the run works on, no person
    // watching.
    int run(const Services& services, const Form1Controls& window);

    // Told to end (by a signal, named by why): the run ends after the workbook under way, or
    // before the first when none has started, and run() gives exitStatus. Called from the
    // event loop, which the run lets in between its steps.
    void requestStop(int exitStatus, const QString& why);

    // An argument as an absolute host path; a file URL (what some file managers pass) is taken
    // as its local path.
    static QString hostPathOf(const QString& argument);
    // A host path or name as a line shows it: control characters and "\" escaped (\n, \t,
    // \x1B, \\), so that a name never breaks the one line of its problem.
    static QString shown(const QString& hostPath);
    // An error's description as a line shows it: Windows path text as the host path it stands
    // for, control characters escaped.
    static QString inUserTerms(const QString& description);
    // Why a host path given on the command line cannot be taken, or "" when it can: its name
    // cannot be written as a path here without naming another file.
    static QString inexpressibleReason(const QString& hostPath);

    // A worker process of a batch with several engines: takes its setup and workbooks from the
    // descriptor in and reports on out (see ExportWorkers). Returns its exit status.
    static int serveAsWorker(int in, int out, const Services& services, const Form1Controls& window);

  private:
    int usageError(const QString& message);
    // The lines of the password file, or nothing when it cannot be read.
    std::optional<QStringList> readPasswords() const;
    int stopped(Ui& console);

    QTextStream& m_out;
    QTextStream& m_err;
    ExportRequest m_request;
    std::optional<int> m_stopStatus;
    QString m_stopReason;
    QStringList m_arguments;
    QString m_workerProgram;
};
