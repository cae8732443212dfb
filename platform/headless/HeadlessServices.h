// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Dialogs.h"
#include "platform/SettingsBackend.h"
#include "platform/Shell.h"
#include "platform/Ui.h"

#include <QHash>
#include <QTextStream>

// The toolkit services for a run that nobody watches: every message becomes one line on a text
// stream (standard error), and a question is answered Yes, so the run always goes on.
class ConsoleUi : public Ui
{
  public:
    // Each line starts with prefix (for example "orvelle: ").
    ConsoleUi(QTextStream& out, QString prefix);

    MsgBoxResult messageBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                            const QString& title = {}) override;
    // Nobody can answer: the answer is the one given by default.
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    // A command line never asks for a password: its passwords come from a file, if at all.
    std::optional<QString> passwordBox(const QString&, const QString& = {}) override { return std::nullopt; }
    void processEvents() override;
    void processEventsFor(int maxMilliseconds) override;
    double secondsSinceMidnight() override;
    QPoint cursorPos() override { return {}; }
    QString applicationFolder() const override;
    QString applicationTitle() const override { return m_title; }
    void setApplicationTitle(const QString& title) override { m_title = title; }
    [[noreturn]] void endProgram() override;

    // Text of several lines (CR, LF or both) as one line, the line breaks made single spaces.
    static QString oneLine(const QString& text);
    void writeLine(const QString& text);

  private:
    QTextStream& m_out;
    QString m_prefix;
    QString m_title;
};

// The desktop folder from the user's XDG folders; there is no desktop to open anything on.
class HeadlessShell : public Shell
{
  public:
    QString specialFolderPath(int folderId) override;
    void open(const QString&) override {}
};

// Dialogs that nobody answers: each is cancelled.
class CancelledDialogs : public OpenFileDialog, public FolderDialog
{
  public:
    QString showOpen(const OpenFileDialogSettings&) override { return {}; }
    QString browseForFolder(const QString&, const QString&) override { return {}; }
};

// Settings kept for this run only: the user's remembered choices are neither read nor changed.
class RunOnlySettings : public SettingsBackend
{
  public:
    std::optional<QString> read(const QString& application, const QString& section,
                                const QString& key) override;
    void write(const QString& application, const QString& section, const QString& key,
               const QString& value) override;

  private:
    QHash<QString, QString> m_values;
};
