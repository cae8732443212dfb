// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/CommandLineOptions.h"
#include "platform/Services.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

class ExportRun;
struct Form1Controls;
class Ui;

// The export run of the start button, driven from a command line instead of a window: the same
// rules, paths, engine and printer hand-over, with every message, report and progress step as
// one line on standard error.
class CommandLineExport
{
  public:
    static constexpr int kAllMade = 0;
    static constexpr int kSomeFailed = 1;
    static constexpr int kUsageError = 2;
    static inline const QString kPrefix = QStringLiteral("orvelle: ");
    // What --version says after the version line.
    static inline const QString kLicence =
        QStringLiteral("Copyright (C) 2026 Kestrane\n"
                       "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n");

    CommandLineExport(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

    // Reads the arguments (program name first; see CommandLineOptions). Prints help, the
    // version or a usage error; gives the exit status then, or nothing when there is an export
    // to run.
    std::optional<int> parse(const QStringList& arguments);
    const ExportRequest& request() const { return m_request; }

    // The program that runs a second engine and more, as worker processes (this executable);
    // without one, every workbook is exported in this process, on the services' engine.
    void setWorkerProgram(const QString& program) { m_workerProgram = program; }

    // Checks the paths and the output folder, fills a list the way the window's adding paths
    // do, and runs the export over it. Nothing reaches the engine when a check fails.
    // services.ui is the console: each of its messages is a line, and so is each line of the
    // run's progress and reports. window holds the controls the run works on, no person
    // watching.
    int run(const Services& services, const Form1Controls& window);

    // Told to end (by a signal, named by why): the run ends after the workbook under way, or
    // before the first when none has started, and run() gives exitStatus. Called from the
    // event loop, which the run lets in between its steps.
    void requestStop(int exitStatus, const QString& why);

    // A worker process of a batch with several engines: takes its setup and workbooks from the
    // descriptor in and reports on out (see ExportWorkers). Returns its exit status.
    static int serveAsWorker(int in, int out, const Services& services, const Form1Controls& window);

  private:
    int usageError(const QString& message);
    int stopped(Ui& console);

    QTextStream& m_out;
    QTextStream& m_err;
    ExportRequest m_request;
    std::optional<int> m_stopStatus;
    QString m_stopReason;
    QStringList m_arguments;
    QString m_workerProgram;
};
