// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class Ui;

// Paths and texts as the command line takes and shows them: every line it writes is one line,
// whatever a name holds.
namespace CommandLineText {

// An argument as an absolute host path; a file URL (what some file managers pass) is taken as
// its local path.
QString hostPathOf(const QString& argument);
// A host path or name as a line shows it: control characters and "\" escaped (\n, \t, \x1B,
// \\), so that a name never breaks the one line of its problem.
QString shown(const QString& hostPath);
// An error's description as a line shows it: Windows path text as the host path it stands for,
// control characters escaped.
QString inUserTerms(const QString& description);
// Why a host path given on the command line cannot be taken, or "" when it can: its name cannot
// be written as a path here without naming another file.
QString inexpressibleReason(const QString& hostPath);

// One line on the console: the console's message box is a line on standard error.
void writeLine(Ui& console, const QString& text);

} // namespace CommandLineText
