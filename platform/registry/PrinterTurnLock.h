// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/PrinterTurn.h"

#include <QString>

// The printer's turn as a lock the system holds for a process: an exclusive flock on a lock
// file beside the registry file whose values it guards. The system drops the lock when the
// holding process ends, whatever kills it, so no stale lock outlives its holder (a file naming
// a process would). The descriptors are not inherited by child processes, so the spreadsheet
// engine never keeps a turn alive after the program gave it back.
//
// A second lock file is the queue: a process waits for the turn while holding it, so the holder
// cannot take the turn again for its next job before the waiting process had one.
//
// Every instance naming the same file in one process shares that process's takes, so the
// printer's take nests inside the program's.
class PrinterTurnLock : public PrinterTurn
{
  public:
    static constexpr std::chrono::milliseconds kDefaultWait{std::chrono::minutes(10)};

    explicit PrinterTurnLock(QString filePath = defaultFilePath(),
                             std::chrono::milliseconds wait = kDefaultWait);

    // "locks/Kestrane PDF Writer.turn" beside the registry file at registryFilePath.
    static QString filePathFor(const QString& registryFilePath);
    // The turn of this user's registry file.
    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    bool take() override;
    void give() override;
    std::chrono::milliseconds wait() const override { return m_wait; }

  private:
    QString m_filePath;
    std::chrono::milliseconds m_wait;
};
