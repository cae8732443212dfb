// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Trap.h"

#include <QList>
#include <QStringList>

// One error report, as a trap made it.
struct Report
{
    int number = 0;
    QString description;
    QString location;
    int lineTag = 0;
};

// An error report that records what it was asked to show instead of showing it.
class RecordingReporter : public ErrorReporter
{
  public:
    void report(const RunTimeError& error, const QString& location, int lineTag) override
    {
        reports.append({error.number(), error.description(), location, lineTag});
    }

    // Each report as "number|location|line tag".
    QStringList lines() const
    {
        QStringList out;
        for (const Report& r : reports)
            out.append(QStringLiteral("%1|%2|%3").arg(r.number).arg(r.location).arg(r.lineTag));
        return out;
    }

    // The line tags of the reports made at this location, or at any location when it is empty.
    QList<int> tags(const QString& location = QString()) const
    {
        QList<int> out;
        for (const Report& r : reports) {
            if (location.isEmpty() || r.location == location)
                out.append(r.lineTag);
        }
        return out;
    }

    QList<Report> reports;
};
