// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Ui.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// What FakeUi::endProgram() throws: a test cannot let the program end the process.
struct ProgramEnded : std::exception
{
    const char* what() const noexcept override { return "program ended"; }
};

// A Ui that records every box it was asked to show and answers from a script.
struct ShownMessage
{
    QString text;
    MsgBoxButtons buttons;
    MsgBoxIcon icon;
    QString title; // as passed: empty means the application title
};

struct ShownPasswordBox
{
    QString prompt;
    QString title;
};

struct ShownInputBox
{
    QString prompt;
    QString title;
    QString defaultText;
};

class FakeUi : public Ui
{
  public:
    MsgBoxResult messageBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                            const QString& title = {}) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> passwordBox(const QString& prompt, const QString& title = {}) override;
    void processEvents() override;
    void processEventsFor(int maxMilliseconds) override;
    double secondsSinceMidnight() override;
    QPoint cursorPos() override { return cursor; }
    QString applicationFolder() const override { return appFolder; }
    QString applicationTitle() const override { return title; }
    void setApplicationTitle(const QString& t) override { title = t; }
    [[noreturn]] void endProgram() override;

    // Answers for the next message boxes, in order; when none is left, Ok/Yes boxes answer
    // Ok and Yes/No boxes answer Yes.
    QList<MsgBoxResult> nextAnswers;
    // Answers for the next input boxes, in order; when none is left, the default text.
    QStringList nextInputs;
    // Answers for the next password boxes, in order (nothing: Cancel); when none is left, Cancel.
    QList<std::optional<QString>> nextPasswords;
    // Runs inside every processEvents(), e.g. to click a button in the middle of a long handler.
    std::function<void()> onProcessEvents;
    // Runs when a message box is shown, before it is answered.
    std::function<void(const ShownMessage&)> onMessage;

    QList<ShownMessage> messages;
    QList<ShownInputBox> inputBoxes;
    QList<ShownPasswordBox> passwordBoxes;
    int processEventsCalls = 0;
    bool ended = false;

    // A clock that advances by clockStep at each reading (and by the waited time in
    // processEventsFor), starting at clockStart.
    double clockStart = 36000.0;
    double clockStep = 0.01;
    double clockNow = -1;

    QPoint cursor;
    QString appFolder = QStringLiteral("C:\\opt\\orvelle");
    QString title = QStringLiteral("Orvelle");
};
