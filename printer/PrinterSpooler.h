#pragma once

#include "platform/Printers.h"
#include "printer/PrinterList.h"

class Registry;

// The installed printers of this user and the hand-over of jobs to them. Every printer on the
// port "CPW2:" is served by the Kestrane PDF Writer (copies of the printer included, as a port
// monitor serves every printer on its port); no other port has a device behind it on this
// machine, so a job for such a printer fails. Jobs are handled one at a time, before print()
// returns, so a job always goes to the path that was set for it.
class PrinterSpooler : public Printers
{
public:
    explicit PrinterSpooler(Registry& registry, PrinterList list = PrinterList());

    QList<PrinterInfo> installed() override;
    void print(const QString& deviceName, const QString& jobFile, const QString& documentName) override;

private:
    Registry& m_registry;
    PrinterList m_list;
};
