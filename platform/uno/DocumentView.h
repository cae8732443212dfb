// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <set>

// A document's view: made for a document loaded without a window when first needed, and what it
// shows (the selected sheets, whether a sheet is shown at all).
namespace DocumentView {

// A document is loaded without a window; the first operation that needs its view (selecting a
// sheet, the active sheet, showing it, picking cells) gives it one, as the office's own loader
// would: a new top frame with the document's default view.
css::uno::Reference<css::frame::XController> viewOf(const css::uno::Reference<css::frame::XModel>& model,
                                                    const css::uno::Reference<css::frame::XDesktop2>& desktop,
                                                    bool show);

// The positions of the sheets selected in the view when there are several (a group); several
// selected sheets come as one range on each of them.
std::set<sal_Int16> selectedSheets(const css::uno::Reference<css::frame::XController>& view);

// Whether the sheet is shown (not hidden).
bool isVisible(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet);

} // namespace DocumentView
