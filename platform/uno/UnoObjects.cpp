// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/UnoObjects.h"

#include "platform/RunTimeError.h"
#include "platform/Secret.h"
#include "platform/uno/DocumentView.h"
#include "platform/uno/EngineState.h"
#include "platform/uno/LoadAhead.h"
#include "platform/uno/PdfJob.h"
#include "platform/uno/RangePicker.h"
#include "platform/uno/UnoSupport.h"
#include "platform/uno/WorkbookLoader.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>

#include <QFileInfo>

#include <algorithm>
#include <set>

using namespace css;
using namespace EngineErrors;
using UnoSupport::toQ;

namespace {

// The name both application classes report as their default property.
const QString kApplicationName = QStringLiteral("Microsoft Excel");

// Cells picked through inputBoxRange, kept with their document and instance so that they can be
// printed.
class UnoRange : public ExcelRange
{
  public:
    UnoRange(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc,
             const uno::Reference<table::XCellRange>& range)
        : m_app(std::move(app)), m_doc(std::move(doc)), m_range(range)
    {
    }

    void printOut(int copies, bool) override
    {
        // A count below 1 is refused before the document's state is even looked at; otherwise
        // printRange runs once.
        if (copies < 1)
            throw objectDefinedError(placeOf(m_doc->fileName));
        if (m_doc->closed)
            throw disconnected();
        PdfJob::printRange(*m_app, *m_doc, m_range);
    }

    void renderPrintOut() override
    {
        if (m_doc->closed)
            throw disconnected();
        // Checks and renders as the print would, but stops at the job.
        PdfJob::printRange(*m_app, *m_doc, m_range, PdfJob::Stage::RenderOnly);
    }

  private:
    std::shared_ptr<AppState> m_app;
    std::shared_ptr<DocState> m_doc;
    uno::Reference<table::XCellRange> m_range;
};

// A sheet of a document; m_index is its 1-based position at the time sheetsOf made it.
class UnoWorksheet : public ExcelWorksheet
{
  public:
    UnoWorksheet(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc,
                 const uno::Reference<sheet::XSpreadsheet>& sheet, int index)
        : m_app(std::move(app)), m_doc(std::move(doc)), m_sheet(sheet), m_index(index)
    {
    }

    void select() override
    {
        live();
        // A hidden sheet cannot be selected; it raises before the view is touched.
        if (!visible())
            throw RunTimeError::engineError(
                QStringLiteral("Select method of Worksheet class failed: %1 is hidden.")
                    .arg(placeOf(m_doc->fileName, name())));
        m_app->call([&] {
            const auto controller = m_app->view(*m_doc);
            uno::Reference<sheet::XSpreadsheetView> view(controller, uno::UNO_QUERY_THROW);
            view->setActiveSheet(m_sheet);
            // Going to a sheet of a group keeps the group; the sheet alone is selected only
            // when it is reached from a sheet outside the group (or when the group is every
            // sheet).
            const std::set<sal_Int16> group = DocumentView::selectedSheets(controller);
            // With fewer than two sheets selected, making the sheet active is all there is to do.
            if (group.size() < 2)
                return;
            const uno::Reference<container::XIndexAccess> sheets(
                uno::Reference<sheet::XSpreadsheetDocument>(m_doc->model, uno::UNO_QUERY_THROW)->getSheets(),
                uno::UNO_QUERY_THROW);
            uno::Reference<sheet::XSpreadsheet> away;
            // Picks the first visible sheet outside the group other than this one, or else the
            // first visible other sheet. Example: four sheets, group {0,1}, m_index 2: i=0 gives
            // away=sheet 0, i=1 is skipped, i=2 is outside the group, so away=sheet 2 and the loop
            // stops.
            for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
                const uno::Reference<sheet::XSpreadsheet> other(sheets->getByIndex(i), uno::UNO_QUERY_THROW);
                if (i == m_index - 1 || !DocumentView::isVisible(other))
                    continue;
                if (!away.is() || !group.count(static_cast<sal_Int16>(i)))
                    away = other;
                if (!group.count(static_cast<sal_Int16>(i)))
                    break;
            }
            // Stepping to away and back to this sheet selects it alone when away is outside the
            // group. When every visible sheet is grouped, away is a grouped sheet and the group is
            // kept.
            if (away.is()) {
                view->setActiveSheet(away);
                view->setActiveSheet(m_sheet);
            }
        });
    }

