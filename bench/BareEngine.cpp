// SPDX-License-Identifier: GPL-3.0-or-later

#include "BareEngine.h"

#include "platform/uno/EngineProcess.h"
#include "platform/uno/UnoSupport.h"

#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <chrono>

namespace uno = css::uno;
using UnoSupport::property;
using UnoSupport::toOU;

// Keeps the office process behind a pointer, so the header includes none of the UNO or
// engine-process headers.
struct BareEngine::Impl
{
    explicit Impl(const QString& profileRoot) : process(EngineProcessSettings{QString(), profileRoot, true})
    {
    }
    EngineProcess process;
};

BareEngine::BareEngine(const QString& profileRoot) : m(std::make_unique<Impl>(profileRoot))
{
    // Started here rather than in loadAndStore, so the timed loop measures an office that is
    // already running and not its start.
    m->process.ensureRunning();
}

BareEngine::~BareEngine()
{
    // Allows the process ten seconds to stop, and passes the reason along with the request.
    m->process.stop(std::chrono::seconds(10), "the bench is done");
}

double BareEngine::loadAndStore(const QStringList& hostPaths, const QString& outFolder, int& made)
{
    // Reset first, so that a count left over from an earlier call is not added to.
    made = 0;
    // Throws before the timer starts if the desktop offers no loader, so a broken process never
    // yields a time.
    const uno::Reference<css::frame::XComponentLoader> loader(m->process.desktop(), uno::UNO_QUERY_THROW);
    const std::vector<css::beans::PropertyValue> loadArgs = {property("Hidden", uno::Any(true)),
                                                             property("ReadOnly", uno::Any(true))};
    const std::vector<css::beans::PropertyValue> storeArgs = {
        property("FilterName", uno::Any(OUString("calc_pdf_Export")))};
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : hostPaths) {
        // The PDF takes the workbook's base name, e.g. ".../Book1.xlsx" gives
        // "<outFolder>/Book1.pdf". Two workbooks with the same base name would overwrite each
        // other.
        const QString out = outFolder + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".pdf");
        try {
            const uno::Reference<css::lang::XComponent> doc =
                loader->loadComponentFromURL(toOU(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)),
                                             "_blank", 0, UnoSupport::sequence(loadArgs));
            uno::Reference<css::frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                ->storeToURL(toOU(QUrl::fromLocalFile(out).toString(QUrl::FullyEncoded)),
                             UnoSupport::sequence(storeArgs));
            // Each document is closed before the next one loads, so the process holds only one
            // workbook at a time.
            uno::Reference<css::util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
            // Counted only when load, store and close have all returned without an exception.
            ++made;
        } catch (const uno::Exception&) {
            // A workbook the office cannot load or store makes no PDF; the count shows it.
        }
    }
    // The time covers every load, store and close, failed ones included, but not the setup above
    // the loop.
    return timer.nsecsElapsed() / 1e9;
}
