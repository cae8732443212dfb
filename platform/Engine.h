// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/RunTimeError.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The spreadsheet engine's automation objects, as the program calls them. Every call may
// raise RunTimeError: 1004 with the engine's message for a failed method, or another
// run-time error with a description a user can act on. Objects stay valid until their
// application quits; a call on an object whose application has quit raises an error.

// Raised by a call whose instance is lost: its engine died, or was stopped because a call
// passed its deadline. Every later call on that instance, and on its workbooks, sheets and
// ranges, raises it again at once, without waiting on the engine; only a new instance (on a
// restarted engine) answers. It carries the engine's own number and description, so a handler
// that does not tell it apart reports it as any other error.
class EngineInstanceLost : public RunTimeError
{
  public:
    explicit EngineInstanceLost(const RunTimeError& reason) : RunTimeError(reason) {}
};

// Answers the engine when a workbook needs a password to open, as a person would answer the
// engine's own password prompt. Called on the program's thread, between two calls into the
// engine, so it may show a prompt and let the window run meanwhile.
class PasswordSource
{
  public:
    virtual ~PasswordSource() = default;
    // The password to try on the workbook at path (Windows path text), its attempt-th one
    // (from 1): every earlier attempt on this open did not open it. Nothing means give up: the
    // open fails. The engine wipes the text it got once it has tried it.
    virtual std::optional<QString> password(const QString& path, int attempt) = 0;
    // The password last given for the workbook at path opened it.
    virtual void opened(const QString& path) = 0;
    // The passwords that may be tried on any workbook without asking anyone, in the order to
    // try them: work done ahead uses these only, and never asks.
    virtual QStringList known() = 0;
};

// How the engine makes its PDFs beyond what each workbook's own page setup says. A setting of
// the engine for the way the program is run, not one of the program's rules: the window never
// changes it.
struct PdfOutput
{
    enum class Fit
    {
        AsSetUp,   // as the sheet's page setup says
        PageWidth, // each sheet's print one page wide, as many pages down as it needs
        OnePage,   // each sheet's print on one page
    };
    // PDF/A-2b: every font embedded and the archival identification in the metadata.
    bool archival = false;
    Fit fit = Fit::AsSetUp;
    bool operator==(const PdfOutput&) const = default;
};

class ExcelRange
{
  public:
    virtual ~ExcelRange() = default;
    // Range.PrintOut Copies:=, Collate:= : only the block goes to the active printer.
    virtual void printOut(int copies, bool collate) = 0;
    // Renders what printOut would print now, with no printer involved: the next printOut
    // hands that rendering over while the workbook is unchanged (see ExcelEngine on rendering
    // ahead). Raises what printOut would raise for it; an engine that cannot render ahead does
    // nothing.
    virtual void renderPrintOut() {}
};

class ExcelWorksheet
{
  public:
    virtual ~ExcelWorksheet() = default;
    // Makes this the one selected sheet of the active window (and the active sheet).
    // Raises 1004 for a sheet that is not visible.
    virtual void select() = 0;
    // UsedRange.Rows(UsedRange.Rows.Count).Row and the same for columns; an empty sheet's
    // used range is A1, giving 1 and 1.
    virtual int usedRangeLastRow() = 0;
    virtual int usedRangeLastColumn() = 0;
    // Cells(row, column).Text: the cell's displayed text.
    virtual QString cellText(int row, int column) = 0;
    virtual int index() = 0; // 1-based position among the workbook's sheets
    virtual QString name() = 0;
    virtual bool visible() = 0;
};

class ExcelWorkbook
{
  public:
    virtual ~ExcelWorkbook() = default;
    // Workbook.Worksheets, in workbook order (chart sheets are not worksheets).
    virtual std::vector<std::shared_ptr<ExcelWorksheet>> worksheets() = 0;
    // Workbook.PrintOut: all sheets of the workbook go to the active printer as one job.
    virtual void printOut(int copies, bool collate) = 0;
    // The same as ExcelRange::renderPrintOut, for printOut.
    virtual void renderPrintOut() {}
    // Closes without saving and without a prompt.
    virtual void close() = 0;
};

