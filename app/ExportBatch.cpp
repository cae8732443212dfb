// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ExportBatch.h"

#include "app/CommandLineText.h"
#include "platform/HostPath.h"
#include "platform/RunTimeError.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>

namespace {

// The error a PDF name that another workbook of the batch holds gives: the number the runtime
// gives a file that must not be made over one that exists.
constexpr int kFileAlreadyExists = 58;

QString hostText(const QString& windowsPath)
{
    // A Windows path with no host form is shown as written.
    return HostPath::toHost(windowsPath).value_or(windowsPath);
}

} // namespace

QString errorLine(const QString& workbook, const QString& description, const QString& location, int lineTag,
                  bool where)
{
    // An empty workbook leaves out the prefix, so the line starts straight with the description.
    const QString prefix =
        workbook.isEmpty() ? QString() : CommandLineText::shown(workbook) + QStringLiteral(": ");
    QString line = QStringLiteral("error: ") + prefix + CommandLineText::inUserTerms(description);
    if (where)
        line += QStringLiteral(" (") + location.trimmed() + QStringLiteral(" at line ") +
                QString::number(lineTag) + u')';
    return line;
}

QString withoutWhere(const QString& line)
{
    // This matches only a trailing " (in … at line N)" whose location holds no parentheses. A
    // where part written any other way stays in the line. The expression is compiled once.
    static const QRegularExpression where(QStringLiteral(" \\(in [^()]* at line \\d+\\)$"));
    QString out = line;
    out.remove(where);
    return out;
}

// Every message of the run is a line of the workbook's report; a question is answered Yes, as
// the console answers it, so the run goes on.
class WorkbookExporter::LineUi : public Ui
{
  public:
    LineUi(Ui& ui, WorkbookEvents& events, const int& position)
        : m_ui(ui), m_events(events), m_position(position)
    {
    }

    MsgBoxResult messageBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon, const QString&) override
    {
        // A Yes/No question is answered Yes, and " [Yes]" is added so the report shows the answer.
        // Every other button set is answered Ok.
        if (buttons == MsgBoxButtons::YesNo) {
            m_events.line(m_position, text + QStringLiteral(" [Yes]"), false);
            return MsgBoxResult::Yes;
        }
        m_events.line(m_position, text, false);
        return MsgBoxResult::Ok;
    }
    QString inputBox(const QString& prompt, const QString&, const QString& defaultText) override
    {
        // The default text is both the answer and what the report shows in brackets after the
        // prompt.
        m_events.line(m_position, prompt + QStringLiteral(" [") + defaultText + u']', false);
        return defaultText;
    }
    // A command line never asks for a password.
    std::optional<QString> passwordBox(const QString&, const QString&) override { return std::nullopt; }
    // Waiting, timing, cursor and application calls go straight to the wrapped ui. Only dialogs
    // become report lines.
    void processEvents() override { m_ui.processEvents(); }
    void processEventsFor(int maxMilliseconds) override { m_ui.processEventsFor(maxMilliseconds); }
    double secondsSinceMidnight() override { return m_ui.secondsSinceMidnight(); }
    QPoint cursorPos() override { return m_ui.cursorPos(); }
    QString applicationFolder() const override { return m_ui.applicationFolder(); }
    QString applicationTitle() const override { return m_ui.applicationTitle(); }
    void setApplicationTitle(const QString& title) override { m_ui.setApplicationTitle(title); }
    [[noreturn]] void endProgram() override
    {
        m_ui.endProgram();
        std::abort(); // never reached: the program has ended
    }

  private:
    Ui& m_ui;
    WorkbookEvents& m_events;
    // This refers to the exporter's m_position, so every message is filed under the workbook that
    // exportAt set last.
    const int& m_position;
};

class WorkbookExporter::Reporter : public ErrorReporter
{
  public:
    Reporter(WorkbookEvents& events, const ListViewControl& list, const int& position)
        : m_events(events), m_list(list), m_position(position)
    {
    }

    void report(const RunTimeError& error, const QString& location, int lineTag) override
    {
        QString workbook;
        // If the lookup does not set workbook, the line is written without a workbook prefix.
        ignoringErrors([&] { workbook = hostText(m_list.itemText(m_position)); });
        // Every report goes in with the where part. BatchLog strips it later when the run asked
        // for no where.
        m_events.line(m_position, errorLine(workbook, error.description(), location, lineTag), true);
    }

  private:
    WorkbookEvents& m_events;
    const ListViewControl& m_list;
    const int& m_position;
};

class WorkbookExporter::Names : public OutputNames
{
  public:
    Names(WorkbookEvents& events, const int& position) : m_events(events), m_position(position) {}

