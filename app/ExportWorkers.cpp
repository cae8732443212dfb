// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ExportWorkers.h"

#include "platform/RunTimeError.h"
#include "platform/Secret.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

QByteArray lineOf(const QJsonObject& message)
{
    // Compact JSON escapes newlines inside strings, so each message is exactly one line, ended by
    // the '\n' that both sides split on.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> messageOf(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    // A line that is not a JSON object gives nothing, and every reader skips it.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The parent's side of the workers.
class Pool
{
  public:
    Pool(const QString& program, const QJsonObject& setup, const QStringList& passwords, int engines,
         BatchLog& log, const std::function<bool()>& stopRequested)
        : m_program(program),
          m_setup(lineOf(QJsonObject{{QStringLiteral("setup"), setup},
                                     {QStringLiteral("passwords"), QJsonArray::fromStringList(passwords)}})),
          m_log(log), m_engines(engines), m_stopRequested(stopRequested)
    {
    }
    ~Pool() { Secret::wipe(m_setup); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void run()
    {
        // Everything after the first workbooks happens in the process slots. The loop waits for
        // events until every worker is gone.
        for (int i = 0; i < m_engines; ++i)
            startWorker();
        while (running() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

  private:
    struct Worker
    {
        std::unique_ptr<QProcess> process;
        // Lines from a worker whose position is 0 belong to no workbook and are dropped.
        int position = 0; // the workbook it is on; 0 when idle
        bool gone = false;
        int done = 0; // workbooks it finished
    };

    int running() const
    {
        int n = 0;
        for (const auto& w : m_workers)
            n += w->gone ? 0 : 1;
        return n;
    }

    void startWorker()
    {
        auto worker = std::make_unique<Worker>();
        // Each Worker lives on the heap, so the raw pointer the slots capture stays valid as
        // m_workers grows.
        Worker* w = worker.get();
        w->process = std::make_unique<QProcess>();
        QProcess* p = w->process.get();
        p->setProgram(m_program);
        p->setArguments({ExportWorkers::kWorkerArgument});
        // The worker's own lines reach the parent over its output; what the engine may say goes
        // where the parent's own standard error goes.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(p, &QProcess::readyReadStandardOutput, p, [this, w] { read(*w); });
        // The slots use the process as their context, so they are disconnected when it is
        // destroyed.
        QObject::connect(p, &QProcess::finished, p,
                         [this, w](int code, QProcess::ExitStatus status) { ended(*w, code, status); });
        QObject::connect(p, &QProcess::errorOccurred, p, [this, w](QProcess::ProcessError error) {
            // A process that never started emits no finished signal, so this path ends it as a
            // crash and the batch goes on.
            if (error == QProcess::FailedToStart)
                ended(*w, -1, QProcess::CrashExit);
        });
        m_workers.push_back(std::move(worker));
        // Restarts count as well. ended uses this count to limit how many workers that finish
        // nothing may be started.
        ++m_started;
        p->start();
        p->write(m_setup);
        next(*w);
    }

    void next(Worker& w)
    {
        if (m_nextPosition > m_log.count() || m_stopRequested()) {
            // With no workbook left, or a stop requested, closing the worker's input makes its
            // receive return nothing, so serve returns 0.
            w.process->closeWriteChannel();
            return;
        }
        // The workbook is marked started before the request is sent, so its progress line can
        // appear while the worker is busy.
        w.position = m_nextPosition++;
        m_log.started(w.position);
        w.process->write(lineOf(QJsonObject{{QStringLiteral("export"), w.position}}));
    }

    void read(Worker& w)
    {
        QProcess& p = *w.process;
        while (p.canReadLine()) {
            const std::optional<QJsonObject> message = messageOf(p.readLine());
            if (!message || w.position == 0)
                continue;
            const QJsonObject& m = *message;
            if (m.contains(QStringLiteral("line"))) {
                m_log.line(w.position, m.value(QStringLiteral("line")).toString(),
                           m.value(QStringLiteral("error")).toBool());
            } else if (m.contains(QStringLiteral("claim"))) {
                QProcess* process = &p;
                m_log.claimLater(w.position, m.value(QStringLiteral("claim")).toString(),
                                 m.value(QStringLiteral("tag")).toInt(),
                                 [process](std::optional<RunTimeError> refused) {
                                     // "granted" is true when nothing was refused. A refusal also
                                     // carries its number and description, which the worker raises
                                     // again as the same error.
                                     QJsonObject answer{{QStringLiteral("granted"), !refused}};
                                     if (refused) {
                                         answer.insert(QStringLiteral("number"), refused->number());
                                         answer.insert(QStringLiteral("description"), refused->description());
                                     }
                                     if (process->state() == QProcess::Running)
                                         process->write(lineOf(answer));
                                 });
            } else if (m.contains(QStringLiteral("done"))) {
                const int position = w.position;
                w.position = 0;
                ++w.done;
                // Marking the workbook finished may release claims waiting on it, and the freed
                // worker takes the next workbook straight away.
                m_log.finished(position);
                next(w);
            }
        }
    }

    void ended(Worker& w, int code, QProcess::ExitStatus status)
    {
        // This returns early when the worker has already been ended, so a second end signal for it
        // changes nothing.
        if (w.gone)
            return;
        // Lines the worker wrote before it exited are read first, so they are logged before the
        // workbook is marked lost.
        read(w);
        w.gone = true;
        if (w.position != 0) {
            const int position = std::exchange(w.position, 0);
            m_log.lost(position, status == QProcess::CrashExit
                                     ? QStringLiteral("the process exporting it ended unexpectedly; its "
                                                      "PDFs may be missing")
                                     : QStringLiteral("the process exporting it ended with status %1; its "
                                                      "PDFs may be missing")
                                           .arg(code));
        }
        if (m_nextPosition <= m_log.count() && !m_stopRequested()) {
            // A worker that could not even start its first workbook would fail them all in turn.
            if (w.done > 0 || m_started < m_engines + m_log.count())
                startWorker();
            if (running() == 0) {
                // When no worker is left, each remaining workbook is started and lost in turn, so
                // the log ends and run returns.
                while (m_nextPosition <= m_log.count()) {
                    m_log.started(m_nextPosition);
                    m_log.lost(m_nextPosition++, QStringLiteral("no engine could be started for it"));
                }
            }
        }
    }

    QString m_program;
    QByteArray m_setup;
    BatchLog& m_log;
    int m_engines;
    std::function<bool()> m_stopRequested;
    int m_started = 0;
    int m_nextPosition = 1;
    std::vector<std::unique_ptr<Worker>> m_workers;
};

// The worker's side of a workbook's events: each goes to the parent as a line; a claim waits
// for its answer.
class PipeEvents : public WorkbookEvents
{
  public:
    // These are raw descriptors rather than a QProcess. The position is not sent because the
    // parent knows which workbook each worker is on.
    PipeEvents(int in, int out) : m_in(in), m_out(out) {}

    void line(int, const QString& text, bool error) override
    {
        send(QJsonObject{{QStringLiteral("line"), text}, {QStringLiteral("error"), error}});
    }

    void claim(int, const QString& outputPath, int lineTag) override
    {
        send(QJsonObject{{QStringLiteral("claim"), outputPath}, {QStringLiteral("tag"), lineTag}});
        // claim blocks until the next message. That message is taken as the answer, since the
        // parent sends nothing else until this workbook is done.
        const std::optional<QJsonObject> answer = receive();
        if (!answer)
            throw RunTimeError(ErrorNumber::PathFileAccessError,
                               QStringLiteral("Path/File access error: the batch did not answer"));
        if (!answer->value(QStringLiteral("granted")).toBool())
            throw RunTimeError(answer->value(QStringLiteral("number")).toInt(),
                               answer->value(QStringLiteral("description")).toString());
    }

    void send(const QJsonObject& message)
    {
        const QByteArray bytes = lineOf(message);
        // Partial writes are continued and EINTR is retried. A failed or zero-byte write gives up
        // without raising anything.
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(m_out, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            written += n;
        }
    }

    // The next message; nothing at the end of the input.
    std::optional<QJsonObject> receive()
    {
        for (;;) {
            // Bytes after the first newline stay in m_buffer for the next call. A line that is not
            // an object is skipped, and reading goes on.
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                // The first line holds the passwords: no copy of a line is left behind unwiped.
                QByteArray line = m_buffer.left(end);
                QByteArray rest = m_buffer.mid(end + 1);
                Secret::wipe(m_buffer);
                m_buffer = std::move(rest);
                std::optional<QJsonObject> message = messageOf(line);
                Secret::wipe(line);
                if (message)
                    return message;
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::read(m_in, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, n);
            // The stack chunk is wiped after it is copied, so the password bytes are left only in
            // m_buffer.
            Secret::wipe(chunk, size_t(n));
        }
    }

  private:
    int m_in;
    int m_out;
    QByteArray m_buffer;
};

} // namespace

void ExportWorkers::run(const QString& program, const QJsonObject& setup, const QStringList& passwords,
                        int engines, BatchLog& log, const std::function<bool()>& stopRequested)
{
    // The pool lives for the whole run, and its destructor wipes the setup line when the run
    // returns.
    Pool(program, setup, passwords, engines, log, stopRequested).run();
}

int ExportWorkers::serve(int in, int out, const Services& services, const Form1Controls& controls,
                         const std::function<bool(const QJsonObject& setup)>& prepare)
{
    PipeEvents events(in, out);
    std::optional<QJsonObject> first = events.receive();
    // Without a first message, or when prepare rejects the setup, the worker returns 2 before any
    // exporter is built.
    if (!first || !prepare(first->value(QStringLiteral("setup")).toObject()))
        return 2;
    WorkbookExporter exporter(services, controls, events);
    QStringList passwords;
    for (const QJsonValue& p : first->value(QStringLiteral("passwords")).toArray())
        passwords.append(p.toString());
    // The parsed first message is released once its passwords have been copied out.
    first.reset();
    exporter.givePasswords(std::move(passwords));
    while (const std::optional<QJsonObject> message = events.receive()) {
        // Messages without "export" are skipped. The loop ends, and serve returns 0, when the
        // parent closes the input.
        if (!message->contains(QStringLiteral("export")))
            continue;
        const int position = message->value(QStringLiteral("export")).toInt();
        exporter.exportAt(position);
        // "done" is sent after exportAt returns, including when an error in the workbook was only
        // reported.
        events.send(QJsonObject{{QStringLiteral("done"), position}});
    }
    return 0;
}
