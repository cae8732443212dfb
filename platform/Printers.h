// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

class PrinterTurn;

struct PrinterInfo
{
    QString deviceName;
    QString port;
};

// The installed printers, and the hand-over of a rendered job to one of them.
class Printers
{
  public:
    virtual ~Printers() = default;
    // In the order the platform lists them.
    virtual QList<PrinterInfo> installed() = 0;
    // Hands a job, already rendered as a PDF file at jobFile (a host path that the printer
    // may move or delete), to the installed printer with this device name. Returns when the
    // printer has handled it; raises RunTimeError when the printer is missing or fails the job.
    virtual void print(const QString& deviceName, const QString& jobFile, const QString& documentName) = 0;
    // The turn a program takes before it hands the PDF printer a job, and that the printer
    // itself holds while it serves one.
    virtual PrinterTurn& turn() = 0;
};