    // The address is 0-based, so the result is 1-based: with data in B2:D5, EndRow 4 gives 5 and
    // EndColumn 3 gives 4.
    int usedRangeLastRow() override { return usedArea().EndRow + 1; }
    int usedRangeLastColumn() override { return usedArea().EndColumn + 1; }

    QString cellText(int row, int column) override
    {
        live();
        // Row and column are 1-based; 0 or below is refused before any call.
        if (row < 1 || column < 1)
            throw objectDefinedError(placeOf(m_doc->fileName, name()));
        return m_app->call([&] {
            try {
                // Positions past the sheet's end raise IndexOutOfBoundsException, which becomes
                // the same error as a bad argument, with the sheet's name in it.
                const auto cell = m_sheet->getCellByPosition(column - 1, row - 1);
                return toQ(uno::Reference<text::XText>(cell, uno::UNO_QUERY_THROW)->getString());
            } catch (const lang::IndexOutOfBoundsException&) {
                const QString sheet =
                    toQ(uno::Reference<container::XNamed>(m_sheet, uno::UNO_QUERY_THROW)->getName());
                throw objectDefinedError(placeOf(m_doc->fileName, sheet));
            }
        });
    }

    int index() override
    {
        live();
        // Fixed at creation: it does not follow sheets that are moved later.
        return m_index;
    }

    QString name() override
    {
        live();
        return m_app->call(
            [&] { return toQ(uno::Reference<container::XNamed>(m_sheet, uno::UNO_QUERY_THROW)->getName()); });
    }

    bool visible() override
    {
        live();
        return m_app->call([&] { return DocumentView::isVisible(m_sheet); });
    }

  private:
    // A closed document is reported as disconnected before the instance's own liveness is checked.
    void live() const
    {
        if (m_doc->closed)
            throw disconnected();
        m_app->checkLive();
    }

    table::CellRangeAddress usedArea()
    {
        live();
        return m_app->call([&] {
            // The cursor jumps to the used area's start, then extends to its end, and so spans
            // exactly the used area.
            const auto cursor = m_sheet->createCursor();
            uno::Reference<sheet::XUsedAreaCursor> used(cursor, uno::UNO_QUERY_THROW);
            used->gotoStartOfUsedArea(false);
            used->gotoEndOfUsedArea(true);
            return uno::Reference<sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)
                ->getRangeAddress();
        });
    }

    std::shared_ptr<AppState> m_app;
    std::shared_ptr<DocState> m_doc;
    uno::Reference<sheet::XSpreadsheet> m_sheet;
    int m_index;
};

std::vector<std::shared_ptr<ExcelWorksheet>> sheetsOf(const std::shared_ptr<AppState>& app,
                                                      const std::shared_ptr<DocState>& doc)
{
    // All sheets are wrapped in one call; a sheet's index is its position plus 1.
    return app->call([&] {
        std::vector<std::shared_ptr<ExcelWorksheet>> sheets;
        uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(doc->model, uno::UNO_QUERY_THROW);
        uno::Reference<container::XIndexAccess> all(spreadsheet->getSheets(), uno::UNO_QUERY_THROW);
        const sal_Int32 count = all->getCount();
        for (sal_Int32 i = 0; i < count; ++i) {
            uno::Reference<sheet::XSpreadsheet> sheet(all->getByIndex(i), uno::UNO_QUERY_THROW);
            sheets.push_back(std::make_shared<UnoWorksheet>(app, doc, sheet, i + 1));
        }
        return sheets;
    });
}

class UnoWorkbook : public ExcelWorkbook
{
  public:
    UnoWorkbook(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc)
        : m_app(std::move(app)), m_doc(std::move(doc))
    {
    }

