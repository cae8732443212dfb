// SPDX-License-Identifier: GPL-3.0-or-later

#include "printer/PrinterSpooler.h"

#include "platform/RunTimeError.h"
#include "printer/PdfWriter.h"

// The turn is a lock file at its default path, and each attempt to take it waits at most turnWait.
PrinterSpooler::PrinterSpooler(Registry& registry, PrinterList list, std::chrono::milliseconds turnWait)
    : m_registry(registry), m_list(std::move(list)), m_turn(PrinterTurnLock::defaultFilePath(), turnWait)
{
}

QList<PrinterInfo> PrinterSpooler::installed()
{
    return m_list.printers();
}

void PrinterSpooler::print(const QString& deviceName, const QString& jobFile, const QString& documentName)
{
    // The lists are read again for each job, so a printer the tool installed after this process
    // started is found.
    const QList<PrinterInfo> printers = m_list.printers();
    // The first match is taken, and system entries precede the user's, so a system entry's port
    // decides.
    const auto it = std::find_if(printers.begin(), printers.end(),
                                 [&](const PrinterInfo& p) { return p.deviceName == deviceName; });
    if (it == printers.end())
        throw RunTimeError(
            PdfWriter::kPrinterError,
            QStringLiteral("Printer error: \"%1\" cannot be printed: the printer \"%2\" is not installed.")
                .arg(documentName, deviceName));
    // The comparison ignores case, so "cpw2:" counts as the PDF Writer's port.
    if (it->port.compare(PdfWriter::kPort, Qt::CaseInsensitive) != 0)
        throw RunTimeError(
            PdfWriter::kPrinterError,
            QStringLiteral("Printer error: \"%1\" cannot be printed: \"%2\" prints to the port %3, which "
                           "has no device on this computer; only printers on %4 (%5) can print here.")
                .arg(documentName, deviceName, it->port, PdfWriter::kPort, PdfWriter::kName));
    // The printer checks come before the turn, so a wrong printer fails at once without waiting.
    // The hold is released when print returns or throws.
    const PrinterTurn::Hold turn(m_turn);
    if (!turn.held())
        throw RunTimeError(
            PdfWriter::kPrinterError,
            QStringLiteral("Printer error: %1 is busy with a job of another program of yours; \"%2\" "
                           "waited %3 seconds for its turn and was not printed.")
                .arg(PdfWriter::kName, documentName)
                .arg(std::chrono::duration_cast<std::chrono::seconds>(m_turn.wait()).count()));
    // The job is written while the turn is held, so no other process's job runs at the same time.
    PdfWriter::printJob(m_registry, jobFile, documentName);
}
