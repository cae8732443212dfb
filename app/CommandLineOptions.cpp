// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CommandLineOptions.h"

#include "app/CommandLineText.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace CommandLineOptions {

namespace {

using Kind = Option::Kind;

// The help's lines are at most this wide, and an option's description starts in this column.
constexpr qsizetype kHelpWidth = 80;
constexpr qsizetype kDescriptionColumn = 18;

// Appends words to line, a line started by the caller, breaking before a word that would pass
// kHelpWidth; each further line is indented by indent.
void appendWrapped(QString& out, QString line, const QStringList& words, qsizetype indent)
{
    for (const QString& word : words) {
        // A blank line, or one ending in a space (the padded head), takes the word at once with no
        // break, so a first word longer than the width is never wrapped.
        const bool fresh = line.trimmed().isEmpty() || line.endsWith(u' ');
        // E.g. a 75-character line and a 6-character word: 75 + 1 + 6 = 82 > 80, so the line is
        // emitted and the word starts the indented next line.
        if (!fresh && line.size() + 1 + word.size() > kHelpWidth) {
            out += line + u'\n';
            line = QString(indent, u' ');
        } else if (!fresh) {
            line += u' ';
        }
        line += word;
    }
    // The last, unfinished line is always written out with its newline.
    out += line + u'\n';
}

// The words of a text, a phrase in double quotes kept as one, so that no line breaks it.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    bool quoted = false;
    // Runs of spaces give no empty words.
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (quoted)
            words.last() += u' ' + word;
        else
            words.append(word);
        // quoted flips on each word with an odd count of quotes, so the words "workbook, - and
        // sheet" become one word: the first opens the quote and the last closes it.
        quoted = quoted != (word.count(u'"') % 2 == 1);
    }
    return words;
}

// "--name VALUE", "-h, --help": an option as the help and the synopsis write it.
QString spelled(const Option& o)
{
    QString text = u"--"_s + o.name;
    // E.g. the help option is spelled "-h, --help", and the to option "--to FOLDER".
    if (!o.shortName.isEmpty())
        text = u"-"_s + o.shortName + u", "_s + text;
    if (!o.valueName.isEmpty())
        text += u' ' + o.valueName;
    return text;
}

Parsed usageError(QString message)
{
    // Only the error is set; the outcome keeps its default.
    Parsed parsed;
    parsed.error = std::move(message);
    return parsed;
}

} // namespace

const QList<Option>& table()
{
    // Built once, on the first call; its order is the order of the synopsis and of the help's
    // options, and wanted(), helpText() and parse() each treat the kinds differently.
    static const QList<Option> options = {
        {"export"_L1,
         {},
         {},
         "export every workbook to PDF without a window, with the options that follow"_L1,
         Kind::Export},
        {"mode"_L1,
         {},
         "all|active|each"_L1,
         "all sheets into one PDF (all, the default), the active sheet (active), or each sheet into a PDF of "
         "its own (each)"_L1,
         Kind::OfExport},
        {"naming"_L1,
         {},
         "file|sheet|both"_L1,
         "name PDFs after the workbook (file, the default; each sheet adds _1, _2, ...), after the sheet "
         "(sheet), or \"workbook - sheet\" (both)"_L1,
         Kind::OfExport},
        {"to"_L1,
         {},
         "FOLDER"_L1,
         "save the PDFs in FOLDER (default: your desktop folder)"_L1,
         Kind::OfExport},
        {"beside"_L1, {}, {}, "save each PDF in its workbook's folder (not with --to)"_L1, Kind::OfExport},
        {"ext"_L1,
         {},
         "EXT"_L1,
         "extension of the files taken from folders (default: xls*)"_L1,
         Kind::OfExport},
        {"jobs"_L1,
         {},
         "N"_L1,
         "export with N engines at once (default: one per processor)"_L1,
         Kind::OfExport},
        {"pdfa"_L1, {}, {}, "make every PDF an archival PDF/A-2b (all fonts embedded)"_L1, Kind::OfExport},
        {"fit"_L1,
         {},
         "width|page"_L1,
         "scale each printed sheet to one page wide, as many pages down as it needs (width), or onto one "
         "page (page). Without --fit each sheet prints as its page setup says. Print areas, repeated rows "
         "and columns, headers, footers and orientation hold either way; the workbooks are never changed. A "
         "workbook that cannot be made so makes no PDF and fails the run."_L1,
         Kind::OfExport},
        {"password-file"_L1,
         {},
         "FILE"_L1,
         "passwords for workbooks that need one to open, one a line, each tried in turn (- reads standard "
         "input); no option takes a password itself, since every user of the machine can read a command "
         "line"_L1,
         Kind::OfExport},
        {"verbose"_L1, {}, {}, "say where in the program each error arose"_L1, Kind::OfExport},
        {"help"_L1, "h"_L1, {}, "show this help"_L1, Kind::Information},
        {"version"_L1, {}, {}, "show the version and the licence"_L1, Kind::Information},
    };
    return options;
}

