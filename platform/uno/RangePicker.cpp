// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/RangePicker.h"

#include "platform/RunTimeError.h"
#include "platform/uno/DocumentView.h"
#include "platform/uno/EngineState.h"
#include "platform/uno/UnoSupport.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XRangeSelection.hpp>
#include <com/sun/star/sheet/XRangeSelectionListener.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <QCoreApplication>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

using namespace css;
using UnoSupport::property;
using UnoSupport::toOU;
using UnoSupport::toQ;

namespace {

// Receives the view's range selection callbacks and the controller's disposing call, and lets pick
// block until one of them arrives. Only the first outcome is kept.
class RangeSelectionWaiter : public cppu::WeakImplHelper1<sheet::XRangeSelectionListener>
{
  public:
    void SAL_CALL done(const sheet::RangeSelectionEvent& event) override
    {
        // A finished pick: the descriptor text the view hands back, marked as chosen.
        finish(toQ(event.RangeDescriptor), true);
    }
    void SAL_CALL aborted(const sheet::RangeSelectionEvent&) override { finish({}, false); }
    // The controller going away ends the wait as a cancel, since no answer can come any more.
    void SAL_CALL disposing(const lang::EventObject&) override { finish({}, false); }

    // Waits for the answer while checking that the engine lives; the program's window keeps
    // painting, but takes no input meanwhile.
    std::optional<QString> wait(const std::function<bool()>& alive)
    {
        // Wakes at least every 50 ms, and on each wake either finds the answer or checks on the
        // engine.
        std::unique_lock lock(m_mutex);
        while (!m_finished) {
            m_answered.wait_for(lock, std::chrono::milliseconds(50));
            if (m_finished)
                break;
            // The lock is released while events are processed and alive runs, so a callback
            // arriving meanwhile can still record its answer.
            lock.unlock();
            // Processes events only when a Qt application exists, for at most 20 ms.
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            const bool live = alive();
            lock.lock();
            // Engine gone: nullopt, which is a different result from a cancel.
            if (!live)
                return std::nullopt;
        }
        // A cancel or a disposing gives an empty string.
        if (!m_chosen)
            return QString();
        return m_answer;
    }

  private:
    // Only the first call counts. A later aborted or disposing after done leaves the answer alone,
    // and the notify happens outside the lock.
    void finish(const QString& answer, bool chosen)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_finished)
                return;
            m_finished = true;
            m_chosen = chosen;
            m_answer = answer;
        }
        m_answered.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_finished = false;
    bool m_chosen = false;
    QString m_answer;
};

} // namespace

uno::Reference<table::XCellRange> RangePicker::pick(AppState& app, DocState& doc, const QString& prompt)
{
    // With no window system there is no window to pick in, so the pick fails before anything is
    // set up.
    if (app.process().headless())
        throw RunTimeError::engineError(
            QStringLiteral(
                "Picking cells in '%1' needs the spreadsheet engine's window, and no display is available.")
                .arg(doc.fileName));

    // The rtl::Reference keeps the waiter alive for the whole pick, next to the references the
    // engine holds as a listener.
    rtl::Reference<RangeSelectionWaiter> waiter(new RangeSelectionWaiter);
    uno::Reference<sheet::XRangeSelection> selection;
    // Only the setup goes through app.call; the user's wait below runs outside it.
    app.call([&] {
        const auto controller = DocumentView::viewOf(doc.model, app.process().desktop(), true);
        const auto window = controller->getFrame()->getContainerWindow();
        window->setVisible(true);
        // In front of the program's own window, where the user is looking.
        if (uno::Reference<awt::XTopWindow> top(window, uno::UNO_QUERY); top.is())
            top->toFront();
        // The frame is activated after being brought to the front, so the range selection starts
        // in the active frame.
        controller->getFrame()->activate();
        // A controller without range selection raises here, before any listener is added.
        selection.set(controller, uno::UNO_QUERY_THROW);
        selection->addRangeSelectionListener(uno::Reference<sheet::XRangeSelectionListener>(waiter.get()));
        // Registered on the controller too, so that its disposing ends the wait.
        controller->addEventListener(uno::Reference<lang::XEventListener>(waiter.get()));
        // CloseOnMouseRelease false keeps the pick open after the mouse is released, until the
        // user confirms or cancels.
        std::vector<beans::PropertyValue> args = {
            property("Title", uno::Any(toOU(prompt))),
            property("CloseOnMouseRelease", uno::Any(false)),
        };
        selection->startRangeSelection(UnoSupport::sequence(args));
    });
    // The window was just shown, so the instance now counts as visible.
    app.visible = true;

    // The user may take as long as they like; only the engine's death ends the wait early.
    const auto answer = waiter->wait([&app] { return app.process().isRunning(); });
    // Engine dead: checkLive gets to report it; if it returns, the pick yields null.
    if (!answer) {
        app.checkLive();
        return {};
    }
    // Removing the listener may fail once the view is gone; that failure does not spoil an answer
    // already given.
    try {
        app.call([&] {
            selection->removeRangeSelectionListener(
                uno::Reference<sheet::XRangeSelectionListener>(waiter.get()));
        });
    } catch (const RunTimeError&) {
        // The document may have been closed by the user.
    }
    // An empty answer is a cancel, and gives null.
    if (answer->isEmpty())
        return {};

    return app.call([&]() -> uno::Reference<table::XCellRange> {
        uno::Reference<lang::XMultiServiceFactory> factory(doc.model, uno::UNO_QUERY_THROW);
        // The document's conversion service turns the text the view returned into a numeric
        // address.
        uno::Reference<beans::XPropertySet> conversion(
            factory->createInstance("com.sun.star.table.CellRangeAddressConversion"), uno::UNO_QUERY_THROW);
        table::CellRangeAddress address;
        try {
            // Text the service cannot read raises IllegalArgumentException, which gives null
            // instead of an error.
            conversion->setPropertyValue("UserInterfaceRepresentation", uno::Any(toOU(*answer)));
            conversion->getPropertyValue("Address") >>= address;
        } catch (const lang::IllegalArgumentException&) {
            return {};
        }
        uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(doc.model, uno::UNO_QUERY_THROW);
        uno::Reference<container::XIndexAccess> sheets(spreadsheet->getSheets(), uno::UNO_QUERY_THROW);
        // address.Sheet is a 0-based index into the document's sheets.
        uno::Reference<sheet::XSpreadsheet> sheet(sheets->getByIndex(address.Sheet), uno::UNO_QUERY_THROW);
        // Columns and rows are 0-based, and the same as the address, so the range covers exactly
        // what the user picked.
        return sheet->getCellRangeByPosition(address.StartColumn, address.StartRow, address.EndColumn,
                                             address.EndRow);
    });
}

void RangePicker::abort(const uno::Reference<frame::XModel>& model)
{
    // UNO_QUERY, not THROW: a missing controller, or one with no range selection, simply leaves
    // nothing to abort.
    uno::Reference<sheet::XRangeSelection> picking(model->getCurrentController(), uno::UNO_QUERY);
    if (picking.is())
        picking->abortRangeSelection();
}
