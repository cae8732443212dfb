// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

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

// The command line's options: one table that the parser, the help, the check for options
// given twice and the choice between the window and the command line all read, so none of them
// can name an option the others do not know.
namespace CommandLineOptions {

// The most engines one run starts: each holds one of the user's private engine profiles, and
// other runs and the window need some too.
constexpr int kMostJobs = 16;

struct Option
{
    enum class Kind
    {
        Export,      // --export itself
        OfExport,    // an option of the export: a mistake to point out without --export
        Information, // --help and --version: answered without running anything
    };
    QLatin1StringView name;      // the long name, without "--"
    QLatin1StringView shortName; // "" for none
    QLatin1StringView valueName; // "" for a switch
    QLatin1StringView description;
    Kind kind;
};
const QList<Option>& table();

// What the arguments ask for.
struct Parsed
{
    enum class Outcome
    {
        Export,
        Help,
        Version,
        UsageError
    };
    Outcome outcome = Outcome::UsageError;
    ExportRequest request; // with Export
    QString error;         // with UsageError: the one line that says what is wrong
};
// Reads the arguments (program name first); touches nothing but the names of the paths given
// (made absolute against the current folder).
Parsed parse(const QStringList& arguments);

// True when the arguments (program name first) ask for the command line rather than the
// window: --export, --help, -h, --version or an option of the export among them.
bool wanted(const QStringList& arguments);

// "orvelle --help": the synopsis and each option with its description, wrapped to the terminal's
// customary 80 columns.
QString helpText();

} // namespace CommandLineOptions
