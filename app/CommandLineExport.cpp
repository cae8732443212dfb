#include "app/CommandLineExport.h"

#include "app/ExportBatch.h"
#include "app/ExportWorkers.h"

#include "common/PathHelpers.h"
#include "common/SpecialFolders.h"
#include "common/Trap.h"
#include "export/Excel1.h"
#include "export/ExportRun.h"
#include "filelist/AddFolder.h"
#include "filelist/FolderScan.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/Printers.h"
#include "platform/Secret.h"
#include "platform/Ui.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <unistd.h>
#include <utility>

#ifndef ORVELLE_VERSION
#define ORVELLE_VERSION "0"
#endif

namespace {

// One line on the console: the console's message box is a line on standard error.
void writeLine(Ui& console, const QString& text)
{
    console.messageBox(text, MsgBoxButtons::Ok, MsgBoxIcon::None);
}

// Control characters of a text escaped, so that it stays on its one line.
QString withControlsEscaped(const QString& text, bool backslashToo)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x") + QString::number(int(u), 16).toUpper().rightJustified(2, u'0');
        else if (u == u'\\' && backslashToo)
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out;
}

// The program's Windows path text ("C:\tmp\Q1.xlsx") as the host path it stands for
// ("/tmp/Q1.xlsx"), each up to the quote that closes it.
QString inHostTerms(const QString& description)
{
    QString out;
    qsizetype at = 0;
    while (at < description.size()) {
        const qsizetype drive = description.indexOf(QStringLiteral(":\\"), at);
        if (drive < 1 || (description.at(drive - 1) != u'C' && description.at(drive - 1) != u'c') ||
            (drive >= 2 && description.at(drive - 2).isLetterOrNumber())) {
            out += description.mid(at, drive < 0 ? -1 : drive + 2 - at);
            if (drive < 0)
                break;
            at = drive + 2;
            continue;
        }
        qsizetype end = drive;
        while (end < description.size() && description.at(end) != u'\'' && description.at(end) != u'"')
            ++end;
        const QString path = description.mid(drive - 1, end - drive + 1);
        out += description.mid(at, drive - 1 - at);
        out += HostPath::toHost(path).value_or(path);
        at = end;
    }
    return out;
}

// Every report of a trapped step of the list's making as one line.
class ConsoleErrorReport : public ErrorReporter
{
  public:
    ConsoleErrorReport(Ui& ui, bool verbose) : m_ui(ui), m_verbose(verbose) {}

    void report(const RunTimeError& error, const QString& location, int lineTag) override
    {
        ++m_count;
        writeLine(m_ui, errorLine(QString(), error.description(), location, lineTag, m_verbose));
    }
    int count() const { return m_count; }

  private:
    Ui& m_ui;
    bool m_verbose;
    int m_count = 0;
};

bool writableFolder(const QString& hostPath)
{
    const QFileInfo info(hostPath);
    return info.isDir() && ::access(QFile::encodeName(hostPath).constData(), W_OK | X_OK) == 0;
}

// The options of the request on the window's controls, as the options panel would set them.
void applyOptions(const Form1Controls& controls, const ExportRequest& r, const QString& folderText)
{
    switch (r.mode) {
    case ExportRequest::Mode::AllSheets:
        controls.option1.setValue(true);
        break;
    case ExportRequest::Mode::ActiveSheet:
        controls.option3.setValue(true);
        break;
    case ExportRequest::Mode::EachSheet:
        controls.option2.setValue(true);
        break;
    }
    switch (r.naming) {
    case ExportRequest::Naming::FileName:
        controls.option5.setValue(true);
        break;
    case ExportRequest::Naming::SheetName:
        controls.option6.setValue(true);
        break;
    case ExportRequest::Naming::FileAndSheetName:
        controls.option7.setValue(true);
        break;
    }
    if (r.beside) {
        controls.option9.setValue(true);
    } else {
        controls.option8.setValue(true);
        controls.text1.setText(folderText);
    }
}

