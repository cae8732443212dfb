// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"

#include <com/sun/star/frame/XModel.hpp>

#include <QString>
#include <QStringList>
#include <chrono>
#include <future>
#include <optional>
#include <sys/types.h>

class EngineProcess;

// The one workbook loaded ahead: loaded the same way as any other (WorkbookLoader), on a thread
// of its own while the program waits, and held until an open takes it or it is thrown away. An
// open takes it only for the same path on the same office process, while the file is still the
// one that was loaded (its size, modification time and identity). Nothing here raises: a load
// ahead that fails is forgotten, and the open loads the file as always and reports what it finds.
//
// Asked to, the thread goes on to render the print of the whole workbook into a job file
// (PdfRender), which goes with the document to the open that takes it. Both are made for one
// PdfOutput: only an open for the same output takes them. Every other call into the office waits
// for the work under way first (settle), under the open's deadline for the load and the print's
// for the rendering: whatever the office makes it wait for inside, a call's own deadline then
// measures only its own work.
class LoadAhead
{
  public:
    LoadAhead(EngineProcess& process, std::chrono::milliseconds openDeadline,
              std::chrono::milliseconds printDeadline, std::chrono::milliseconds closeDeadline);
    ~LoadAhead();
    LoadAhead(const LoadAhead&) = delete;
    LoadAhead& operator=(const LoadAhead&) = delete;

    // A document loaded ahead and, when asked for, the whole workbook's print rendered into
    // job (empty when it was not asked for or failed).
    struct Loaded
    {
        css::uno::Reference<css::frame::XModel> model;
        QString renderedJob;
    };

    // Throws away the document held, then starts loading path for output; with a job path, the
    // whole workbook's print is rendered into it once the document is loaded. A workbook that
    // needs a password to open is tried with each of passwords (wiped once tried) and is
    // otherwise not held: nobody is asked from here.
    void start(const QString& path, const PdfOutput& output, const QString& renderJob = {},
               QStringList passwords = {});
    // The document for an open of path (hidden) for output on the office process of this
    // generation, or none; a document held that cannot be taken is thrown away.
    Loaded take(const QString& path, const PdfOutput& output, quint64 generation);
    // Waits for the work under way, if any; the document stays held.
    void settle();
    // Waits for the work under way and closes what it loaded. Call before the office process is
    // stopped or replaced.
    void discard();

    // The office process on which a load ahead was last started.
    std::optional<quint64> lastStartedOn() const { return m_lastStartedOn; }
    int taken() const { return m_taken; }

  private:
    struct FileStamp
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> stampOf(const QString& hostPath);
    struct Held
    {
        QString path;
        QString hostPath;
        FileStamp stamp; // of the file before it was loaded
        PdfOutput output;
        quint64 generation = 0;
        std::shared_future<void> loaded;   // ready once the load has ended either way
        std::shared_future<Loaded> result; // no model when the load failed
    };
    // The work's result; a load that outlasts an open's deadline, or a rendering that outlasts
    // a print's, has hung the office, which is stopped as a hung open or print would stop it.
    Loaded finish();
    static void removeJob(const Loaded& loaded);

    EngineProcess& m_process;
    std::chrono::milliseconds m_openDeadline;
    std::chrono::milliseconds m_printDeadline;
    std::chrono::milliseconds m_closeDeadline;
    std::optional<Held> m_held;
    std::optional<quint64> m_lastStartedOn;
    int m_taken = 0;
};
