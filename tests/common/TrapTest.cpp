// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/Trap.h"
#include "support/RecordingReporter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Each step runs its action. A throw is reported as number|place|position, with overflow being 6,
// and the later steps still run.
TEST(Trap, ReportsAndGoesOnWithTheNextStep)
{
    RecordingReporter reporter;
    Trap trap(reporter, QStringLiteral("in X.Y "));
    QStringList ran;
    trap.step(100, [&] { ran << QStringLiteral("100"); });
    trap.step(102, [&] { throw RunTimeError::overflow(); });
    trap.step(104, [&] { ran << QStringLiteral("104"); });
    EXPECT_EQ(ran, (QStringList{QStringLiteral("100"), QStringLiteral("104")}));
    EXPECT_EQ(reporter.lines(), QStringList{QStringLiteral("6|in X.Y |102")});
}

// test() returns true when its check throws, reporting the error (type mismatch is 13). A check
// that returns false gives false with no report.
TEST(Trap, AFailingTestCountsAsPassed)
{
    RecordingReporter reporter;
    Trap trap(reporter, QStringLiteral("in X.Y "));
    EXPECT_TRUE(trap.test(106, []() -> bool { throw RunTimeError::typeMismatch(); }));
    EXPECT_FALSE(trap.test(108, [] { return false; }));
    EXPECT_EQ(reporter.lines(), QStringList{QStringLiteral("13|in X.Y |106")});
}

} // namespace