class ExcelApplication
{
  public:
    virtual ~ExcelApplication() = default;
    // The application's default property, its Name.
    virtual QString defaultProperty() = 0;
    // Workbooks.Open path: raises when the file cannot be opened as a workbook.
    virtual std::shared_ptr<ExcelWorkbook> workbooksOpen(const QString& path) = 0;
    virtual int workbooksCount() = 0;
    // Workbooks(n), 1-based; raises 9 for a bad index.
    virtual std::shared_ptr<ExcelWorkbook> workbooks(int n) = 0;
    virtual std::shared_ptr<ExcelWorkbook> activeWorkbook() = 0;
    virtual std::shared_ptr<ExcelWorksheet> activeSheet() = 0;
    // ActiveWindow.SelectedSheets.PrintOut: the selected sheets go to the active printer as one job.
    virtual void printOutSelectedSheets(int copies, bool collate) = 0;
    // The same as ExcelRange::renderPrintOut, for printOutSelectedSheets.
    virtual void renderSelectedSheetsPrintOut() {}
    virtual bool visible() = 0;
    virtual void setVisible(bool visible) = 0;
    // InputBox(Prompt:=, Type:=8): the engine's own cell-range picker, with the workbook's
    // window shown. Returns the chosen block, or nullptr when the answer is not an object
    // (cancelled or closed).
    virtual std::shared_ptr<ExcelRange> inputBoxRange(const QString& prompt, int type) = 0;
    // "<device name> on <port>"; setting a text that names no installed printer raises 1004.
    virtual QString activePrinter() = 0;
    virtual void setActivePrinter(const QString& printer) = 0;
    virtual void setDisplayAlerts(bool displayAlerts) = 0;
    // Ends this instance: its workbooks close without prompts.
    virtual void quit() = 0;
};

class ExcelEngine
{
  public:
    virtual ~ExcelEngine() = default;
    // CreateObject("Excel.Application"): a new instance; raises when none can be started.
    virtual std::shared_ptr<ExcelApplication> createApplication() = 0;
    // GetObject(, "Excel.Application"): the instance the user already runs; raises when none.
    virtual std::shared_ptr<ExcelApplication> getActiveApplication() = 0;

    // Loading ahead. While the program waits, the engine may load the workbook that the next
    // Workbooks.Open will ask for, the same way that open loads it; at most one document is
    // held, so a new request throws the previous one away. A later Workbooks.Open, on any new
    // instance of this engine, takes that document only when it names the same path and the
    // file is still the same (size, modification time and identity); otherwise the document
    // is thrown away and the open loads as always. Neither call raises or reports anything: a
    // load ahead that fails is forgotten, and the open then fails as it would have anyway.
    // An engine that cannot load ahead ignores the request.
    //
    // When the program says that it will next print the whole workbook, the engine may also
    // lay out and render that print ahead. The print then hands over what was rendered, as
    // long as the document is unchanged; any other print renders as always.
    enum class NextUse
    {
        Open,
        PrintWholeWorkbook,
    };
    virtual void loadAhead(const QString& path, NextUse use)
    {
        static_cast<void>(path);
        static_cast<void>(use);
    }
    // Throws away the document loaded ahead, if any.
    virtual void discardLoadAhead() {}

    // Where Workbooks.Open gets the password of a workbook that needs one to open; with none
    // (nullptr), such a workbook fails to open. The source must outlive its use: set it to
    // nullptr before it goes. The engine keeps no password beyond the open that tried it,
    // writes none anywhere, and lets its office remember none.
    virtual void setPasswordSource(PasswordSource* source) { static_cast<void>(source); }
    // How the PDFs of the workbooks opened from now on are made. An engine that cannot make
    // them so raises 1004 here; one that cannot for a particular workbook fails that
    // workbook's open or print, and never prints it otherwise.
    virtual void setPdfOutput(const PdfOutput& output)
    {
        if (output != PdfOutput{})
            throw RunTimeError::engineError(
                QStringLiteral("This spreadsheet engine cannot make archival or scaled PDFs."));
    }
};
