// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"

#include <QString>
#include <QStringList>
#include <optional>

class Ui;

// The passwords of one export run, as the engine asks for them when a workbook needs one to
// open. A password that opened a workbook is tried first, without asking, on every later
// workbook of the run (the workbooks of one office often share one), and so are the passwords
// given for the run (a password file's lines, in their order); only when none of them opens it
// is the user asked, at most three times, in a modal box that names the workbook. A command
// line's Ui answers no box, so there the given passwords are all there is. Every password is
// held in memory for the run only and wiped when the run ends.
class WorkbookPasswords : public PasswordSource
{
  public:
    static constexpr int kTries = 3;

    WorkbookPasswords(Ui& ui, QStringList given);
    ~WorkbookPasswords() override;
    WorkbookPasswords(const WorkbookPasswords&) = delete;
    WorkbookPasswords& operator=(const WorkbookPasswords&) = delete;

    std::optional<QString> password(const QString& path, int attempt) override;
    void opened(const QString& path) override;
    QStringList known() override;

    // The prompt's text the first time for a workbook, and after a wrong password.
    static QString prompt(const QString& fileName);
    static QString wrongPrompt(const QString& fileName);

  private:
    Ui& m_ui;
    QStringList m_given;  // in the order given
    QStringList m_opened; // those that opened a workbook in this run, the latest first
    // The open under way: its workbook, the passwords tried on it without asking, and the
    // last password handed out.
    QString m_path;
    QStringList m_candidates;
    QString m_last;
};