// The most engines one run starts: each holds one of the user's private engine profiles, and
// other runs and the window need some too.
constexpr int kMostJobs = 16;

// Why the folder search passed over a file or folder, in the user's terms.
QString passedOverReason(const QString& path, AddFolder::PassedOver why, const QString& detail)
{
    switch (why) {
    case AddFolder::PassedOver::NameNotFollowed:
        return QStringLiteral("not searched: the folder search does not follow a folder whose name holds a "
                              "control character, \"?\", \"\\\" or bytes that are not UTF-8 text");
    case AddFolder::PassedOver::NameTooLong:
        return QStringLiteral("not searched: its name is too long for the folder search (%1 characters or "
                              "more)")
            .arg(AddFolder::kMaxPathLength);
    case AddFolder::PassedOver::FolderNotListed:
        return QStringLiteral("not searched: the folder cannot be listed (%1)").arg(detail);
    case AddFolder::PassedOver::FileNotOpened:
        return path.contains(u'?') ? QStringLiteral("its name holds \"\\\" or bytes that are not UTF-8 text, "
                                                    "so it cannot be opened here")
                                   : QStringLiteral("it cannot be opened");
    }
    return {};
}

} // namespace

QString CommandLineExport::shown(const QString& hostPath)
{
    return withControlsEscaped(hostPath, true);
}

QString CommandLineExport::inUserTerms(const QString& description)
{
    return withControlsEscaped(inHostTerms(description), false);
}

QString CommandLineExport::inexpressibleReason(const QString& hostPath)
{
    switch (HostPath::inexpressibleDecoded(hostPath)) {
    case HostPath::Inexpressible::Backslash:
        return QStringLiteral("its name holds a backslash (\\), which a path here cannot hold; rename it");
    case HostPath::Inexpressible::NotText:
        return QStringLiteral("its name is not UTF-8 text, so it cannot be opened; rename it");
    case HostPath::Inexpressible::No:
        break;
    }
    return {};
}

// An argument as an absolute host path without trailing slashes; a file URL (what some file
// managers pass) is taken as its local path.
QString CommandLineExport::hostPathOf(const QString& argument)
{
    QString path = argument;
    if (path.startsWith(QStringLiteral("file://")))
        path = QUrl(path).toLocalFile();
    path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return path;
}

bool CommandLineExport::wanted(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--")
            return false;
        if (a == u"--export" || a == u"--help" || a == u"-h" || a == u"--version")
            return true;
        // An option of the export without --export is a mistake to point out, not a file to open.
        for (const char* option :
             {"mode", "naming", "to", "beside", "ext", "jobs", "pdfa", "fit", "verbose", "password-file"}) {
            const QString name = QStringLiteral("--") + QString::fromLatin1(option);
            if (a == name || a.startsWith(name + u'=') || a == name.mid(1) ||
                a.startsWith(name.mid(1) + u'='))
                return true;
        }
    }
    return false;
}

