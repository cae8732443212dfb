// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/DocumentView.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/FrameSearchFlag.hpp>
#include <com/sun/star/frame/XController2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel2.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

using namespace css;

// Gives a windowless document a view when one is needed and reads what that view shows. viewOf
// returns the model's current controller, or builds a default controller in a new blank top frame.
// In that case it attaches the controller to model and frame before making it current, then shows
// or hides the frame's container window. selectedSheets collects the sheet index of each selected
// cell range, and isVisible reads a sheet's IsVisible property.
uno::Reference<frame::XController> DocumentView::viewOf(const uno::Reference<frame::XModel>& model,
                                                        const uno::Reference<frame::XDesktop2>& desktop,
                                                        bool show)
{
    uno::Reference<frame::XController> controller = model->getCurrentController();
    if (controller.is())
        return controller;
    // "_blank" with the CREATE flag asks the desktop for a new top frame, so each windowless
    // document gets a frame of its own.
    const uno::Reference<frame::XFrame> frame = desktop->findFrame("_blank", frame::FrameSearchFlag::CREATE);
    const uno::Reference<frame::XModel2> model2(model, uno::UNO_QUERY_THROW);
    const uno::Reference<frame::XController2> created =
        model2->createViewController("Default", uno::Sequence<beans::PropertyValue>(), frame);
    const uno::Reference<frame::XController> view(created, uno::UNO_QUERY_THROW);
    view->attachModel(model);
    model->connectController(view);
    frame->setComponent(created->getComponentWindow(), view);
    view->attachFrame(frame);
    model->setCurrentController(view);
    // With show false the window stays hidden, yet the view exists for selection and active-sheet
    // calls.
    frame->getContainerWindow()->setVisible(show);
    return view;
}

bool DocumentView::isVisible(const uno::Reference<sheet::XSpreadsheet>& sheet)
{
    // Starts true, so a sheet whose property gives no bool counts as shown.
    bool shown = true;
    uno::Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY_THROW)->getPropertyValue("IsVisible") >>= shown;
    return shown;
}

std::set<sal_Int16> DocumentView::selectedSheets(const uno::Reference<frame::XController>& view)
{
    std::set<sal_Int16> selected;
    const uno::Reference<view::XSelectionSupplier> supplier(view, uno::UNO_QUERY_THROW);
    // A selection that is not a set of cell ranges gives an empty result, and several ranges on
    // one sheet collapse to one index in the set.
    if (const uno::Reference<sheet::XSheetCellRanges> ranges(supplier->getSelection(), uno::UNO_QUERY);
        ranges.is()) {
        for (const auto& address : ranges->getRangeAddresses())
            selected.insert(address.Sheet);
    }
    return selected;
}
