// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/EnvironmentChecks.h"

#include "common/Trap.h"
#include "export/Excel1.h"
#include "platform/Engine.h"
#include "platform/Printers.h"
#include "platform/Ui.h"

#include <QStringList>

void CheckExcelInstalled(ExcelEngine& engine, Ui& ui)
{
    // created stays false unless createApplication returns a non-null pointer, so anything short
    // of that leads to the message below.
    bool created = false;
    ignoringErrors([&] {
        // Released at once: the check must not leave an instance or a window behind.
        created = engine.createApplication() != nullptr;
    });
    if (created)
        return;
    // The paragraphs are joined with blank lines (two CRLFs) into one message.
    const QStringList lines{
        QStringLiteral("Error 842001. A normal instance of Excel could not be created."),
        QStringLiteral("1. Please make sure Excel is installed on this computer."),
        QStringLiteral(
            "2. Please open Excel normally and make sure a blank spreadsheet opens immediately without any "
            "interrupting window (such as an Excel file recovery window)."),
        QStringLiteral(
            "3. Please make sure that when you double-click on a XLS or XLSX file that Excel opens normally "
            "without any interrupting messages."),
        QStringLiteral(
            "4. All versions of Excel are supported by this software except for the rare Excel Starter and "
            "Student editions."),
    };
    ui.messageBox(lines.join(QStringLiteral("\r\n\r\n")), MsgBoxButtons::Ok, MsgBoxIcon::None);
    // endProgram comes after the message box, so the user sees the instructions before the program
    // ends.
    ui.endProgram();
}

void CheckPdfPrinterInstalled(Printers& printers, Ui& ui)
{
    const QString& name = Excel1::kPdfPrinterName;
    // Each installed printer's device name is compared exactly with the PDF printer's name.
    // QString equality is case-sensitive, so a name that differs only in case does not count.
    for (const PrinterInfo& printer : printers.installed()) {
        if (printer.deviceName == name)
            return;
    }
    // This check does not end the program: it shows the steps and returns. The printer's name is
    // spliced into the heading and into steps 2 and 4, and the lines are split by CRLF.
    const QString text =
        name + QStringLiteral(" is not installed. Please follow these instructions:") +
        QStringLiteral("\r\n") + QStringLiteral("\r\n") +
        QStringLiteral("1) Go to Control Panel -> Printers and Faxes to add a local printer.") +
        QStringLiteral("\r\n") + QStringLiteral("2) Choose ''CPW2: (") + name +
        QStringLiteral(")'' on Select a Printer Port dialog box, click Next.") + QStringLiteral("\r\n") +
        QStringLiteral("3) Choose a Postscript printer (e.g. HP Color LaserJet PS), click Next.") +
        QStringLiteral("\r\n") + QStringLiteral("4) Enter ") + name +
        QStringLiteral(" as Printer name, click Next -> Finish.");
    ui.messageBox(text, MsgBoxButtons::Ok, MsgBoxIcon::None);
}
