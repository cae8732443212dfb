// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/RunTimeError.h"

#include <QString>
#include <utility>

// Shows the error report of a trapped handler: the error, where it happened and the line tag.
class ErrorReporter
{
  public:
    virtual ~ErrorReporter() = default;
    virtual void report(const RunTimeError& error, const QString& location, int lineTag) = 0;
};

// The error trap of one handler. Each step runs under it: a run-time error in the step is
// reported with the handler's location and the step's line tag, and the handler goes on with
// its next step. A test whose evaluation fails counts as passed, so the branch it guards runs.
class Trap
{
  public:
    Trap(ErrorReporter& reporter, QString location) : m_reporter(reporter), m_location(std::move(location)) {}

    // Runs one step; true when it finished without a run-time error.
    template <class F> bool step(int lineTag, F&& body)
    {
        try {
            std::forward<F>(body)();
            return true;
        } catch (const RunTimeError& e) {
            m_reporter.report(e, m_location, lineTag);
            return false;
        }
    }

    // Evaluates a test; a failing evaluation is reported and counts as true.
    template <class F> bool test(int lineTag, F&& condition)
    {
        try {
            return std::forward<F>(condition)();
        } catch (const RunTimeError& e) {
            m_reporter.report(e, m_location, lineTag);
            return true;
        }
    }

  private:
    ErrorReporter& m_reporter;
    QString m_location;
};

// Runs a step whose errors are absorbed without a report ("on error, go on" without a trap).
template <class F> bool ignoringErrors(F&& body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (const RunTimeError&) {
        return false;
    }
}
