#pragma once

#include "platform/Printers.h"

#include <QList>
#include <QString>

// The printers installed for this user, in the order they were added: one per line of a text
// file, device name and port separated by a tab. Lines starting with '#' are comments.
class PrinterList
{
public:
    explicit PrinterList(QString filePath = defaultFilePath());

    // $XDG_CONFIG_HOME/printers/printers.list (~/.config when unset).
    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    // Empty when nothing was ever installed; raises RunTimeError 75 when the file cannot be read.
    QList<PrinterInfo> printers() const;
    // Appends a printer; false when one of that exact device name is already installed.
    // Raises RunTimeError 5 for a name or port the list cannot hold, 75 when it cannot be written.
    bool add(const PrinterInfo& printer);
    // Removes the printer of that exact device name; false when there was none.
    bool remove(const QString& deviceName);

private:
    void write(const QList<PrinterInfo>& printers) const;

    QString m_filePath;
};
