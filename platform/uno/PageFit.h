// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"

#include <com/sun/star/frame/XModel.hpp>

#include <QString>

// Scaling a loaded workbook's print to the page: through the page style of every sheet, on the
// document as loaded (it is never stored), so that print areas, repeated rows and columns,
// headers, footers and orientation still hold.
namespace PageFit {

// Sets the scaling of every sheet's page style; AsSetUp leaves the document alone. Raises
// RunTimeError (1004) naming the workbook (fileName) and the page style when a style does not
// take the scaling: its print would not be what was asked for. Runs inside a guarded call.
void apply(const css::uno::Reference<css::frame::XModel>& model, PdfOutput::Fit fit, const QString& fileName);

} // namespace PageFit
