/*
 * A test ErrorReporter that appends every report it receives to reports, in arrival order, so
 * tests can compare them exactly.
 */
#pragma once

#include "common/Trap.h"

#include <QStringList>

// Records each error report as "number|location|line tag".
class RecordingReporter : public ErrorReporter
{
public:
    void report(const RunTimeError& e, const QString& location, int lineTag) override
    {
        reports.append(QStringLiteral("%1|%2|%3").arg(e.number()).arg(location).arg(lineTag));
    }
    QStringList reports;
};
