// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Trap.h"
#include "export/ExportRun.h"
#include "platform/Controls.h"
#include "platform/Services.h"
#include "platform/Ui.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The command line's batch: the workbooks of one list, exported by one or more engines, each
// taking the next workbook when it is free. What the person at the terminal sees does not
// depend on how many engines there are: every workbook's lines come out together and in list
// order, and a PDF name belongs to the first workbook in list order that makes it.

// What the export of one workbook tells the batch, from whichever engine runs it.
class WorkbookEvents
{
  public:
    virtual ~WorkbookEvents() = default;
    // A line of the workbook's report (a message, or an error report when error is true).
    virtual void line(int position, const QString& text, bool error) = 0;
    // The workbook is about to make the PDF at outputPath (Windows path text), in the step that
    // removes the older file (lineTag). Raises RunTimeError when it must not.
    virtual void claim(int position, const QString& outputPath, int lineTag) = 0;
};

// The error report of the command line as one line: the workbook being exported (so that a log
// of many runs side by side can be searched) and what failed, in the user's terms (host paths,
// control characters escaped); with where, also in which handler, at which tag.
QString errorLine(const QString& workbook, const QString& description, const QString& location, int lineTag,
                  bool where = true);
// An error line without the handler and tag that errorLine added.
QString withoutWhere(const QString& line);

// Runs workbooks of the list one at a time on one engine (the services' engine) with the
// export run of the start button, as the options on the controls say, and tells events what
// happens. The controls' list holds the whole batch; the run goes straight on after each
// workbook.
class WorkbookExporter
{
  public:
    WorkbookExporter(const Services& services, const Form1Controls& controls, WorkbookEvents& events);
    ~WorkbookExporter();
    WorkbookExporter(const WorkbookExporter&) = delete;
    WorkbookExporter& operator=(const WorkbookExporter&) = delete;

    void exportAt(int position);
    // Passwords tried on every workbook that needs one to open (see ExportRun::givePasswords);
    // held for this exporter's life and wiped with it.
    void givePasswords(QStringList passwords);

  private:
    class Reporter;
    class Names;
    class LineUi;

    WorkbookEvents& m_events;
    int m_position = 0;
    std::unique_ptr<LineUi> m_ui;
    std::unique_ptr<Reporter> m_reporter;
    std::unique_ptr<Names> m_names;
    std::unique_ptr<ExportRun> m_run;
};

// The batch as the person sees it: one progress line per workbook, in list order, each followed
// by that workbook's report, whatever order the engines finish in; and the PDF names handed out.
class BatchLog : public WorkbookEvents
{
  public:
    // workbooks: the list (Windows path text), as the lines name them; console takes the lines.
    // Without where, error lines do not say in which handler, at which tag, they arose.
    BatchLog(Ui& console, QStringList workbooks, bool where = true);

    int count() const { return int(m_workbooks.size()); }
    // The workbook at this position has gone to an engine.
    void started(int position);
    // The workbook's engine is done with it.
    void finished(int position);
    // The workbook's engine ended before it was done (the process that ran it died).
    void lost(int position, const QString& why);

    void line(int position, const QString& text, bool error) override;
    // Decides at once, or raises the refusal; for a name that a later workbook still in progress
    // holds, raises nothing but waits: use claimLater instead when an answer may come later.
    void claim(int position, const QString& outputPath, int lineTag) override;
    // The decision on a claim: answer() with nothing when granted, with the refusal otherwise;
    // called at once, or when the later workbook that holds the name is done.
    void claimLater(int position, const QString& outputPath, int lineTag,
                    std::function<void(std::optional<RunTimeError>)> answer);

    bool anyError() const { return m_errors > 0; }
    bool allFinished() const { return m_next > count(); }

  private:
    struct Line
    {
        QString text;
        bool error = false;
    };
    struct Record
    {
        bool started = false;
        bool finished = false;
        bool headerShown = false;
        int shown = 0; // lines written
        std::vector<Line> lines;
        // Names an earlier workbook took over after this one made them: each report goes where
        // it would have been, had the earlier workbook come first (before lines[lineIndex]).
        struct LostName
        {
            int lineIndex;
            int claim;
            Line line;
        };
        std::vector<LostName> lostNames;
        std::vector<Line> inOrder() const;
    };
    struct Owner
    {
        int position = 0;
        int tag = 0;
        int lineIndex = 0; // the workbook's lines reported before the claim
        int claim = 0;     // claims made in the batch before it
    };
    struct Waiting
    {
        int position;
        QString key;
        QString outputPath;
        int lineTag;
        std::function<void(std::optional<RunTimeError>)> answer;
    };

    QString hostOf(int position) const;
    QString keyOf(const QString& outputPath) const;
    RunTimeError refusal(int position, const QString& outputPath, int owner) const;
    std::optional<RunTimeError> decide(int position, const QString& key, const QString& outputPath,
                                       int lineTag, bool& wait);
    void answerWaiting();
    void show();

    Ui& m_console;
    QStringList m_workbooks;
    std::vector<Record> m_records; // by position, 1-based (index 0 unused)
    bool m_where = true;
    QHash<QString, Owner> m_names;
    std::vector<Waiting> m_waiting;
    int m_next = 1; // the first workbook whose lines are not all shown
    int m_claims = 0;
    int m_errors = 0;
};
