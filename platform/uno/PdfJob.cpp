// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/PdfJob.h"

#include "platform/uno/DocumentView.h"
#include "platform/uno/EngineState.h"
#include "platform/uno/PdfRender.h"
#include "platform/uno/UnoSupport.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/view/XRenderable.hpp>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <set>
#include <utility>

using namespace css;
using namespace EngineErrors;
using DocumentView::isVisible;
using DocumentView::selectedSheets;
using UnoSupport::toQ;

namespace {

// The name of the sheet that a selection to print lies on; "" for the whole workbook.
QString sheetOfSelection(const uno::Reference<frame::XModel>& model, const uno::Any& selection)
{
    if (!selection.hasValue())
        return {};
    uno::Reference<container::XNamed> named(selection, uno::UNO_QUERY);
    if (!named.is()) {
        const uno::Reference<sheet::XCellRangeAddressable> range(selection, uno::UNO_QUERY);
        if (!range.is())
            return {};
        const uno::Reference<container::XIndexAccess> sheets(
            uno::Reference<sheet::XSpreadsheetDocument>(model, uno::UNO_QUERY_THROW)->getSheets(),
            uno::UNO_QUERY_THROW);
        named.set(sheets->getByIndex(range->getRangeAddress().Sheet), uno::UNO_QUERY);
    }
    return named.is() ? toQ(named->getName()) : QString();
}

// A sheet without values, text, formulas or drawn objects prints nothing. The engine must not
// be asked to print one on its own: it then renders whatever it rendered last.
bool isBlank(const uno::Reference<frame::XModel>& model, const uno::Reference<sheet::XSpreadsheet>& sheet)
{
    using namespace sheet::CellFlags;
    const uno::Reference<sheet::XCellRangesQuery> query(sheet, uno::UNO_QUERY_THROW);
    if (query->queryContentCells(VALUE | DATETIME | STRING | FORMULA)->getCount() > 0)
        return false;
    const sal_Int16 index =
        uno::Reference<sheet::XCellRangeAddressable>(sheet, uno::UNO_QUERY_THROW)->getRangeAddress().Sheet;
    const uno::Reference<drawing::XDrawPagesSupplier> drawings(model, uno::UNO_QUERY_THROW);
    const uno::Reference<container::XIndexAccess> shapes(drawings->getDrawPages()->getByIndex(index),
                                                         uno::UNO_QUERY_THROW);
    return shapes->getCount() == 0;
}

// The pages of the selected sheets within the whole workbook's rendering, as a page range
// ("1-2,5"), when the view has several sheets selected; a null text when it has one. Each
// sheet's pages are counted on their own (hidden and blank sheets have none in the whole).
QString selectedSheetsPageRange(const uno::Reference<frame::XModel>& model,
                                const uno::Reference<frame::XController>& view)
{
    const std::set<sal_Int16> selected = selectedSheets(view);
    if (selected.size() < 2)
        return {};

    const uno::Reference<view::XRenderable> renderable(model, uno::UNO_QUERY_THROW);
    const uno::Sequence<beans::PropertyValue> noOptions;
    const uno::Reference<container::XIndexAccess> sheets(
        uno::Reference<sheet::XSpreadsheetDocument>(model, uno::UNO_QUERY_THROW)->getSheets(),
        uno::UNO_QUERY_THROW);
    QStringList parts;
    sal_Int32 page = 0;
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
        const uno::Reference<sheet::XSpreadsheet> sheet(sheets->getByIndex(i), uno::UNO_QUERY_THROW);
        if (!isVisible(sheet) || isBlank(model, sheet))
            continue;
        const sal_Int32 count = renderable->getRendererCount(uno::Any(sheet), noOptions);
        if (count > 0 && selected.count(static_cast<sal_Int16>(i)))
            parts.append(QStringLiteral("%1-%2").arg(page + 1).arg(page + count));
        page += count;
    }
    if (page == 0)
        return QStringLiteral("");
    // Pages counted sheet by sheet must add up to the whole, or the range would pick another
    // sheet's pages.
    if (page != renderable->getRendererCount(uno::Any(model), noOptions))
        throw RunTimeError::engineError(
            QStringLiteral("The pages of the selected sheets could not be told apart from the others."));
    return parts.isEmpty() ? QStringLiteral("") : parts.join(u',');
}