    // Chart sheets of an .xlsx come in as ordinary sheets holding a chart, so they are listed
    // here too; such a sheet's used range is A1 and its A1 is empty, so a sheet-by-sheet run
    // treats it as an empty sheet.
    std::vector<std::shared_ptr<ExcelWorksheet>> worksheets() override
    {
        live();
        return sheetsOf(m_app, m_doc);
    }

    void printOut(int copies, bool) override
    {
        // Liveness is checked before the copy count, unlike UnoRange.
        live();
        if (copies < 1)
            throw objectDefinedError(placeOf(m_doc->fileName));
        PdfJob::printWorkbook(*m_app, *m_doc);
    }

    void renderPrintOut() override
    {
        live();
        PdfJob::printWorkbook(*m_app, *m_doc, PdfJob::Stage::RenderOnly);
    }

    void close() override
    {
        // This document went with the office that a load ahead lost: there is nothing to close.
        if (!m_doc->closed && m_app->diedDuringLoadAhead()) {
            m_doc->closed = true;
            m_doc->model.clear();
            return;
        }
        live();
        m_app->closeDocument(*m_doc);
    }

  private:
    void live() const
    {
        if (m_doc->closed)
            throw disconnected();
        m_app->checkLive();
    }

    std::shared_ptr<AppState> m_app;
    std::shared_ptr<DocState> m_doc;
};

class UnoApplication : public ExcelApplication
{
  public:
    explicit UnoApplication(std::shared_ptr<AppState> state) : m_state(std::move(state)) {}

    QString defaultProperty() override
    {
        m_state->checkLive();
        return kApplicationName;
    }

    std::shared_ptr<ExcelWorkbook> workbooksOpen(const QString& path) override;

    int workbooksCount() override
    {
        m_state->checkLive();
        // Closed documents stay in the list and are left out of the count.
        return static_cast<int>(std::count_if(m_state->documents.begin(), m_state->documents.end(),
                                              [](const auto& d) { return !d->closed; }));
    }

    std::shared_ptr<ExcelWorkbook> workbooks(int n) override
    {
        m_state->checkLive();
        // n is 1-based among open documents only: with [open, closed, open], n=2 is the third
        // entry.
        int position = 0;
        for (const auto& doc : m_state->documents) {
            if (!doc->closed && ++position == n)
                return std::make_shared<UnoWorkbook>(m_state, doc);
        }
        // n below 1 or past the open documents is a subscript error.
        throw RunTimeError::subscriptOutOfRange();
    }

    std::shared_ptr<ExcelWorkbook> activeWorkbook() override
    {
        m_state->checkLive();
        const auto doc = m_state->activeDocument();
        if (!doc)
            throw RunTimeError::objectNotSet();
        return std::make_shared<UnoWorkbook>(m_state, doc);
    }

    std::shared_ptr<ExcelWorksheet> activeSheet() override
    {
        m_state->checkLive();
        const auto doc = m_state->activeDocument();
        if (!doc)
            throw RunTimeError::objectNotSet();
        return activeSheetOf(doc);
    }

    void printOutSelectedSheets(int copies, bool) override
    {
        m_state->checkLive();
        // The copy count is checked before an active document is looked for.
        if (copies < 1)
            throw objectDefinedError();
        const auto doc = m_state->activeDocument();
        if (!doc)
            throw RunTimeError::objectNotSet();
        PdfJob::printSelectedSheets(*m_state, *doc);
    }

    void renderSelectedSheetsPrintOut() override
    {
        m_state->checkLive();
        const auto doc = m_state->activeDocument();
        if (!doc)
            throw RunTimeError::objectNotSet();
        PdfJob::printSelectedSheets(*m_state, *doc, PdfJob::Stage::RenderOnly);
    }

    bool visible() override
    {
        m_state->checkLive();
        return m_state->visible;
    }

    void setVisible(bool visible) override
    {
        m_state->checkLive();
        // The windows are changed before the flag, so a failure in showWindows leaves the flag as
        // it was.
        m_state->showWindows(visible);
        m_state->visible = visible;
    }

    std::shared_ptr<ExcelRange> inputBoxRange(const QString& prompt, int type) override;

