// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Printers.h"
#include "platform/registry/PrinterTurnLock.h"
#include "printer/PrinterList.h"

class Registry;

// The installed printers of this user and the hand-over of jobs to them. Every printer on the
// port "CPW2:" is served by the Kestrane PDF Writer (copies of the printer included, as a port
// monitor serves every printer on its port); no other port has a device behind it on this
// machine, so a job for such a printer fails. Jobs are handled one at a time, before print()
// returns, and only in this process's turn at the printer: a program that handed over a job
// holds the turn already, and one that drives the printer without taking it still never has
// its job served while another process's job is under way.
class PrinterSpooler : public Printers
{
  public:
    // turnWait bounds every wait for the turn, the program's own as well as the printer's.
    explicit PrinterSpooler(Registry& registry, PrinterList list = PrinterList(),
                            std::chrono::milliseconds turnWait = PrinterTurnLock::kDefaultWait);

    QList<PrinterInfo> installed() override;
    void print(const QString& deviceName, const QString& jobFile, const QString& documentName) override;
    PrinterTurn& turn() override { return m_turn; }

  private:
    Registry& m_registry;
    PrinterList m_list;
    PrinterTurnLock m_turn;
};
