// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ApplicationErrorReport.h"
#include "support/FakeUi.h"

#include <gtest/gtest.h>

TEST(ApplicationErrorReport, ShowsDescriptionLocationTagAndSupportAddress)
{
    FakeUi ui;
    // The title is set so that the check below shows the report uses its own "Application Error"
    // title, not the window's.
    ui.title = QStringLiteral("Orvelle");
    ApplicationErrorReport report(ui);
    report.report(RunTimeError::pathNotFound(),
                  QStringLiteral("in Quennet2021/08/31.Form1.PushButton6_Click "), 100);
    ASSERT_EQ(ui.messages.size(), 1);
    const ShownMessage& m = ui.messages.first();
    // The description and the location are split by CR LF. The location's trailing space separates
    // it from "at line" and the tag, and two bare CRs lead into the closing request.
    EXPECT_EQ(m.text,
              QStringLiteral("Path not found\r\nin Quennet2021/08/31.Form1.PushButton6_Click at line 100\r\r"
                             "Please email screenshot of this message to support@kestrane.example"));
    EXPECT_EQ(m.title, QStringLiteral("Application Error"));
    EXPECT_EQ(m.buttons, MsgBoxButtons::Ok);
    EXPECT_EQ(m.icon, MsgBoxIcon::Exclamation);
}