    QString activePrinter() override
    {
        m_state->checkLive();
        const PrinterInfo p = m_state->currentPrinter();
        // Same "device on port" form that setActivePrinter accepts.
        return p.deviceName + QStringLiteral(" on ") + p.port;
    }

    void setActivePrinter(const QString& printer) override
    {
        m_state->checkLive();
        // Either the full "device on port" text or the device name alone matches; an empty name
        // never matches any printer.
        for (const PrinterInfo& p : m_state->engine->printers.installed()) {
            if (!printer.isEmpty() &&
                (p.deviceName + QStringLiteral(" on ") + p.port == printer || p.deviceName == printer)) {
                m_state->printer = p;
                return;
            }
        }
        throw RunTimeError::engineError(
            QStringLiteral("Method 'ActivePrinter' of object '_Application' failed"));
    }

    void setDisplayAlerts(bool) override
    {
        // Nothing this engine does ever prompts (every request is refused by our interaction
        // handler), so there are no alerts to switch off; the call only has to find the
        // instance alive (or gone only with a load ahead, which costs nothing but that load).
        if (!m_state->quit && m_state->diedDuringLoadAhead())
            return;
        m_state->checkLive();
    }

    void quit() override
    {
        // A second quit reports the instance as disconnected.
        if (m_state->quit)
            throw disconnected();
        quitQuietly();
    }

  private:
    // The workbook needs a password to open: each password the source gives is tried in a load
    // of its own, until one opens it or the source gives up. The source is asked between two
    // guarded calls, so the time a person takes to answer counts against no deadline.
    uno::Reference<frame::XModel> openWithPassword(const QString& path, const QFileInfo& info, bool hidden)
    {
        PasswordSource* source = m_state->engine->passwords;
        if (!source)
            throw passwordProtected(info.fileName(), false, 0);
        // attempt starts at 1 and is passed to the source. When the source gives up, the error
        // carries the number of passwords tried.
        for (int attempt = 1;; ++attempt) {
            std::optional<QString> given = source->password(path, attempt);
            if (!given)
                throw passwordProtected(info.fileName(), true, attempt - 1);
            m_state->checkLive();
            uno::Reference<frame::XModel> model;
            // The password is wiped on both paths, whether the load fails by throwing or returns.
            try {
                model = m_state->guarded(info.fileName(), m_state->engine->options.openDeadline, [&] {
                    return WorkbookLoader(m_state->process())
                        .load(info, hidden, *given, m_state->engine->output.fit);
                });
            } catch (...) {
                Secret::wipe(*given);
                throw;
            }
            Secret::wipe(*given);
            // A null model means the password did not open it, and the next attempt follows.
            if (model.is()) {
                source->opened(path);
                return model;
            }
        }
    }

    void quitQuietly()
    {
        // Each document is closed first, then the list is emptied and the instance is marked as
        // quit.
        for (const auto& doc : m_state->documents)
            m_state->closeDocument(*doc);
        m_state->documents.clear();
        m_state->quit = true;
    }

    std::shared_ptr<ExcelWorksheet> activeSheetOf(const std::shared_ptr<DocState>& doc)
    {
        // The active sheet's name is read in one call, then matched by name against a fresh list
        // of sheets, each name read in its own call.
        const auto name = m_state->call([&] {
            uno::Reference<sheet::XSpreadsheetView> view(m_state->view(*doc), uno::UNO_QUERY_THROW);
            return uno::Reference<container::XNamed>(view->getActiveSheet(), uno::UNO_QUERY_THROW)->getName();
        });
        for (const auto& sheet : sheetsOf(m_state, doc)) {
            if (sheet->name() == toQ(name))
                return sheet;
        }
        // An active sheet found under no name in the list is an error.
        throw objectDefinedError(placeOf(doc->fileName));
    }

    std::shared_ptr<AppState> m_state;
};

