// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CommandLineExport.h"

#include "app/CommandLineChecks.h"
#include "app/CommandLineList.h"
#include "app/CommandLineText.h"
#include "app/PasswordFile.h"

#include "app/ExportBatch.h"
#include "app/ExportWorkers.h"

#include "common/Trap.h"
#include "export/Excel1.h"
#include "export/ExportRun.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Printers.h"
#include "platform/Secret.h"
#include "platform/Ui.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <utility>

#ifndef ORVELLE_VERSION
// Builds that do not define the version report it as "0" in --version.
#define ORVELLE_VERSION "0"
#endif

namespace {

using CommandLineText::shown;
using CommandLineText::writeLine;

// Every report of a trapped step of the list's making as one line.
class ConsoleErrorReport : public ErrorReporter
{
  public:
    ConsoleErrorReport(Ui& ui, bool verbose) : m_ui(ui), m_verbose(verbose) {}

    void report(const RunTimeError& error, const QString& location, int lineTag) override
    {
        // Each report counts; a nonzero count makes run() give kSomeFailed even when every
        // workbook made its PDFs.
        ++m_count;
        writeLine(m_ui, errorLine(QString(), error.description(), location, lineTag, m_verbose));
    }
    int count() const { return m_count; }

  private:
    Ui& m_ui;
    bool m_verbose;
    int m_count = 0;
};

// The options of the request on the window's controls, as the options panel would set them.
void applyOptions(const Form1Controls& controls, const ExportRequest& r, const QString& folderText)
{
    // Each switch turns on the one option button of its group that the request names; every enum
    // value has a case.
    switch (r.mode) {
    case ExportRequest::Mode::AllSheets:
        controls.option(Option::AllSheets).setValue(true);
        break;
    case ExportRequest::Mode::ActiveSheet:
        controls.option(Option::ActiveSheet).setValue(true);
        break;
    case ExportRequest::Mode::EachSheet:
        controls.option(Option::EachSheet).setValue(true);
        break;
    }
    switch (r.naming) {
    case ExportRequest::Naming::FileName:
        controls.option(Option::WorkbookName).setValue(true);
        break;
    case ExportRequest::Naming::SheetName:
        controls.option(Option::SheetName).setValue(true);
        break;
    case ExportRequest::Naming::FileAndSheetName:
        controls.option(Option::WorkbookAndSheetName).setValue(true);
        break;
    }
    // The folder box gets folderText only when saving to a chosen folder; with --beside it is left
    // as it was.
    if (r.beside) {
        controls.option(Option::BesideWorkbook).setValue(true);
    } else {
        controls.option(Option::ChosenFolder).setValue(true);
        controls.text1.setText(folderText);
    }
}

} // namespace

int CommandLineExport::usageError(const QString& message)
{
    // The message goes to standard error after kPrefix, then a hint line, and the stream is
    // flushed before exit status 2 is given.
    m_err << kPrefix << message << '\n' << "Try 'orvelle --help' for more information.\n";
    m_err.flush();
    return kUsageError;
}

std::optional<int> CommandLineExport::parse(const QStringList& arguments)
{
    CommandLineOptions::Parsed parsed = CommandLineOptions::parse(arguments);
    // Help and version print to standard output and give 0, and a usage error gives 2; only an
    // export gives nothing, so run() may follow.
    switch (parsed.outcome) {
    case CommandLineOptions::Parsed::Outcome::Help:
        m_out << CommandLineOptions::helpText();
        m_out.flush();
        return kAllMade;
    case CommandLineOptions::Parsed::Outcome::Version:
        m_out << "orvelle " << ORVELLE_VERSION << '\n' << kLicence;
        m_out.flush();
        return kAllMade;
    case CommandLineOptions::Parsed::Outcome::UsageError:
        return usageError(parsed.error);
    case CommandLineOptions::Parsed::Outcome::Export:
        break;
    }
    m_request = std::move(parsed.request);
    // Kept so that worker processes can parse the very same arguments in serveAsWorker.
    m_arguments = arguments;
    return std::nullopt;
}