// What a print of selection (with a page range) renders, told apart from every other print of the
// document; empty when it cannot be told.
QString keyOf(const uno::Any& selection, const QString& pageRange)
{
    if (!pageRange.isEmpty())
        return QStringLiteral("pages:") + pageRange;
    if (!selection.hasValue())
        return PdfJob::kWholeWorkbook;
    const uno::Reference<sheet::XCellRangeAddressable> range(selection, uno::UNO_QUERY);
    if (!range.is())
        return {};
    const table::CellRangeAddress a = range->getRangeAddress();
    const bool sheet = uno::Reference<sheet::XSpreadsheet>(selection, uno::UNO_QUERY).is();
    return QStringLiteral("%1:%2:%3:%4:%5:%6")
        .arg(sheet ? QStringLiteral("sheet") : QStringLiteral("cells"))
        .arg(a.Sheet)
        .arg(a.StartColumn)
        .arg(a.StartRow)
        .arg(a.EndColumn)
        .arg(a.EndRow);
}

// Renders what a print of selection would put on paper as a PDF job, and hands it to the
// active printer. Nothing to print gives no job and an error, as a real print does.
// A page range ("1-2,5") prints those pages of the whole workbook's rendering.
void print(AppState& app, DocState& doc, const uno::Any& selection, const QString& nothingText,
           const QString& pageRange = {}, PdfJob::Stage stage = PdfJob::Stage::Print)
{
    const QString place =
        placeOf(doc.fileName, app.call([&] { return sheetOfSelection(doc.model, selection); }));
    const QString printKey = app.call([&] { return keyOf(selection, pageRange); });
    const PrinterInfo target = stage == PdfJob::Stage::Print ? app.currentPrinter() : PrinterInfo{};
    QString job =
        app.engine->process.jobFolder() + QStringLiteral("/job-%1.pdf").arg(++app.engine->jobNumber);
    // A print of the whole workbook rendered ahead serves this print once, if it is one; it is
    // removed unless it becomes this print's job.
    struct Unused
    {
        QString path;
        ~Unused()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } renderedAhead{std::exchange(doc.renderedAhead, QString())};
    const QString renderedWhat = std::exchange(doc.renderedWhat, QString());
    const bool byLoadAhead = std::exchange(doc.renderedByLoadAhead, false);
    bool useRenderedAhead = false;
    app.guarded(doc.fileName, app.engine->options.printDeadline, [&] {
        uno::Reference<sheet::XSpreadsheet> sheet(selection, uno::UNO_QUERY);
        if (sheet.is() && isBlank(doc.model, sheet))
            throw nothingToPrint(place, nothingText);
        if (!selection.hasValue()) {
            const uno::Reference<container::XIndexAccess> all(
                uno::Reference<sheet::XSpreadsheetDocument>(doc.model, uno::UNO_QUERY_THROW)->getSheets(),
                uno::UNO_QUERY_THROW);
            bool anything = false;
            for (sal_Int32 i = 0; i < all->getCount() && !anything; ++i) {
                const uno::Reference<sheet::XSpreadsheet> each(all->getByIndex(i), uno::UNO_QUERY_THROW);
                anything = isVisible(each) && !isBlank(doc.model, each);
            }
            if (!anything)
                throw nothingToPrint(place, nothingText);
        }
        uno::Reference<view::XRenderable> renderable(doc.model, uno::UNO_QUERY_THROW);
        const uno::Sequence<beans::PropertyValue> noOptions;
        // The PDF export renders "everything" as a selection of the document itself.
        const uno::Any what = selection.hasValue() ? selection : uno::Any(doc.model);
        const sal_Int32 count = PdfRender::pageCount(doc.model, what);
        // The engine reports one (blank) page when there is nothing at all: only a real page
        // has a place on a sheet.
        bool pages = count > 1;
        if (count == 1) {
            const auto first = renderable->getRenderer(0, what, noOptions);
            for (const auto& p : first) {
                if (p.Name == "CalcPagePos" || p.Name == "SourceRange")
                    pages = true;
            }
        }
        if (!pages)
            throw nothingToPrint(place, nothingText);
        // The document is opened read-only and nothing here edits it; should anything have,
        // the rendering ahead no longer shows it.
        useRenderedAhead = !renderedAhead.path.isEmpty() && !printKey.isEmpty() && printKey == renderedWhat &&
                           !uno::Reference<util::XModifiable>(doc.model, uno::UNO_QUERY_THROW)->isModified();
        if (!useRenderedAhead)
            PdfRender::render(doc.model, selection, pageRange, job, doc.output.archival);
    });
    if (useRenderedAhead)
        job = std::exchange(renderedAhead.path, QString());
    if (QFileInfo(job).size() <= 0) {
        QFile::remove(job);
        throw RunTimeError::engineError(
            QStringLiteral("The spreadsheet engine did not produce the print job of %1.").arg(place));
    }
    if (doc.output.archival && !PdfRender::isArchival(job)) {
        QFile::remove(job);
        throw RunTimeError::engineError(
            QStringLiteral(
                "The spreadsheet engine could not make the print of %1 an archival PDF (PDF/A-2b).")
                .arg(place));
    }
    if (stage == PdfJob::Stage::RenderOnly) {
        // Kept for the print that asked for it, unless the document changes meanwhile.
        doc.renderedAhead = job;
        doc.renderedWhat = printKey;
        doc.renderedByLoadAhead = useRenderedAhead && byLoadAhead;
        return;
    }
    if (useRenderedAhead && byLoadAhead)
        ++app.engine->printsRenderedAhead;
    try {
        app.engine->printers.print(target.deviceName, job, doc.fileName);
    } catch (...) {
        QFile::remove(job);
        throw;
    }
    QFile::remove(job);
}
} // namespace

