// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/EngineState.h"

#include "platform/uno/DocumentView.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QFile>

#include <utility>

using namespace css;

// options is moved in first, and process and loadAhead are then built from the member
// this->options, since the parameter has been moved from. This needs the header's member order:
// options before process before loadAhead.
EngineState::EngineState(Printers& printers, UnoEngineOptions options)
    : printers(printers), options(std::move(options)),
      process(EngineProcessSettings{this->options.officeProgramDir, this->options.profileRoot,
                                    this->options.headless}),
      loadAhead(process, this->options.openDeadline, this->options.printDeadline, this->options.callDeadline)
{
}

int EngineState::openDocuments()
{
    // Entries whose document was freed or closed are dropped, so the count is of documents still
    // open; the list shrinks as a side effect.
    std::erase_if(documents, [](const auto& d) {
        const auto doc = d.lock();
        return !doc || doc->closed;
    });
    return static_cast<int>(documents.size());
}

bool EngineState::overgrown() const
{
    // A limit of 0 or less turns recycling off. residentKiB is 0 when no process runs, so a
    // stopped office never counts as overgrown.
    return options.recycleAboveResidentKiB > 0 && process.residentKiB() > options.recycleAboveResidentKiB;
}

AppState::~AppState()
{
    // closeDocument skips documents already closed and swallows engine failures, so those never
    // leave the destructor.
    for (const auto& doc : documents)
        closeDocument(*doc);
}

bool AppState::diedDuringLoadAhead() const
{
    // Settling first lets a running load ahead finish, or end the office, before the check.
    engine->loadAhead.settle();
    // Only a death during a load ahead started on this instance's own generation counts.
    return engineGone() && engine->loadAhead.lastStartedOn() == generation;
}

void AppState::checkLive() const
{
    // A call made while the office works ahead waits for that work first, under its deadlines
    // rather than the call's own.
    engine->loadAhead.settle();
    // The order sets the precedence: a quit instance reports disconnection even after its engine
    // was lost.
    if (quit)
        throw EngineErrors::disconnected();
    if (lostReason)
        throw EngineInstanceLost(*lostReason);
    // The first check that finds the engine gone records the loss through lose(), which throws;
    // later calls take the lostReason branch.
    if (engineGone()) {
        const auto doc = activeDocument();
        lose(EngineErrors::naming(engine->process.stoppedError(), doc ? doc->fileName : QString()));
    }
}

bool AppState::engineGone() const
{
    // A process restarted since this instance began has a new generation, so the instance counts
    // as gone even while a process runs.
    return generation != engine->process.generation() || !engine->process.isRunning();
}

void AppState::lose(const RunTimeError& reason) const
{
    lostReason = reason;
    throw EngineInstanceLost(reason);
}

std::shared_ptr<DocState> AppState::activeDocument() const
{
    // The search runs newest first, so the last opened document that is still open wins.
    for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
        if (!(*it)->closed)
            return *it;
    }
    return nullptr;
}

void AppState::closeDocument(DocState& doc)
{
    // The job file is removed even for a closed document, and exchange clears the name so it is
    // removed once.
    if (!doc.renderedAhead.isEmpty())
        QFile::remove(std::exchange(doc.renderedAhead, QString()));
    if (doc.closed)
        return;
    // The document is marked closed before the call, so a failing close is never retried.
    doc.closed = true;
    try {
        // call() runs checkLive first, so on a lost instance it throws at once and the close is
        // skipped.
        call([&] {
            uno::Reference<util::XCloseable> closeable(doc.model, uno::UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
            else if (doc.model.is())
                doc.model->dispose();
        });
    } catch (const RunTimeError&) {
        // An engine that has gone took the document with it.
    }
    doc.model.clear();
}

uno::Reference<frame::XController> AppState::view(DocState& doc) const
{
    return DocumentView::viewOf(doc.model, engine->process.desktop(), visible && !engine->process.headless());
}

void AppState::showWindows(bool show)
{
    for (const auto& doc : documents) {
        if (doc->closed)
            continue;
        call([&] {
            // When hiding, a document that never had a view is left alone rather than given one
            // just to hide it.
            if (!show && !doc->model->getCurrentController().is())
                return;
            const auto controller = DocumentView::viewOf(doc->model, engine->process.desktop(), show);
            // A view without a frame has no window to show or hide.
            if (controller->getFrame().is())
                controller->getFrame()->getContainerWindow()->setVisible(show);
        });
    }
}

PrinterInfo AppState::currentPrinter()
{
    // The first installed printer is chosen once and kept for the instance; later changes to the
    // installed list do not affect it.
    if (!printer) {
        const auto installed = engine->printers.installed();
        if (installed.isEmpty())
            throw RunTimeError::engineError(
                QStringLiteral("No printer is installed. Add a printer, then try again."));
        printer = installed.first();
    }
    return *printer;
}
