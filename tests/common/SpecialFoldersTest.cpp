// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/SpecialFolders.h"
#include "platform/RunTimeError.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace {

// DesktopFolder adds one backslash to the shell's desktop. An empty desktop raises
// InvalidProcedureCall, the error Form1 reports at start when no Location is stored.
TEST(SpecialFolders, DesktopFolderAddsBackslashAndRaisesWithoutOne)
{
    FakeShell shell;
    shell.desktop = QStringLiteral("C:\\root\\Desktop");
    EXPECT_EQ(DesktopFolder(shell), QStringLiteral("C:\\root\\Desktop\\"));
    shell.desktop.clear();
    try {
        DesktopFolder(shell);
        FAIL();
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::InvalidProcedureCall);
    }
}

} // namespace