    void claim(const QString& outputPath, const QString&, int lineTag) override
    {
        // The title argument is dropped. A refusal raised by events leaves claim as a
        // RunTimeError, so it reaches the run as that step's error.
        m_events.claim(m_position, outputPath, lineTag);
    }

  private:
    WorkbookEvents& m_events;
    const int& m_position;
};

WorkbookExporter::WorkbookExporter(const Services& services, const Form1Controls& controls,
                                   WorkbookEvents& events)
    : m_events(events)
{
    // The helpers are built before the run, which is handed references to them. All of them share
    // m_position, which only exportAt sets.
    m_ui = std::make_unique<LineUi>(services.ui, events, m_position);
    m_reporter = std::make_unique<Reporter>(events, controls.listView1, m_position);
    m_names = std::make_unique<Names>(events, m_position);
    // The same services, except that the ui is the LineUi, so whatever the run would show in a
    // dialog becomes a line of the workbook's report.
    const Services own{*m_ui,
                       services.fileSystem,
                       services.shell,
                       services.openFileDialog,
                       services.folderDialog,
                       services.settings,
                       services.registry,
                       services.printers,
                       services.engine};
    m_run = std::make_unique<ExportRun>(controls, own, *m_reporter);
    m_run->setOutputNames(m_names.get());
    m_run->setWaitAfterWorkbook(false);
}

WorkbookExporter::~WorkbookExporter() = default;

void WorkbookExporter::givePasswords(QStringList passwords)
{
    m_run->givePasswords(std::move(passwords));
}

void WorkbookExporter::exportAt(int position)
{
    // The position is set before the run starts, so that every event it raises is tagged with this
    // workbook.
    m_position = position;
    m_run->ExportWorkbookAt(position);
}

BatchLog::BatchLog(Ui& console, QStringList workbooks, bool where)
    : m_console(console), m_workbooks(std::move(workbooks)), m_records(m_workbooks.size() + 1), m_where(where)
{
}

QString BatchLog::hostOf(int position) const
{
    // Positions are 1-based and the list is 0-based. value() gives an empty string for a position
    // outside the list.
    return hostText(m_workbooks.value(position - 1));
}

QString BatchLog::keyOf(const QString& outputPath) const
{
    // The key is the cleaned host path, so "/tmp/./Q1.pdf" and "/tmp/Q1.pdf" are the same name.
    // Keys are compared case-sensitively.
    return QDir::cleanPath(hostText(outputPath));
}

RunTimeError BatchLog::refusal(int position, const QString& outputPath, int owner) const
{
    static_cast<void>(position);
    // The text names the PDF and the workbook that owns it. Number 58 is what the run reports for
    // a file that already exists.
    return RunTimeError(
        kFileAlreadyExists,
        QStringLiteral("File already exists: %1 is the PDF that this run made for %2; this workbook's PDF "
                       "does not replace it. Use --naming both or --beside to give each workbook PDFs of "
                       "its own.")
            .arg(keyOf(outputPath), hostOf(owner)));
}

void BatchLog::started(int position)
{
    m_records.at(position).started = true;
    // If this workbook is the next to show, its progress line is written at once.
    show();
}

void BatchLog::finished(int position)
{
    // started is set as well, so a workbook finished without a started call still gets its
    // progress line.
    m_records.at(position).started = true;
    m_records.at(position).finished = true;
    // A workbook whose engine ended while it waited for a name will not make that PDF.
    std::erase_if(m_waiting, [position](const Waiting& w) { return w.position == position; });
    // This workbook being done may free names that earlier workbooks are waiting for, so every
    // wait is decided again.
    answerWaiting();
    show();
}

void BatchLog::lost(int position, const QString& why)
{
    // The lost workbook's error line counts as an error like any other, and it ends that
    // workbook's record.
    line(position,
         QStringLiteral("error: ") + CommandLineText::shown(hostOf(position)) + QStringLiteral(": ") + why,
         true);
    finished(position);
}

void BatchLog::line(int position, const QString& text, bool error)
{
    m_records.at(position).lines.push_back(Line{text, error});
    if (error)
        ++m_errors;
    // The line is kept in any case, but it reaches the console only when every earlier workbook
    // has been shown.
    show();
}

