// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Printers.h"
#include "support/FakePrinterTurn.h"

#include <QString>
#include <QStringList>
#include <vector>

// A printer list for the engine's tests: every job handed to a printer is copied to a file of
// the test's choosing (or numbered files in a folder), and remembered.
class CopyingPrinters : public Printers
{
  public:
    struct Job
    {
        QString deviceName;
        QString documentName;
        QString copy; // host path of the copy
    };

    explicit CopyingPrinters(QString outputFolder);

    QList<PrinterInfo> installed() override { return m_installed; }
    void print(const QString& deviceName, const QString& jobFile, const QString& documentName) override;
    PrinterTurn& turn() override { return m_turn; }

    void setInstalled(QList<PrinterInfo> printers) { m_installed = std::move(printers); }
    // The next job goes to this path (once); otherwise to <folder>/job-<n>.pdf.
    void setNextOutput(const QString& path) { m_next = path; }
    const std::vector<Job>& jobs() const { return m_jobs; }
    // Makes the next print fail as a printer would.
    void failNext(bool fail) { m_failNext = fail; }

  private:
    QString m_folder;
    QString m_next;
    bool m_failNext = false;
    QList<PrinterInfo> m_installed;
    std::vector<Job> m_jobs;
    FakePrinterTurn m_turn;
};

// What a PDF holds, read back with poppler's tools.
namespace Pdf {
int pageCount(const QString& path); // -1 when it is not a readable PDF
QString text(const QString& path);  // all pages' text
QString pageText(const QString& path, int page);
} // namespace Pdf
