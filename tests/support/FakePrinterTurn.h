// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/PrinterTurn.h"

// A printer turn that is always free, unless a test refuses it; counts what was taken.
class FakePrinterTurn : public PrinterTurn
{
  public:
    bool take() override
    {
        if (refuse)
            return false;
        ++takes;
        ++depth;
        return true;
    }
    void give() override { --depth; }
    std::chrono::milliseconds wait() const override { return std::chrono::seconds(600); }

    bool refuse = false; // every take fails, as when another process keeps the turn
    int takes = 0;
    int depth = 0; // takes not yet given back
};