void PdfJob::printWorkbook(AppState& app, DocState& doc, Stage stage)
{
    print(app, doc, uno::Any(), QStringLiteral("the workbook has no visible sheet with anything on it"), {},
          stage);
}

void PdfJob::printSelectedSheets(AppState& app, DocState& doc, Stage stage)
{
    // A workbook may come with several sheets selected (a group); selecting a sheet makes it
    // the only one.
    const QString pages = app.call([&] { return selectedSheetsPageRange(doc.model, app.view(doc)); });
    if (pages.isNull()) {
        const auto sheet = app.call([&] {
            uno::Reference<sheet::XSpreadsheetView> view(app.view(doc), uno::UNO_QUERY_THROW);
            return view->getActiveSheet();
        });
        print(app, doc, uno::Any(sheet), QStringLiteral("the selected sheet is empty"), {}, stage);
        return;
    }
    if (pages.isEmpty())
        throw nothingToPrint(placeOf(doc.fileName), QStringLiteral("the selected sheets are empty"));
    print(app, doc, uno::Any(), QStringLiteral("the selected sheets are empty"), pages, stage);
}

void PdfJob::printRange(AppState& app, DocState& doc, const uno::Reference<table::XCellRange>& range,
                        Stage stage)
{
    const bool empty = app.call([&] {
        const auto address =
            uno::Reference<sheet::XCellRangeAddressable>(range, uno::UNO_QUERY_THROW)->getRangeAddress();
        const qint64 cells =
            qint64(address.EndColumn - address.StartColumn + 1) * (address.EndRow - address.StartRow + 1);
        const auto emptyRanges =
            uno::Reference<sheet::XCellRangesQuery>(range, uno::UNO_QUERY_THROW)->queryEmptyCells();
        qint64 emptyCells = 0;
        for (const auto& a : emptyRanges->getRangeAddresses())
            emptyCells += qint64(a.EndColumn - a.StartColumn + 1) * (a.EndRow - a.StartRow + 1);
        return emptyCells >= cells;
    });
    if (empty) {
        const QString sheet = app.call([&] { return sheetOfSelection(doc.model, uno::Any(range)); });
        throw nothingToPrint(placeOf(doc.fileName, sheet), QStringLiteral("the selected cells are empty"));
    }
    print(app, doc, uno::Any(range), QStringLiteral("the selected cells are empty"), {}, stage);
}