bool wanted(const QStringList& arguments)
{
    // Index 0 is the program name; after "--" every argument is a path, so nothing after it makes
    // this true.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--")
            return false;
        for (const Option& o : table()) {
            const QString name = u"--"_s + o.name;
            // Any option of the table, spelled exactly, makes wanted() true, help and version
            // included.
            if (a == name || (!o.shortName.isEmpty() && a == u"-"_s + o.shortName))
                return true;
            // An option of the export without --export is a mistake to point out, not a file to
            // open, however it is spelled.
            if (o.kind == Kind::OfExport &&
                (a.startsWith(name + u'=') || a == name.mid(1) || a.startsWith(name.mid(1) + u'=')))
                return true;
        }
    }
    return false;
}

QString helpText()
{
    QString out = u"Usage: orvelle [WORKBOOK|FOLDER]...\n"_s;
    QStringList synopsis;
    // Only options of the export go in the bracketed synopsis, followed by PATH....
    for (const Option& o : table()) {
        if (o.kind == Kind::OfExport)
            synopsis.append(u'[' + spelled(o) + u']');
    }
    synopsis.append(u"PATH..."_s);
    // Indent 24 puts continued synopsis words under the first option: the line's start is 23
    // characters, plus its space.
    appendWrapped(out, u"       orvelle --export"_s, synopsis, 24);
    out += u'\n';
    appendWrapped(
        out, {},
        wordsOf(u"Without --export, opens the window with the given workbooks and folders in its list."_s),
        0);
    out += u"\nOptions:\n"_s;
    for (const Option& o : table()) {
        const QString head = u"  "_s + spelled(o);
        // E.g. "  --pdfa" (8 characters) is padded to column 18; "  --password-file FILE" (22)
        // needs more than 16, so it takes its own line and the description starts below it at
        // column 18.
        QString line = head.leftJustified(kDescriptionColumn);
        if (head.size() + 2 > kDescriptionColumn) {
            out += head + u'\n';
            line = QString(kDescriptionColumn, u' ');
        }
        appendWrapped(out, line, wordsOf(QString(o.description)), kDescriptionColumn);
    }
    out += u'\n';
    appendWrapped(
        out, {},
        wordsOf(u"A PATH that is a folder is searched with all its sub-folders; every file or folder the "
                "search passes over is named. A PDF that existed before the run is replaced; one that "
                "this run made for another workbook is not (that is an error). Your remembered window "
                "settings are neither read nor changed."_s),
        0);
    out += u'\n';
    appendWrapped(
        out, {},
        wordsOf(u"Exit status: 0 every workbook made its PDFs, 1 some failed or were passed over, or "
                "none was found, 2 usage error;"_s),
        2);
    // Starting from a line of two spaces, which appendWrapped treats as blank, this note continues
    // the exit status text at the same indent of 2.
    appendWrapped(
        out, u"  "_s,
        wordsOf(u"129, 130, 143 ended by SIGHUP, SIGINT (Ctrl+C) or SIGTERM: the workbook under way is "
                "finished first, the later ones are not begun. A second Ctrl+C ends at once."_s),
        2);
    return out;
}

