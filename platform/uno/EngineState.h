// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The state shared by the engine and the objects it hands out; private to the engine's sources.

#include "platform/Engine.h"
#include "platform/Printers.h"
#include "platform/uno/EngineErrors.h"
#include "platform/uno/EngineProcess.h"
#include "platform/uno/LoadAhead.h"
#include "platform/uno/UnoEngineOptions.h"

#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>

#include <memory>
#include <optional>
#include <vector>

struct DocState
{
    css::uno::Reference<css::frame::XModel> model;
    QString fileName;
    bool closed = false;
    // A print rendered ahead into this job file: the whole workbook's, by a load ahead (see
    // LoadAhead), or the one that a print asked for just before it takes the printer's turn.
    QString renderedAhead;
    // What it prints (PdfJob's key of a selection); whether a load ahead rendered it.
    QString renderedWhat;
    bool renderedByLoadAhead = false;
    // How the document's PDFs are made: fixed at its open, which scaled its page styles.
    PdfOutput output;
};

// The engine: its one office process, shared by every instance.
struct EngineState
{
    EngineState(Printers& printers, UnoEngineOptions options);

    Printers& printers;
    UnoEngineOptions options;
    EngineProcess process;
    int documentsSinceStart = 0;
    int jobNumber = 0;
    int printsRenderedAhead = 0;
    // For the documents opened from now on.
    PdfOutput output;
    // Every document opened through this engine, so that shutting down can close them all.
    std::vector<std::weak_ptr<DocState>> documents;
    LoadAhead loadAhead;
    // Where an open gets the password of a workbook that needs one; none when nullptr.
    PasswordSource* passwords = nullptr;

    int openDocuments();
    // Whether the office has grown past the memory it may keep (see UnoEngineOptions).
    bool overgrown() const;
};

// One logical instance of the application: its documents, its printer and whether it shows.
struct AppState
{
    std::shared_ptr<EngineState> engine;
    quint64 generation = 0;
    bool quit = false;
    bool visible = false;
    mutable std::optional<RunTimeError> lostReason;
    std::optional<PrinterInfo> printer;
    std::vector<std::shared_ptr<DocState>> documents;

    // An instance that nobody holds any more leaves no documents behind in the engine.
    ~AppState();

    EngineProcess& process() const { return engine->process; }

    // Every call starts here: an instance that quit, or whose engine process has gone since,
    // answers nothing any more. Once lost, it stays lost without asking the engine again, so
    // a hung engine costs one deadline and a dead one no more waiting.
    void checkLive() const;
    bool engineGone() const;
    // The office died while it loaded a workbook ahead, after this instance's work was done:
    // that costs only the load, and the instance's closing calls have nothing left to do.
    bool diedDuringLoadAhead() const;
    [[noreturn]] void lose(const RunTimeError& reason) const;

    // A guarded call that failed because the engine died, or was stopped at its deadline,
    // loses the instance; any other failure is the call's own.
    // Failures name the workbook the call was made for (fileName; none when empty).
    template <typename F>
    auto guarded(const QString& fileName, std::chrono::milliseconds limit, F&& fn) -> decltype(fn())
    {
        try {
            return engine->process.guarded(limit, std::forward<F>(fn));
        } catch (const EngineInstanceLost&) {
            throw;
        } catch (const RunTimeError& e) {
            const RunTimeError named = EngineErrors::naming(e, fileName);
            if (engineGone())
                lose(named);
            throw named;
        }
    }

    template <typename F> auto call(F&& fn) -> decltype(fn())
    {
        checkLive();
        const auto doc = activeDocument();
        return guarded(doc ? doc->fileName : QString(), engine->options.callDeadline, std::forward<F>(fn));
    }

    std::shared_ptr<DocState> activeDocument() const;
    void closeDocument(DocState& doc);

    // The document's view, made when first needed (inside a guarded call).
    css::uno::Reference<css::frame::XController> view(DocState& doc) const;
    void showWindows(bool show);

    PrinterInfo currentPrinter();
};
