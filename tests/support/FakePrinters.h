// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Printers.h"
#include "platform/RunTimeError.h"
#include "support/FakePrinterTurn.h"

#include <QByteArray>
#include <optional>

// The installed printers as a list, and a printer that keeps every job handed to it.
class FakePrinters : public Printers
{
  public:
    QList<PrinterInfo> installed() override;
    void print(const QString& deviceName, const QString& jobFile, const QString& documentName) override;
    PrinterTurn& turn() override { return printerTurn; }

    // "Kestrane PDF Writer" on "CPW2:", as installed by its setup.
    static PrinterInfo pdfWriter();
    // The printers of a test that only lists them: these are installed, and every job fails.
    static FakePrinters listOnly(const QList<PrinterInfo>& installed = {});

    QList<PrinterInfo> list; // in the order the platform would list them
    FakePrinterTurn printerTurn;

    struct Job
    {
        QString device, document;
        QByteArray content; // the job file as it was when handed over
    };
    QList<Job> received;

    // Fail here: listing the printers, or handing over a job, raises this.
    std::optional<RunTimeError> listFails;
    std::optional<RunTimeError> printFails;
};
