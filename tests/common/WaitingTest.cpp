// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/Waiting.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace {

TEST(Waiting, WaitSecondsHandlesMidnight)
{
    FakeUi ui;
    ui.clockStart = 86400.0 - 0.2;
    ui.clockStep = 0.001;
    WaitSeconds(ui, 0.5);
    // About 0.3 s after midnight; the start is held in single precision (steps of ~8 ms).
    EXPECT_GT(ui.clockNow, 0.29);
    EXPECT_LT(ui.clockNow, 0.40);
    EXPECT_GT(ui.processEventsCalls, 0);
}

TEST(Waiting, WaitSecondsReturnsAtOnceForZero)
{
    FakeUi ui;
    WaitSeconds(ui, 0);
    EXPECT_EQ(ui.processEventsCalls, 0);
}

} // namespace