Parsed parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Single-dash words such as "-export" are read as long options, matching what wanted()
    // accepts.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option& o : table()) {
        QStringList names{o.name};
        if (!o.shortName.isEmpty())
            names.prepend(o.shortName);
        // Each option is registered under its short name too, when it has one.
        parser.addOption(QCommandLineOption(names, QString(o.description), QString(o.valueName)));
    }
    // Unknown options and missing values come back as Qt's error text in a usage error.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    Parsed parsed;
    // Help wins over version, and both are answered before --export is required or any value is
    // checked, so "--help --mode x" still prints help.
    if (parser.isSet(u"help"_s)) {
        parsed.outcome = Parsed::Outcome::Help;
        return parsed;
    }
    if (parser.isSet(u"version"_s)) {
        parsed.outcome = Parsed::Outcome::Version;
        return parsed;
    }
    // Any other option without --export is a usage error.
    if (!parser.isSet(u"export"_s))
        return usageError(u"options need --export"_s);
    for (const Option& o : table()) {
        if (o.kind == Kind::Information)
            continue;
        const QString name = o.name;
        // Value options are caught by giving more than one value, flags by appearing more than
        // once among the names seen; e.g. "--pdfa --pdfa" is refused.
        if (parser.values(name).size() > 1 || (o.valueName.isEmpty() && parser.optionNames().count(name) > 1))
            return usageError(u"--%1 is given more than once"_s.arg(name));
    }

    ExportRequest& r = parsed.request;
    // The value is read in the if's initializer and used only when the option is set; without it,
    // the request's mode is left as it was.
    if (const QString mode = parser.value(u"mode"_s); parser.isSet(u"mode"_s)) {
        if (mode == u"all")
            r.mode = ExportRequest::Mode::AllSheets;
        else if (mode == u"active")
            r.mode = ExportRequest::Mode::ActiveSheet;
        else if (mode == u"each")
            r.mode = ExportRequest::Mode::EachSheet;
        else if (mode == u"block")
            return usageError(u"--mode block needs a person to pick the cells in the engine's window; "
                              "use the window for it"_s);
        else
            return usageError(u"unknown --mode '%1' (all, active or each)"_s.arg(mode));
    }
    if (const QString naming = parser.value(u"naming"_s); parser.isSet(u"naming"_s)) {
        if (naming == u"file")
            r.naming = ExportRequest::Naming::FileName;
        else if (naming == u"sheet")
            r.naming = ExportRequest::Naming::SheetName;
        else if (naming == u"both")
            r.naming = ExportRequest::Naming::FileAndSheetName;
        else
            return usageError(u"unknown --naming '%1' (file, sheet or both)"_s.arg(naming));
    }
    // Checked before either is applied, so the two never both reach the request.
    if (parser.isSet(u"to"_s) && parser.isSet(u"beside"_s))
        return usageError(u"--to and --beside exclude each other"_s);
    r.beside = parser.isSet(u"beside"_s);
    r.verbose = parser.isSet(u"verbose"_s);
    if (const QString to = parser.value(u"to"_s); parser.isSet(u"to"_s)) {
        // An empty value, as in "--to=", is refused before any path conversion.
        if (to.isEmpty())
            return usageError(u"--to needs a folder"_s);
        // The folder is taken as a host path, then refused if Windows path text cannot hold it.
        r.folder = CommandLineText::hostPathOf(to);
        if (const QString why = CommandLineText::inexpressibleReason(r.folder); !why.isEmpty())
            return usageError(u"--to %1: %2"_s.arg(CommandLineText::shown(r.folder), why));
        // Windows allows neither in a name; here they are what a lost character leaves and what
        // a pattern means, and the printer would refuse every PDF one by one.
        if (r.folder.contains(u'?') || r.folder.contains(u'*'))
            return usageError(u"--to %1: a folder to save to cannot hold \"?\" or \"*\""_s.arg(
                CommandLineText::shown(r.folder)));
    }
    if (parser.isSet(u"ext"_s)) {
        r.extension = parser.value(u"ext"_s);
        // One leading dot is dropped: ".xlsx" becomes "xlsx", while "." alone becomes empty and is
        // refused.
        if (r.extension.startsWith(u'.'))
            r.extension.remove(0, 1);
        if (r.extension.isEmpty() || r.extension.contains(u'/') || r.extension.contains(u'\\'))
            return usageError(u"--ext needs an extension such as xlsx, xls* or *"_s);
    }
    if (parser.isSet(u"jobs"_s)) {
        bool number = false;
        // toInt clears number for text such as "two"; any count outside 1..kMostJobs is refused
        // too.
        r.jobs = parser.value(u"jobs"_s).toInt(&number);
        if (!number || r.jobs < 1 || r.jobs > kMostJobs)
            return usageError(u"--jobs needs a number of engines from 1 to %1"_s.arg(kMostJobs));
    }
    r.output.archival = parser.isSet(u"pdfa"_s);
    // Without --fit, r.output.fit keeps its default.
    if (const QString fit = parser.value(u"fit"_s); parser.isSet(u"fit"_s)) {
        if (fit == u"width")
            r.output.fit = PdfOutput::Fit::PageWidth;
        else if (fit == u"page")
            r.output.fit = PdfOutput::Fit::OnePage;
        else
            return usageError(u"unknown --fit '%1' (width or page)"_s.arg(fit));
    }
    if (const QString file = parser.value(u"password-file"_s); parser.isSet(u"password-file"_s)) {
        if (file.isEmpty())
            return usageError(u"--password-file needs a file, or - for standard input"_s);
        // "-" stays as it is and means standard input; any other file is taken as a host path.
        r.passwordFile = file == u"-" ? file : CommandLineText::hostPathOf(file);
    }
    const QStringList positional = parser.positionalArguments();
    // An export needs at least one path; each is taken as a host path, in the order given.
    if (positional.isEmpty())
        return usageError(u"no workbook or folder given"_s);
    for (const QString& p : positional)
        r.paths.append(CommandLineText::hostPathOf(p));
    // Only a request that passed every check gets the Export outcome.
    parsed.outcome = Parsed::Outcome::Export;
    return parsed;
}

} // namespace CommandLineOptions