std::shared_ptr<ExcelWorkbook> UnoApplication::workbooksOpen(const QString& path)
{
    m_state->checkLive();
    const QFileInfo info = WorkbookLoader::checkFile(path);
    const QString name = info.fileName();
    // Loads are hidden when the instance is invisible or the engine has no window system.
    const bool hidden = !m_state->visible || m_state->process().headless();
    // Counted before the load, so an open that fails still counts toward recycling the engine.
    ++m_state->engine->documentsSinceStart;
    m_state->checkLive();
    const PdfOutput output = m_state->engine->output;
    LoadAhead::Loaded ahead;
    // Only hidden opens take a document loaded ahead, and only one that matches this path, output
    // and engine generation.
    if (hidden)
        ahead = m_state->engine->loadAhead.take(path, output, m_state->generation);
    uno::Reference<frame::XModel> model = ahead.model;
    // Without a document from ahead, a plain load with no password follows; a null result from it
    // means a password is needed.
    if (!model.is())
        model = m_state->guarded(name, m_state->engine->options.openDeadline, [&] {
            return WorkbookLoader(m_state->process()).load(info, hidden, {}, output.fit);
        });
    if (!model.is())
        model = openWithPassword(path, info, hidden);

    auto doc = std::make_shared<DocState>();
    doc->model = model;
    doc->fileName = name;
    // Empty when nothing was rendered ahead; renderedByLoadAhead follows from that.
    doc->renderedAhead = ahead.renderedJob;
    doc->renderedWhat = PdfJob::kWholeWorkbook;
    doc->renderedByLoadAhead = !ahead.renderedJob.isEmpty();
    doc->output = output;
    // A visible instance gets the document's view now, so its window appears.
    if (m_state->visible && !m_state->process().headless())
        m_state->call([&] { m_state->view(*doc); });
    // Kept in the instance's list and as a weak entry in the engine's list, which shutdown walks.
    m_state->documents.push_back(doc);
    m_state->engine->documents.push_back(doc);
    return std::make_shared<UnoWorkbook>(m_state, doc);
}

std::shared_ptr<ExcelRange> UnoApplication::inputBoxRange(const QString& prompt, int type)
{
    m_state->checkLive();
    // Only type 8, a cell range, is supported; any other type is an invalid call.
    if (type != 8)
        throw RunTimeError::invalidProcedureCall();
    const auto doc = m_state->activeDocument();
    if (!doc)
        throw RunTimeError::objectNotSet();
    const auto range = RangePicker::pick(*m_state, *doc, prompt);
    // A cancelled or unreadable pick gives null rather than an error.
    if (!range.is())
        return nullptr;
    return std::make_shared<UnoRange>(m_state, doc, range);
}

// The user's own running office: only its name may be read.
class UserOfficeApplication : public ExcelApplication
{
  public:
    // Only the name can be read; every other member raises the same refusal.
    QString defaultProperty() override { return kApplicationName; }
    std::shared_ptr<ExcelWorkbook> workbooksOpen(const QString&) override { throw refused(); }
    int workbooksCount() override { throw refused(); }
    std::shared_ptr<ExcelWorkbook> workbooks(int) override { throw refused(); }
    std::shared_ptr<ExcelWorkbook> activeWorkbook() override { throw refused(); }
    std::shared_ptr<ExcelWorksheet> activeSheet() override { throw refused(); }
    void printOutSelectedSheets(int, bool) override { throw refused(); }
    bool visible() override { throw refused(); }
    void setVisible(bool) override { throw refused(); }
    std::shared_ptr<ExcelRange> inputBoxRange(const QString&, int) override { throw refused(); }
    QString activePrinter() override { throw refused(); }
    void setActivePrinter(const QString&) override { throw refused(); }
    void setDisplayAlerts(bool) override { throw refused(); }
    void quit() override { throw refused(); }

  private:
    static RunTimeError refused()
    {
        return RunTimeError::engineError(
            QStringLiteral("The spreadsheet application that you run yourself is left alone."));
    }
};

} // namespace

// Wraps an instance state that createApplication has already tied to the running engine.
std::shared_ptr<ExcelApplication> makeUnoApplication(std::shared_ptr<AppState> state)
{
    return std::make_shared<UnoApplication>(std::move(state));
}

std::shared_ptr<ExcelApplication> makeUserOfficeApplication()
{
    return std::make_shared<UserOfficeApplication>();
}
