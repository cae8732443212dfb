// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProtectedWorkbooks.h"

#include "platform/uno/EngineProcess.h"
#include "platform/uno/UnoSupport.h"

#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <gtest/gtest.h>

using namespace css;
using UnoSupport::property;
using UnoSupport::toOU;

namespace {

// Makes the host path absolute before building the URL, so a relative path from a test still names
// the same file when the separate office process resolves it. The URL is fully percent-encoded, so
// spaces, '#' and '%' in a name reach the loader as one path and not as a fragment or escape.
OUString urlOf(const QString& hostPath)
{
    return toOU(QUrl::fromLocalFile(QFileInfo(hostPath).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

} // namespace

// Owns its own EngineProcess, built with profileRoot. It is not started here; save starts it on
// first use through ensureRunning.
ProtectedWorkbooks::ProtectedWorkbooks(const QString& profileRoot)
    : m_process(std::make_unique<EngineProcess>(EngineProcessSettings{{}, profileRoot, true}))
{
}

ProtectedWorkbooks::~ProtectedWorkbooks()
{
    // Stops the writer's office when the helper is destroyed, allowing it three seconds to go,
    // with a reason string passed along to stop.
    m_process->stop(std::chrono::seconds(3), "the test is done with it");
}

void ProtectedWorkbooks::save(const QString& source, const QString& target, const QString& password)
{
    // Only these two extensions have an export filter. Any other suffix looks up an empty filter,
    // and the assertion below fails the test before the office is started.
    static const QHash<QString, QString> filters = {
        {QStringLiteral("xls"), QStringLiteral("MS Excel 97")},
        {QStringLiteral("ods"), QStringLiteral("calc8")},
    };
    // The suffix is lowered so that "BOOK.XLS" picks the same filter as "book.xls".
    const QString filter = filters.value(QFileInfo(target).suffix().toLower());
    ASSERT_FALSE(filter.isEmpty()) << qPrintable(target);
    try {
        m_process->ensureRunning();
        // Runs the whole load, store and close sequence under a 60-second guard. A RunTimeError
        // thrown from it is caught below and turned into a test failure that names the target.
        m_process->guarded(std::chrono::seconds(60), [&] {
            uno::Reference<frame::XComponentLoader> loader(m_process->desktop(), uno::UNO_QUERY_THROW);
            // Loads without a window; "_blank" with flags 0 opens the source as a new document
            // frame.
            const std::vector<beans::PropertyValue> loadArgs = {property("Hidden", uno::Any(true))};
            uno::Reference<lang::XComponent> doc =
                loader->loadComponentFromURL(urlOf(source), "_blank", 0, UnoSupport::sequence(loadArgs));
            std::vector<beans::PropertyValue> storeArgs = {property("FilterName", uno::Any(toOU(filter))),
                                                           property("Overwrite", uno::Any(true))};
            // The Password property is added only for a non-empty password, so an empty one stores
            // the workbook unprotected through the same filter.
            if (!password.isEmpty())
                storeArgs.push_back(property("Password", uno::Any(toOU(password))));
            uno::Reference<frame::XStorable>(doc, uno::UNO_QUERY_THROW)
                ->storeToURL(urlOf(target), UnoSupport::sequence(storeArgs));
            // Closes the loaded document after storing, so repeated saves through the same process
            // do not leave earlier documents open in it.
            uno::Reference<util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
        });
    } catch (const RunTimeError& e) {
        FAIL() << "storing " << qPrintable(target) << ": " << qPrintable(e.description());
    }
    // Checks the file on disk as well as the absence of an exception: the target must exist with
    // at least one byte. QFileInfo reports a size of 0 for a missing file, so a store that wrote
    // nothing also fails here.
    ASSERT_TRUE(QFileInfo(target).size() > 0) << qPrintable(target);
}
