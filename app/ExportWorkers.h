// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/ExportBatch.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

// Several engines for one batch, each in a worker process of its own: the program itself,
// started with kWorkerArgument, runs one engine (with its own private profile) and exports the
// workbooks it is handed, one at a time. A worker that dies costs the workbook it was on; the
// next workbook goes to a new one.
//
// The parent and a worker talk in lines of JSON over the worker's standard input and output.
// Parent to worker: first {"setup": ..., "passwords": [...]} (what the worker needs to set its
// run up, as the parent's setup gave it, and the passwords to try on protected workbooks, which
// travel only over this pipe, never on a command line or in a file), then {"export": position} for each
// workbook, and the answer to each claim ({"granted": true} or {"granted": false, "number": n, "description":
// text}). Worker to parent: {"line": text, "error": bool} for each line of the workbook's report,
// {"claim": outputPath, "tag": n} before a PDF is made, and {"done": position} when the
// workbook is done. Closing the worker's input ends it.
namespace ExportWorkers {

inline const QString kWorkerArgument = QStringLiteral("--export-worker");

// Exports every workbook of log with engines worker processes of program, handing each the
// setup and the passwords first. Returns when every workbook is done, or once stopRequested
// answers true, when the workbooks under way are done (no later one is begun). The copy of the
// passwords made for the workers is wiped before it returns.
void run(const QString& program, const QJsonObject& setup, const QStringList& passwords, int engines,
         BatchLog& log, const std::function<bool()>& stopRequested);

// The worker's side: reads its setup from the descriptor in (writing to out), hands it to prepare (which sets
// the controls' options and list up and may refuse by returning false), then exports each workbook it is
// handed with the services' engine. Returns the worker's exit status.
int serve(int in, int out, const Services& services, const Form1Controls& controls,
          const std::function<bool(const QJsonObject& setup)>& prepare);

} // namespace ExportWorkers