std::optional<RunTimeError> BatchLog::decide(int position, const QString& key, const QString& outputPath,
                                             int lineTag, bool& wait)
{
    wait = false;
    const auto it = m_names.find(key);
    // Owner records where in this workbook's report the claim fell (lines so far) and its place
    // among all claims. inOrder uses both to place a later refusal.
    const Owner mine{position, lineTag, int(m_records.at(position).lines.size()), m_claims++};
    // A free name is taken. Claiming a name this workbook already holds is granted and keeps its
    // first Owner entry.
    if (it == m_names.end() || it->position == position) {
        if (it == m_names.end())
            m_names.insert(key, mine);
        return std::nullopt;
    }
    // The earlier workbook in list order keeps the name, so this later one is refused.
    if (it->position < position)
        return refusal(position, outputPath, it->position);
    // A later workbook made it first: the name is this one's, once the later one is done with
    // it, and the later one's report says what it would have said had it come second.
    Record& later = m_records.at(it->position);
    if (!later.finished) {
        // The name is held by a later workbook still running, so the decision is put off until it
        // finishes.
        wait = true;
        return std::nullopt;
    }
    // Example: workbooks 1 and 2 both make /out/Book.pdf, and 2 finished first. Now 1 takes the
    // name, 2's report gets the "already exists … made for 1" line where its claim was, and the
    // error is counted.
    const RunTimeError lostName = refusal(it->position, outputPath, position);
    later.lostNames.push_back(Record::LostName{
        it->lineIndex, it->claim,
        Line{errorLine(hostOf(it->position), lostName.description(), ExportRun::kLocation, it->tag), true}});
    ++m_errors;
    *it = mine;
    return std::nullopt;
}

void BatchLog::claim(int position, const QString& outputPath, int lineTag)
{
    bool wait = false;
    // A refusal is thrown as a RunTimeError, so the caller's step fails as it would on any
    // run-time error.
    if (std::optional<RunTimeError> refused = decide(position, keyOf(outputPath), outputPath, lineTag, wait))
        throw *refused;
}

void BatchLog::claimLater(int position, const QString& outputPath, int lineTag,
                          std::function<void(std::optional<RunTimeError>)> answer)
{
    // The key is computed once and kept with the wait, so the retry compares the same name.
    const QString key = keyOf(outputPath);
    bool wait = false;
    std::optional<RunTimeError> decision = decide(position, key, outputPath, lineTag, wait);
    if (wait) {
        m_waiting.push_back(Waiting{position, key, outputPath, lineTag, std::move(answer)});
        return;
    }
    answer(decision);
}

void BatchLog::answerWaiting()
{
    std::vector<Waiting> waiting;
    // The list is taken out before the loop. Claims that must still wait go into a fresh m_waiting
    // instead of the vector being walked, even if an answer adds to it.
    waiting.swap(m_waiting);
    for (Waiting& w : waiting) {
        bool wait = false;
        std::optional<RunTimeError> decision = decide(w.position, w.key, w.outputPath, w.lineTag, wait);
        if (wait)
            m_waiting.push_back(std::move(w));
        else
            w.answer(decision);
    }
}

std::vector<BatchLog::Line> BatchLog::Record::inOrder() const
{
    // With no lost names the lines are already in order.
    if (lostNames.empty())
        return lines;
    std::vector<LostName> lost = lostNames;
    // The sort is by line index, then by claim order, so two refusals at the same point come out
    // in the order the claims were made.
    std::sort(lost.begin(), lost.end(), [](const LostName& a, const LostName& b) {
        return std::pair(a.lineIndex, a.claim) < std::pair(b.lineIndex, b.claim);
    });
    std::vector<Line> out;
    auto next = lost.begin();
    // The loop runs one past the last line, so a refusal whose claim came after every line lands
    // at the end. With lines [a, b] and one at index 1 the result is [a, refusal, b].
    for (int i = 0; i <= int(lines.size()); ++i) {
        for (; next != lost.end() && next->lineIndex == i; ++next)
            out.push_back(next->line);
        if (i < int(lines.size()))
            out.push_back(lines[i]);
    }
    return out;
}

void BatchLog::show()
{
    // Records are written strictly in list order. The loop stops at the first one not started, or
    // after writing the new lines of one not finished.
    while (m_next <= count()) {
        Record& r = m_records.at(m_next);
        if (!r.started)
            return;
        if (!r.headerShown) {
            r.headerShown = true;
            // The progress line reads "[2/5] " followed by the processing text and the workbook's
            // host path.
            m_console.messageBox(QStringLiteral("[%1/%2] ").arg(m_next).arg(count()) +
                                     ExportRun::kProcessing + CommandLineText::shown(hostOf(m_next)),
                                 MsgBoxButtons::Ok, MsgBoxIcon::None);
        }
        const std::vector<Line> lines = r.inOrder();
        // shown counts the lines of inOrder already written, so each call writes only the new
        // ones.
        for (; r.shown < int(lines.size()); ++r.shown) {
            const Line& line = lines[r.shown];
            // The where part is stripped only from error lines, and only when the run asked for
            // it.
            m_console.messageBox(line.error && !m_where ? withoutWhere(line.text) : line.text,
                                 MsgBoxButtons::Ok, MsgBoxIcon::None);
        }
        if (!r.finished)
            return;
        // A finished record is complete, so the next workbook's lines may follow it.
        ++m_next;
    }
}
