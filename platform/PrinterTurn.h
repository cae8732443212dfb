// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>

// This user's turn at the PDF printer. The printer learns where to save a job from two registry
// values that every program of the user shares, so from the first write of those values for a
// job until the printer has written that job's file, one process alone may write them or have a
// job served; the others wait. Implementations must:
// - let takes nest within one process (the printer takes the turn again for the job that the
//   program holds it for), and serve waiting processes in turn rather than let one starve them;
// - bound every wait;
// - have the turn released by the system when its holder ends, however it ends, so that a
//   program that dies holding it blocks nobody.
class PrinterTurn
{
  public:
    virtual ~PrinterTurn() = default;

    // Waits, at most for wait(), until no other process holds the turn; then this process holds
    // it once more. False when the wait ran out or the turn cannot be had at all.
    virtual bool take() = 0;
    // Gives back one successful take.
    virtual void give() = 0;
    // The longest a take waits.
    virtual std::chrono::milliseconds wait() const = 0;

    // One take for the life of a scope.
    class Hold
    {
      public:
        explicit Hold(PrinterTurn& turn) : m_turn(turn), m_held(turn.take()) {}
        ~Hold()
        {
            if (m_held)
                m_turn.give();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        bool held() const { return m_held; }

      private:
        PrinterTurn& m_turn;
        bool m_held;
    };
};