QString CommandLineExport::helpText()
{
    return QStringLiteral(
        "Usage: orvelle [WORKBOOK|FOLDER]...\n"
        "       orvelle --export [--mode all|active|each] [--naming file|sheet|both]\n"
        "                        [--to FOLDER | --beside] [--ext EXT] [--jobs N] [--pdfa]\n"
        "                        [--fit width|page] [--password-file FILE] [--verbose] PATH...\n"
        "\n"
        "Without --export, opens the window with the given workbooks and folders in its list.\n"
        "\n"
        "With --export, exports every workbook to PDF without a window:\n"
        "  --mode all      all sheets into one PDF (default)\n"
        "  --mode active   the active sheet\n"
        "  --mode each     each sheet into a PDF of its own\n"
        "  --naming file   name PDFs after the workbook (default; each sheet adds _1, _2, ...)\n"
        "  --naming sheet  name PDFs after the sheet\n"
        "  --naming both   name PDFs \"workbook - sheet\"\n"
        "  --to FOLDER     save the PDFs in FOLDER (default: your desktop folder)\n"
        "  --beside        save each PDF in its workbook's folder\n"
        "  --ext EXT       extension of the files taken from folders (default: xls*)\n"
        "  --jobs N        export with N engines at once (default: one per processor)\n"
        "  --pdfa          make every PDF an archival PDF/A-2b (all fonts embedded)\n"
        "  --fit width     scale each printed sheet to one page wide, as many pages down\n"
        "                  as it needs\n"
        "  --fit page      scale each printed sheet onto one page\n"
        "Without --fit each sheet prints as its page setup says. Print areas, repeated rows\n"
        "and columns, headers, footers and orientation hold either way; the workbooks are\n"
        "never changed. A workbook that cannot be made so makes no PDF and fails the run.\n"
        "  --password-file FILE\n"
        "                  passwords for workbooks that need one to open, one a line, each\n"
        "                  tried in turn (- reads standard input); no option takes a password\n"
        "                  itself, since every user of the machine can read a command line\n"
        "  --verbose       say where in the program each error arose\n"
        "A PATH that is a folder is searched with all its sub-folders; every file or folder the\n"
        "search passes over is named. A PDF that existed before the run is replaced; one that\n"
        "this run made for another workbook is not (that is an error). Your remembered window\n"
        "settings are neither read nor changed.\n"
        "\n"
        "Exit status: 0 every workbook made its PDFs, 1 some failed or were passed over, or none\n"
        "  was found, 2 usage error;\n"
        "  129, 130, 143 ended by SIGHUP, SIGINT (Ctrl+C) or SIGTERM: the workbook under way\n"
        "  is finished first, the later ones are not begun. A second Ctrl+C ends at once.\n"
        "  -h, --help      show this help\n"
        "  --version       show the version\n");
}

int CommandLineExport::usageError(const QString& message)
{
    m_err << kPrefix << message << '\n' << "Try 'orvelle --help' for more information.\n";
    m_err.flush();
    return kUsageError;
}

