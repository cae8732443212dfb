// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ApplicationErrorReport.h"

#include "platform/Ui.h"

QString ApplicationErrorReport::text(const RunTimeError& error, const QString& location, int lineTag)
{
    return error.description() + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(lineTag) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + kSupportAddress;
}

void ApplicationErrorReport::report(const RunTimeError& error, const QString& location, int lineTag)
{
    m_ui.messageBox(text(error, location, lineTag), MsgBoxButtons::Ok, MsgBoxIcon::Exclamation, kTitle);
}
