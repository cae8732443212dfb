// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <QString>

struct AppState;
struct DocState;

// Lets the user pick cells in the engine's own window of a document.
namespace RangePicker {

// Shows the document's window in front, with prompt as its title, and waits for the user's pick
// as long as they like; only the engine's death ends the wait early. Null when the user
// cancelled or the answer names no cells. The engine needs a window system for this.
css::uno::Reference<css::table::XCellRange> pick(AppState& app, DocState& doc, const QString& prompt);

// Ends a pick still running in the document's view (inside a guarded call).
void abort(const css::uno::Reference<css::frame::XModel>& model);

} // namespace RangePicker