std::optional<int> CommandLineExport::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption exportOption(QStringLiteral("export"));
    const QCommandLineOption modeOption(QStringLiteral("mode"), QString(), QStringLiteral("mode"));
    const QCommandLineOption namingOption(QStringLiteral("naming"), QString(), QStringLiteral("naming"));
    const QCommandLineOption toOption(QStringLiteral("to"), QString(), QStringLiteral("folder"));
    const QCommandLineOption besideOption(QStringLiteral("beside"));
    const QCommandLineOption extOption(QStringLiteral("ext"), QString(), QStringLiteral("ext"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"), QString(), QStringLiteral("engines"));
    const QCommandLineOption pdfaOption(QStringLiteral("pdfa"));
    const QCommandLineOption fitOption(QStringLiteral("fit"), QString(), QStringLiteral("fit"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"));
    const QCommandLineOption passwordFileOption(QStringLiteral("password-file"), QString(),
                                                QStringLiteral("file"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOptions({exportOption, modeOption, namingOption, toOption, besideOption, extOption, jobsOption,
                       pdfaOption, fitOption, verboseOption, passwordFileOption, helpOption, versionOption});
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        m_out << helpText();
        m_out.flush();
        return kAllMade;
    }
    if (parser.isSet(versionOption)) {
        m_out << "orvelle " << ORVELLE_VERSION << '\n';
        m_out.flush();
        return kAllMade;
    }
    if (!parser.isSet(exportOption))
        return usageError(QStringLiteral("options need --export"));
    for (const QCommandLineOption* o :
         {&exportOption, &modeOption, &namingOption, &toOption, &besideOption, &extOption, &jobsOption,
          &pdfaOption, &fitOption, &verboseOption, &passwordFileOption}) {
        if (parser.values(*o).size() > 1 ||
            (o->valueName().isEmpty() && parser.optionNames().count(o->names().first()) > 1))
            return usageError(QStringLiteral("--%1 is given more than once").arg(o->names().first()));
    }

    ExportRequest r;
    if (parser.isSet(modeOption)) {
        const QString mode = parser.value(modeOption);
        if (mode == u"all")
            r.mode = ExportRequest::Mode::AllSheets;
        else if (mode == u"active")
            r.mode = ExportRequest::Mode::ActiveSheet;
        else if (mode == u"each")
            r.mode = ExportRequest::Mode::EachSheet;
        else if (mode == u"block")
            return usageError(
                QStringLiteral("--mode block needs a person to pick the cells in the engine's window; "
                               "use the window for it"));
        else
            return usageError(QStringLiteral("unknown --mode '%1' (all, active or each)").arg(mode));
    }
    if (parser.isSet(namingOption)) {
        const QString naming = parser.value(namingOption);
        if (naming == u"file")
            r.naming = ExportRequest::Naming::FileName;
        else if (naming == u"sheet")
            r.naming = ExportRequest::Naming::SheetName;
        else if (naming == u"both")
            r.naming = ExportRequest::Naming::FileAndSheetName;
        else
            return usageError(QStringLiteral("unknown --naming '%1' (file, sheet or both)").arg(naming));
    }
    if (parser.isSet(toOption) && parser.isSet(besideOption))
        return usageError(QStringLiteral("--to and --beside exclude each other"));
    r.beside = parser.isSet(besideOption);
    r.verbose = parser.isSet(verboseOption);
    if (parser.isSet(toOption)) {
        if (parser.value(toOption).isEmpty())
            return usageError(QStringLiteral("--to needs a folder"));
        r.folder = hostPathOf(parser.value(toOption));
        if (const QString why = inexpressibleReason(r.folder); !why.isEmpty())
            return usageError(QStringLiteral("--to %1: %2").arg(shown(r.folder), why));
        // Windows allows neither in a name; here they are what a lost character leaves and what
        // a pattern means, and the printer would refuse every PDF one by one.
        if (r.folder.contains(u'?') || r.folder.contains(u'*'))
            return usageError(QStringLiteral("--to %1: a folder to save to cannot hold \"?\" or \"*\"")
                                  .arg(shown(r.folder)));
    }
    if (parser.isSet(extOption)) {
        r.extension = parser.value(extOption);
        if (r.extension.startsWith(u'.'))
            r.extension.remove(0, 1);
        if (r.extension.isEmpty() || r.extension.contains(u'/') || r.extension.contains(u'\\'))
            return usageError(QStringLiteral("--ext needs an extension such as xlsx, xls* or *"));
    }
    if (parser.isSet(jobsOption)) {
        bool number = false;
        r.jobs = parser.value(jobsOption).toInt(&number);
        if (!number || r.jobs < 1 || r.jobs > kMostJobs)
            return usageError(QStringLiteral("--jobs needs a number of engines from 1 to %1").arg(kMostJobs));
    }
    r.output.archival = parser.isSet(pdfaOption);
    if (parser.isSet(fitOption)) {
        const QString fit = parser.value(fitOption);
        if (fit == u"width")
            r.output.fit = PdfOutput::Fit::PageWidth;
        else if (fit == u"page")
            r.output.fit = PdfOutput::Fit::OnePage;
        else
            return usageError(QStringLiteral("unknown --fit '%1' (width or page)").arg(fit));
    }
    if (parser.isSet(passwordFileOption)) {
        const QString file = parser.value(passwordFileOption);
        if (file.isEmpty())
            return usageError(QStringLiteral("--password-file needs a file, or - for standard input"));
        r.passwordFile = file == u"-" ? file : hostPathOf(file);
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("no workbook or folder given"));
    for (const QString& p : positional)
        r.paths.append(hostPathOf(p));
    m_request = r;
    m_arguments = arguments;
    return std::nullopt;
}

std::optional<QStringList> CommandLineExport::readPasswords() const
{
    QFile file;
    bool opened = false;
    if (m_request.passwordFile == u"-") {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(m_request.passwordFile);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened)
        return std::nullopt;
    QByteArray text = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;
    QStringList passwords;
    qsizetype start = 0;
    while (!failed && start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        qsizetype length = end - start;
        if (length > 0 && text.at(start + length - 1) == '\r')
            --length;
        if (length > 0)
            passwords.append(QString::fromUtf8(text.constData() + start, length));
        start = end + 1;
    }
    Secret::wipe(text);
    if (failed)
        return std::nullopt;
    return passwords;
}

int CommandLineExport::run(const Services& services, const Form1Controls& window)
{
    Ui& ui = services.ui;
    const ExportRequest& r = m_request;

    // Everything a person would be told by the window is checked before the engine starts.
    for (const QString& path : r.paths) {
        if (inexpressibleReason(path).isEmpty() && !QFileInfo::exists(path))
            return usageError(QStringLiteral("%1: no such file or folder").arg(shown(path)));
    }
    QString folderText;
    if (!r.beside) {
        QString host = r.folder;
        if (host.isEmpty()) {
            // The folder the window's box holds on its first start.
            ignoringErrors([&] { folderText = DesktopFolder(services.shell); });
            host = HostPath::toHost(folderText).value_or(QString());
            if (host.isEmpty() || !QFileInfo(host).isDir())
                return usageError(
                    QStringLiteral("there is no desktop folder to save to; give --to FOLDER or --beside"));
        } else {
            if (!QFileInfo(host).isDir())
                return usageError(QStringLiteral("%1: the output folder does not exist").arg(shown(host)));
            folderText = HostPath::fromHost(host);
        }
        if (!writableFolder(host))
            return usageError(QStringLiteral("%1: the output folder cannot be written to").arg(shown(host)));
    }
    // Read once, here: a worker is handed them over its pipe, never the file's name to read again.
    QStringList passwords;
    if (!r.passwordFile.isEmpty()) {
        std::optional<QStringList> read = readPasswords();
        if (!read)
            return usageError(
                QStringLiteral("%1: the password file cannot be read")
                    .arg(r.passwordFile == u"-" ? QStringLiteral("standard input") : shown(r.passwordFile)));
        passwords = std::exchange(*read, {});
    }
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
    AddFolder addFolder(services.fileSystem, services.ui, reporter);
    addFolder.setPassedOverHandler(
        [&](const QString& path, AddFolder::PassedOver why, const QString& detail) {
            ++notTaken;
            writeLine(ui, QStringLiteral("skipped ") + shown(HostPath::toHost(path).value_or(path)) +
                              QStringLiteral(": ") + passedOverReason(path, why, detail));
        });
    Trap trap(reporter, FolderScan::kLocation);
    const QString pattern = QStringLiteral("*.") + r.extension;
    for (const QString& path : r.paths) {
        // A name that Windows path text cannot hold would name another file: named, not taken.
        if (const QString why = inexpressibleReason(path); !why.isEmpty()) {
            ++notTaken;
            writeLine(ui, QStringLiteral("error: ") + shown(path) + QStringLiteral(": ") + why);
            continue;
        }
        const QString text = HostPath::fromHost(path);
        if (!QFileInfo(path).isDir()) {
            controls.listView1.add(text);
            continue;
        }
        QStringList folders{text.endsWith(u'\\') ? text : text + u'\\'};
        trap.step(112, [&] { addFolder.GetSubDirectories2016(folders, true); });
        for (QString folder : std::as_const(folders)) {
            folder.chop(1);
            QStringList names;
            trap.step(118, [&] { names = addFolder.GetFilesInFolder(folder, pattern); });
            for (const QString& name : std::as_const(names)) {
                if (name.startsWith(u'~'))
                    continue;
                const QString file = folder + u'\\' + name;
                if (trap.test(126, [&] {
                        return addFolder.CanOpenFile(file) &&
                               services.fileSystem.attributes(file) != FolderScan::kHiddenArchiveFile;
                    }))
                    controls.listView1.add(CollapseBackslashes(file));
            }
        }
    }
    if (controls.listView1.count() == 0) {
        writeLine(ui, QStringLiteral("no workbooks found (files of the extension %1 in the folders given)")
                          .arg(r.extension));
        return kSomeFailed;
    }
    if (r.beside) {
        // A folder that cannot be written to costs only its own workbooks.
        QHash<QString, bool> writable;
        QList<int> refused;
        for (int i = 1; i <= controls.listView1.count(); ++i) {
            const QString workbook = HostPath::toHost(controls.listView1.itemText(i)).value_or(QString());
            const QString folder = QFileInfo(workbook).absolutePath();
            if (!writable.contains(folder))
                writable.insert(folder, writableFolder(folder));
            if (writable.value(folder))
                continue;
            refused.prepend(i);
            ++notTaken;
            writeLine(ui, QStringLiteral("error: ") + shown(workbook) +
                              QStringLiteral(": its folder cannot be written to, so its PDFs cannot be saved "
                                             "beside it"));
        }
        for (const int i : std::as_const(refused))
            controls.listView1.remove(i);
        if (controls.listView1.count() == 0)
            return kSomeFailed;
    }
    // Every print would fail one by one without the printer; say so once, before any engine starts.
    bool printerFound = false;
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

    if (m_stopStatus)
        return stopped(ui);
    // How the PDFs are made is the engine's own setting, beside the run's options; each
    // worker's engine is told the same from the arguments it is handed.
    try {
        services.engine.setPdfOutput(r.output);
    } catch (const RunTimeError& e) {
        writeLine(ui, QStringLiteral("error: ") + e.description());
        return kSomeFailed;
    }
    QStringList workbooks;
    for (int i = 1; i <= controls.listView1.count(); ++i)
        workbooks.append(controls.listView1.itemText(i));
    BatchLog log(ui, workbooks, r.verbose);
    const int jobs = r.jobs > 0 ? r.jobs : std::clamp(QThread::idealThreadCount(), 1, kMostJobs);
    const int engines = std::min(jobs, int(workbooks.size()));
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
        const QJsonObject setup{{QStringLiteral("arguments"), QJsonArray::fromStringList(m_arguments)},
                                {QStringLiteral("folder"), folderText},
                                {QStringLiteral("workbooks"), QJsonArray::fromStringList(workbooks)}};
        ExportWorkers::run(m_workerProgram, setup, passwords, engines, log,
                           [this] { return m_stopStatus.has_value(); });
    }
    if (m_stopStatus)
        return stopped(ui);
    writeLine(ui, ExportRun::kDone);
    return reporter.count() > 0 || notTaken > 0 || log.anyError() ? kSomeFailed : kAllMade;
}

int CommandLineExport::serveAsWorker(int in, int out, const Services& services, const Form1Controls& window)
{
    return ExportWorkers::serve(in, out, services, window, [&](const QJsonObject& setup) {
        QString ignored;
        QTextStream quiet(&ignored);
        CommandLineExport command(quiet, quiet);
        QStringList arguments;
        for (const QJsonValue& a : setup.value(QStringLiteral("arguments")).toArray())
            arguments.append(a.toString());
        if (command.parse(arguments))
            return false;
        try {
            services.engine.setPdfOutput(command.request().output);
        } catch (const RunTimeError&) {
            return false;
        }
        applyOptions(window, command.request(), setup.value(QStringLiteral("folder")).toString());
        for (const QJsonValue& w : setup.value(QStringLiteral("workbooks")).toArray())
            window.listView1.add(w.toString());
        return true;
    });
}

void CommandLineExport::requestStop(int exitStatus, const QString& why)
{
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
