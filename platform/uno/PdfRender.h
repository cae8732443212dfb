// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/Any.hxx>

#include <QString>

// How the engine turns a document's print into a PDF file: the pages laid out, then stored
// through the office's PDF export. Nothing here checks whether there is anything to print or
// involves a printer (PdfJob does both).
namespace PdfRender {

// The number of pages a print of what (a selection, or the document itself for everything)
// fills. The engine keeps the layout it made for the last such count, and the rendering of the
// same selection uses it.
sal_Int32 pageCount(const css::uno::Reference<css::frame::XModel>& model, const css::uno::Any& what);

// Stores the PDF rendering of a selection (none: everything) into job; archival makes it PDF/A-2b.
// A page range ("1-2,5") renders those pages of the whole workbook's rendering.
void render(const css::uno::Reference<css::frame::XModel>& model, const css::uno::Any& selection,
            const QString& pageRange, const QString& job, bool archival);

// Lays out and renders the print of the whole workbook into job, exactly as a print of the whole
// workbook would (archival: as PDF/A-2b), with nothing checked and no printer involved: a print
// rendered ahead, which the print of the whole workbook hands over instead of rendering while
// the document is unchanged (DocState::renderedAhead). Raises what the engine raises.
void renderWholeWorkbook(const css::uno::Reference<css::frame::XModel>& model, const QString& job,
                         bool archival);

// Whether the PDF file at path says that it is PDF/A-2b in its metadata.
bool isArchival(const QString& path);

} // namespace PdfRender
