// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FakePrinters.h"

#include <QFile>

QList<PrinterInfo> FakePrinters::installed()
{
    if (listFails)
        throw *listFails;
    return list;
}

void FakePrinters::print(const QString& deviceName, const QString& jobFile, const QString& documentName)
{
    if (printFails)
        throw *printFails;
    // The job file is the printer's to move or delete, so its content is kept now.
    QFile f(jobFile);
    received.append({deviceName, documentName, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
}

PrinterInfo FakePrinters::pdfWriter()
{
    return {QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")};
}

FakePrinters FakePrinters::listOnly(const QList<PrinterInfo>& installed)
{
    FakePrinters printers;
    printers.list = installed;
    printers.printFails = RunTimeError(-1, QStringLiteral("printers not available in this test"));
    return printers;
}
