// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <com/sun/star/table/XCellRange.hpp>

#include <QString>

struct AppState;
struct DocState;

// A print of the engine's documents: rendered as a PDF job (PdfRender), or taken from a rendering
// made ahead, and handed to the instance's active printer. Nothing to print (a blank sheet, empty
// cells, a workbook with nothing visible on it) gives no job and an error, as a real print does;
// the engine is never asked to render it. A document opened for archival PDFs (DocState::output)
// prints PDF/A-2b, or not at all.
namespace PdfJob {

// What DocState::renderedWhat holds for a rendering of the whole workbook.
inline const QString kWholeWorkbook = QStringLiteral("workbook");

// How far a print goes: all the way to the printer, or only to the rendered job, which the next
// print of the same thing hands over (DocState::renderedAhead) while the document is unchanged.
// Rendering only checks and raises as the print does.
enum class Stage
{
    Print,
    RenderOnly,
};

void printWorkbook(AppState& app, DocState& doc, Stage stage = Stage::Print);
// The active sheet, or the pages of the selected sheets when the view has several selected.
void printSelectedSheets(AppState& app, DocState& doc, Stage stage = Stage::Print);
void printRange(AppState& app, DocState& doc, const css::uno::Reference<css::table::XCellRange>& range,
                Stage stage = Stage::Print);

} // namespace PdfJob