int CommandLineExport::run(const Services& services, const Form1Controls& window)
{
    Ui& ui = services.ui;
    const ExportRequest& r = m_request;

    // Everything a person would be told by the window is checked before the engine starts.
    CommandLineChecks checks(services.fileSystem);
    QString folderText;
    if (const std::optional<QString> error = checks.usageError(r, services.shell, folderText))
        return usageError(*error);
    // Read once, here: a worker is handed them over its pipe, never the file's name to read again.
    QStringList passwords;
    if (!r.passwordFile.isEmpty()) {
        // A file of "-" is read from standard input; a failed read is a usage error, given before
        // any engine starts.
        std::optional<QStringList> read = readPasswordFile(r.passwordFile);
        if (!read)
            return usageError(
                QStringLiteral("%1: the password file cannot be read")
                    .arg(r.passwordFile == u"-" ? QStringLiteral("standard input") : shown(r.passwordFile)));
        // std::exchange moves the list into passwords and leaves read empty.
        passwords = std::exchange(*read, {});
    }
    // Wiped's destructor wipes the passwords on every return from here on, early ones included;
    // once they are handed to the exporter, the list here is empty.
    struct Wiped
    {
        QStringList& passwords;
        ~Wiped() { Secret::wipe(passwords); }
    } wiped{passwords};

    ConsoleErrorReport reporter(ui, r.verbose);
    // Files and folders not taken, each named on its line: the run fails for them.
    int notTaken = 0;
    const Form1Controls& controls = window;

    // Files are listed as given; folders are searched as the folder scan searches them.
    notTaken += CommandLineList::fill(r, services.fileSystem, ui, reporter, controls.listView1);
    // Nothing to export, whether no file matched or every path was not taken: the run fails with
    // status 1.
    if (controls.listView1.count() == 0) {
        writeLine(ui, QStringLiteral("no workbooks found (files of the extension %1 in the folders given)")
                          .arg(r.extension));
        return kSomeFailed;
    }
    if (r.beside) {
        // Each workbook taken off was already named; if none is left, the run fails without a
        // further line.
        notTaken += CommandLineList::takeOffUnwritableFolders(services.fileSystem, ui, controls.listView1);
        if (controls.listView1.count() == 0)
            return kSomeFailed;
    }
    // Every print would fail one by one without the printer; say so once, before any engine starts.
    bool printerFound = false;
    // Errors of the printer lookup are ignored and leave printerFound false, which fails the run
    // like a missing printer.
    ignoringErrors([&] {
        printerFound = !Excel1::PrinterNameWithPort(services.printers, Excel1::kPdfPrinterName).isEmpty();
    });
    if (!printerFound) {
        writeLine(ui, Excel1::kPdfPrinterName +
                          QStringLiteral(" is not installed: run 'kestrane-printer install'"));
        return kSomeFailed;
    }

    applyOptions(controls, r, folderText);
    // Asked once for the whole batch, as the start button asks.
    if (Excel1::ExcelRunningWarning(services.engine, ui))
        return kSomeFailed;

    // A stop asked for during the checks ends the run here, before the engine is set up.
    if (m_stopStatus)
        return stopped(ui);
    // How the PDFs are made is the engine's own setting, beside the run's options; each
    // worker's engine is told the same from the arguments it is handed.
    try {
        // A RunTimeError from the engine setting is written as one error line and fails the run.
        services.engine.setPdfOutput(r.output);
    } catch (const RunTimeError& e) {
        writeLine(ui, QStringLiteral("error: ") + e.description());
        return kSomeFailed;
    }
    QStringList workbooks;
    for (int i = 1; i <= controls.listView1.count(); ++i)
        workbooks.append(controls.listView1.itemText(i));
    BatchLog log(ui, workbooks, r.verbose);
    // Without --jobs, one engine per ideal thread, clamped to 1..kMostJobs, so a count Qt cannot
    // tell (0 or less) still gives 1; e.g. 4 jobs over 2 workbooks make engines 2.
    const int jobs =
        r.jobs > 0 ? r.jobs : std::clamp(QThread::idealThreadCount(), 1, CommandLineOptions::kMostJobs);
    const int engines = std::min(jobs, int(workbooks.size()));
    // One engine, or no worker program set, exports in this process on the services' engine.
    if (engines <= 1 || m_workerProgram.isEmpty()) {
        WorkbookExporter exporter(services, controls, log);
        exporter.givePasswords(std::exchange(passwords, {}));
        // Told to end, the batch ends after the workbook under way.
        for (int position = 1; position <= log.count() && !m_stopStatus; ++position) {
            log.started(position);
            exporter.exportAt(position);
            log.finished(position);
        }
        services.engine.discardLoadAhead();
    } else {
        // Each worker gets the original arguments, the folder text and the whole workbook list;
        // the passwords are passed separately, not in this setup.
        const QJsonObject setup{{QStringLiteral("arguments"), QJsonArray::fromStringList(m_arguments)},
                                {QStringLiteral("folder"), folderText},
                                {QStringLiteral("workbooks"), QJsonArray::fromStringList(workbooks)}};
        // The last argument lets ExportWorkers ask whether a stop was requested.
        ExportWorkers::run(m_workerProgram, setup, passwords, engines, log,
                           [this] { return m_stopStatus.has_value(); });
    }
    // A stop during the batch gives the signal's status rather than kDone.
    if (m_stopStatus)
        return stopped(ui);
    writeLine(ui, ExportRun::kDone);
    // Status 1 if any trapped report was written, any path was not taken, or the log saw an error;
    // otherwise 0.
    return reporter.count() > 0 || notTaken > 0 || log.anyError() ? kSomeFailed : kAllMade;
}

int CommandLineExport::serveAsWorker(int in, int out, const Services& services, const Form1Controls& window)
{
    return ExportWorkers::serve(in, out, services, window, [&](const QJsonObject& setup) {
        // The worker parses the same arguments with both streams writing into a discarded string,
        // so nothing it prints is seen.
        QString ignored;
        QTextStream quiet(&ignored);
        CommandLineExport command(quiet, quiet);
        QStringList arguments;
        for (const QJsonValue& a : setup.value(QStringLiteral("arguments")).toArray())
            arguments.append(a.toString());
        // parse gives a value only for help, version or a usage error, none of which is an export,
        // so the setup is refused.
        if (command.parse(arguments))
            return false;
        try {
            services.engine.setPdfOutput(command.request().output);
        } catch (const RunTimeError&) {
            return false;
        }
        // Options and workbooks are put on the worker's window just as run() puts them on its own.
        applyOptions(window, command.request(), setup.value(QStringLiteral("folder")).toString());
        for (const QJsonValue& w : setup.value(QStringLiteral("workbooks")).toArray())
            window.listView1.add(w.toString());
        return true;
    });
}

void CommandLineExport::requestStop(int exitStatus, const QString& why)
{
    // Only the first request counts: a second signal changes neither the status nor the reason.
    if (m_stopStatus)
        return;
    m_stopStatus = exitStatus;
    m_stopReason = why;
}

int CommandLineExport::stopped(Ui& console)
{
    writeLine(
        console,
        QStringLiteral("stopped by %1: the workbooks not yet begun were not exported").arg(m_stopReason));
    return *m_stopStatus;
}
