// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Printers.h"

#include <QList>
#include <QString>
#include <QStringList>

// The printers installed for this user: those installed for every user of the machine (read
// only, from the system's lists), then the ones this user added, in the order they were added.
// Each list is one printer per line of a text file, device name and port separated by a tab;
// lines starting with '#' are comments.
class PrinterList
{
  public:
    explicit PrinterList(QString filePath = defaultFilePath(),
                         QStringList systemFilePaths = defaultSystemFilePaths());

    // $XDG_CONFIG_HOME/printers/printers.list (~/.config when unset).
    static QString defaultFilePath();
    // printers/printers.list in each of $XDG_CONFIG_DIRS (/etc/xdg when unset), most important
    // first: where a package installs a printer for everyone.
    static QStringList defaultSystemFilePaths();
    QString filePath() const { return m_filePath; }

    // The system's printers, then this user's, each device name once; empty when nothing was
    // ever installed. Raises RunTimeError 75 when a list cannot be read.
    QList<PrinterInfo> printers() const;
    // The system list that installs a printer of that exact device name, or "" when none does.
    QString systemFileInstalling(const QString& deviceName) const;
    // Appends a printer to this user's list; false when one of that exact device name is
    // already installed, for this user or for everyone. Raises RunTimeError 5 for a name or
    // port the list cannot hold, 75 when it cannot be written.
    bool add(const PrinterInfo& printer);
    // Removes the printer of that exact device name from this user's list; false when the user
    // had none (a printer installed for everyone stays).
    bool remove(const QString& deviceName);

  private:
    void write(const QList<PrinterInfo>& printers) const;

    QString m_filePath;
    QStringList m_systemFilePaths;
};
