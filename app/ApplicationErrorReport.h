// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Trap.h"

class Ui;

// The error report of every trapped handler: what failed, where, at which line tag, and how
// to reach support. The user closes it with OK and the handler goes on.
class ApplicationErrorReport : public ErrorReporter
{
  public:
    static inline const QString kTitle = QStringLiteral("Application Error");
    static inline const QString kSupportAddress = QStringLiteral("support@kestrane.example");

    explicit ApplicationErrorReport(Ui& ui) : m_ui(ui) {}

    void report(const RunTimeError& error, const QString& location, int lineTag) override;

    // The text of the report.
    static QString text(const RunTimeError& error, const QString& location, int lineTag);

  private:
    Ui& m_ui;
};
