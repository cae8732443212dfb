// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/LoadAhead.h"

#include "platform/RunTimeError.h"
#include "platform/Secret.h"
#include "platform/uno/EngineProcess.h"
#include "platform/uno/PdfRender.h"
#include "platform/uno/WorkbookLoader.h"

#include <com/sun/star/util/XCloseable.hpp>

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

using namespace css;

// Keeps a reference to the office process, so the process must outlive this object; the three
// deadlines bound the load, the rendering and the close of a discarded document.
LoadAhead::LoadAhead(EngineProcess& process, std::chrono::milliseconds openDeadline,
                     std::chrono::milliseconds printDeadline, std::chrono::milliseconds closeDeadline)
    : m_process(process), m_openDeadline(openDeadline), m_printDeadline(printDeadline),
      m_closeDeadline(closeDeadline)
{
}

LoadAhead::~LoadAhead()
{
    // Only the job file is removed here: the document itself is not closed, so no call into the
    // office is made while this object is destroyed.
    if (m_held) {
        // The thread's lambda holds the process by reference, so it must end before this object
        // and that process go away.
        m_held->result.wait(); // its thread uses the process
        removeJob(m_held->result.get());
    }
}

std::optional<LoadAhead::FileStamp> LoadAhead::stampOf(const QString& hostPath)
{
    // A file that cannot be stat'ed gives no stamp, and start then holds nothing.
    struct stat st;
    if (::stat(QFile::encodeName(hostPath).constData(), &st) != 0)
        return std::nullopt;
    // The modification time is folded into nanoseconds: tv_sec 10 and tv_nsec 5 give 10000000005,
    // so changes within one second still differ.
    return FileStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     st.st_dev, st.st_ino};
}

void LoadAhead::start(const QString& path, const PdfOutput& output, const QString& renderJob,
                      QStringList passwords)
{
    // Wipes whatever the caller's list still holds on every way out, including the early returns
    // and a throw before the list is moved into the thread.
    struct Wiped
    {
        QStringList& list;
        ~Wiped() { Secret::wipe(list); }
    } wiped{passwords};
    try {
        // At most one load is held: the previous one is waited for and closed before a new thread
        // starts.
        discard();
        if (!m_process.isRunning())
            return;
        // What the open refuses before loading is left to the open.
        const QFileInfo info = WorkbookLoader::checkFile(path);
        const std::optional<FileStamp> stamp = stampOf(info.filePath());
        if (!stamp)
            return;
        // Set by the thread once loading has ended, before any rendering, so finish can time the
        // load and the rendering under separate deadlines.
        auto loadEnded = std::make_shared<std::promise<void>>();
        Held held{path,   info.filePath(),        *stamp,
                  output, m_process.generation(), loadEnded->get_future().share(),
                  {}};
        EngineProcess& process = m_process;
        held.result =
            std::async(std::launch::async,
                       [&process, info, output, renderJob, loadEnded,
                        passwords = std::exchange(passwords, {})]() mutable -> Loaded {
                           Loaded out;
                           try {
                               const WorkbookLoader loader(process);
                               // The first try uses no password; each password is then tried in
                               // turn until a model is loaded. With {a, b}, a failed load with a
                               // is retried with b.
                               out.model = loader.load(info, true, {}, output.fit);
                               for (const QString& password : std::as_const(passwords)) {
                                   if (out.model.is())
                                       break;
                                   out.model = loader.load(info, true, password, output.fit);
                               }
                           } catch (...) {
                               // forgotten: the open loads afresh
                           }
                           Secret::wipe(passwords);
                           // Reached whether the load succeeded or threw, so a wait on the loaded
                           // future never outlasts the load itself.
                           loadEnded->set_value();
                           if (out.model.is() && !renderJob.isEmpty()) {
                               try {
                                   PdfRender::renderWholeWorkbook(out.model, renderJob, output.archival);
                                   out.renderedJob = renderJob;
                               } catch (...) {
                                   // A failed rendering leaves renderedJob empty and removes any
                                   // partial file.
                                   QFile::remove(renderJob); // the print renders as always
                               }
                           }
                           return out;
                       })
                .share();
        // Recorded only once the thread has been launched; an early return or a throw leaves it as
        // it was.
        m_lastStartedOn = held.generation;
        m_held = std::move(held);
    } catch (...) {
        // A load ahead that cannot even start is no one's concern.
    }
}

LoadAhead::Loaded LoadAhead::finish()
{
    // Requires a held load. The first wait covers only the load; the second then gives the rest
    // (the rendering) its own print deadline.
    if (m_held->loaded.wait_for(m_openDeadline) == std::future_status::timeout ||
        m_held->result.wait_for(m_printDeadline) == std::future_status::timeout) {
        // Killing the office makes the thread's calls into it end, so the following unbounded wait
        // can return.
        m_process.kill("the work ahead outlasted its deadline");
        m_held->result.wait();
    }
    return m_held->result.get();
}

void LoadAhead::removeJob(const Loaded& loaded)
{
    if (!loaded.renderedJob.isEmpty())
        QFile::remove(loaded.renderedJob);
}

LoadAhead::Loaded LoadAhead::take(const QString& path, const PdfOutput& output, quint64 generation)
{
    if (!m_held)
        return {};
    // The path, output and office generation must all match the open's.
    if (m_held->path == path && m_held->output == output && m_held->generation == generation) {
        const Loaded loaded = finish();
        // The file is stamped again now: a file changed or replaced during or since the load, or
        // an office that has since been replaced or stopped, makes the document unusable.
        if (loaded.model.is() && stampOf(m_held->hostPath) == std::optional<FileStamp>(m_held->stamp) &&
            m_process.generation() == generation && m_process.isRunning()) {
            // Once taken, the caller owns the model and the job file, and neither is closed or
            // removed here.
            m_held.reset();
            ++m_taken;
            return loaded;
        }
    }
    // A held load that does not match, or failed, is closed and forgotten so it cannot be taken
    // later.
    discard();
    return {};
}

void LoadAhead::settle()
{
    if (m_held)
        finish();
}

void LoadAhead::discard()
{
    if (!m_held)
        return;
    // The generation is read before reset, which destroys the Held that holds it.
    const Loaded loaded = finish();
    const quint64 generation = m_held->generation;
    m_held.reset();
    removeJob(loaded);
    // A model from an office process that was replaced or has stopped is not closed; calling into
    // it would reach a process that no longer holds it.
    if (!loaded.model.is() || generation != m_process.generation() || !m_process.isRunning())
        return;
    try {
        // The close runs under the close deadline; close(true) passes ownership to the office so
        // it may close even when the document is busy.
        m_process.guarded(m_closeDeadline, [&] {
            uno::Reference<util::XCloseable> closeable(loaded.model, uno::UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
        });
    } catch (const RunTimeError&) {
        // An office that has gone took the document with it.
    }
}
