// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/UnoEngine.h"

#include "platform/RunTimeError.h"
#include "platform/uno/EngineState.h"
#include "platform/uno/RangePicker.h"
#include "platform/uno/UnoObjects.h"
#include "platform/uno/UserOffice.h"

#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/util/XCloseable.hpp>

using namespace css;

UnoEngine::UnoEngine(Printers& printers, UnoEngineOptions options)
    : m_state(std::make_shared<EngineState>(printers, std::move(options)))
{
}

UnoEngine::~UnoEngine()
{
    shutdown();
}

std::shared_ptr<ExcelApplication> UnoEngine::createApplication()
{
    EngineProcess& process = m_state->process;
    // An engine that hung or broke between two instances is replaced here, before it can cost
    // the next workbook its open: a stopped one costs this one deadline. Work ahead still under
    // way is waited for first, under its own deadlines, so that it is not taken for a hang.
    m_state->loadAhead.settle();
    if (process.isRunning()) {
        try {
            process.guarded(m_state->options.callDeadline,
                            [&] { return process.desktop()->getFrames()->getCount(); });
        } catch (const RunTimeError&) {
            process.kill("it did not answer between two instances");
        }
    }
    if (process.isRunning() &&
        (m_state->documentsSinceStart >= m_state->options.recycleAfterDocuments || m_state->overgrown()) &&
        m_state->openDocuments() == 0) {
        m_state->loadAhead.discard();
        process.stop(std::chrono::seconds(3), m_state->overgrown() ? "its memory grew past the limit"
                                                                   : "it served its share of documents");
    }
    if (!process.isRunning()) {
        m_state->loadAhead.discard(); // it went with the office
        process.ensureRunning();
        m_state->documentsSinceStart = 0;
        m_state->documents.clear();
    }
    auto app = std::make_shared<AppState>();
    app->engine = m_state;
    app->generation = process.generation();
    return makeUnoApplication(app);
}

std::shared_ptr<ExcelApplication> UnoEngine::getActiveApplication()
{
    if (!UserOffice::isRunning())
        throw RunTimeError::cannotCreateObject();
    return makeUserOfficeApplication();
}

void UnoEngine::loadAhead(const QString& path, NextUse use)
{
    if (m_state->overgrown()) {
        m_state->loadAhead.discard();
        return;
    }
    QString job;
    if (use == NextUse::PrintWholeWorkbook && m_state->process.isRunning()) {
        try {
            job = m_state->process.jobFolder() + QStringLiteral("/ahead-%1.pdf").arg(++m_state->jobNumber);
        } catch (const RunTimeError&) {
            // No place for a job: only the load is done ahead.
        }
    }
    m_state->loadAhead.start(path, m_state->output, job,
                             m_state->passwords ? m_state->passwords->known() : QStringList());
}

void UnoEngine::setPdfOutput(const PdfOutput& output)
{
    m_state->output = output;
}

void UnoEngine::setPasswordSource(PasswordSource* source)
{
    // Work ahead holds copies of the source's passwords until it has ended.
    if (!source)
        m_state->loadAhead.settle();
    m_state->passwords = source;
}

void UnoEngine::discardLoadAhead()
{
    m_state->loadAhead.discard();
}

int UnoEngine::documentsTakenAhead() const
{
    return m_state->loadAhead.taken();
}

int UnoEngine::printsRenderedAhead() const
{
    return m_state->printsRenderedAhead;
}

void UnoEngine::shutdown()
{
    m_state->loadAhead.discard();
    EngineProcess& process = m_state->process;
    if (process.isRunning()) {
        for (const auto& weak : m_state->documents) {
            const auto doc = weak.lock();
            if (!doc || doc->closed || !process.isRunning())
                continue;
            try {
                process.guarded(m_state->options.callDeadline, [&] {
                    RangePicker::abort(doc->model);
                    uno::Reference<util::XCloseable> closeable(doc->model, uno::UNO_QUERY);
                    if (closeable.is())
                        closeable->close(true);
                });
            } catch (const RunTimeError&) {
                // Ending the process below takes the rest.
            }
            doc->closed = true;
            doc->model.clear();
        }
    }
    m_state->documents.clear();
    // Instances still held elsewhere find their engine gone.
    process.stop(std::chrono::seconds(3), "the program shuts its engine down");
    process.removeJobFolder();
}

qint64 UnoEngine::enginePid() const
{
    return m_state->process.pid() > 0 ? m_state->process.pid() : 0;
}

bool UnoEngine::engineHeadless() const
{
    return m_state->process.headless();
}

qint64 UnoEngine::engineResidentKiB() const
{
    return m_state->process.residentKiB();
}
