// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtUi.h"

#include "platform/HostPath.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

QString QtUi::displayText(const QString& text)
{
    QString out = text;
    // Pairs are replaced first so each becomes one newline; replacing lone CRs first would turn
    // "a\r\nb" into two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

MsgBoxResult QtUi::messageBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                              const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? m_title : title);
    // Plain text, so characters such as < and & in the message show as typed.
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    // Only Exclamation gets an icon; every other value shows none.
    box.setIcon(icon == MsgBoxIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon);
    if (buttons == MsgBoxButtons::YesNo) {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
        box.setDefaultButton(yes);
        box.exec();
        // Anything but the Yes button, such as closing the box, counts as No.
        return box.clickedButton() == yes ? MsgBoxResult::Yes : MsgBoxResult::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgBoxResult::Ok;
}

QString QtUi::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), title.isEmpty() ? m_title : title,
                              displayText(prompt), QLineEdit::Normal, defaultText, &ok);
    // Cancel returns an empty string, the same as an empty answer.
    return ok ? answer : QString();
}

std::optional<QString> QtUi::passwordBox(const QString& prompt, const QString& title)
{
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? m_title : title);
    box.setLabelText(displayText(prompt));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    box.setAccessibleName(box.windowTitle());
    // findChild can return null; the hints and the accessible name are then skipped.
    if (QLineEdit* entry = box.findChild<QLineEdit*>()) {
        // Neither offered to an input method nor kept for undo: only the answer leaves the box.
        entry->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        entry->setAccessibleName(QStringLiteral("Password"));
    }
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancel"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    QString answer = box.textValue();
    // The entry's own copy goes with the box; the one handed out is the caller's to wipe.
    box.setTextValue(QString());
    return answer;
}

void QtUi::processEvents()
{
    // Handles the events already waiting, without waiting for more.
    QCoreApplication::processEvents();
}

void QtUi::processEventsFor(int maxMilliseconds)
{
    // The timer bounds the wait: it is an event of its own, so the loop wakes for it at the
    // latest.
    QTimer deadline;
    deadline.setSingleShot(true);
    // Negative times are clamped to zero; the timer stops when it goes out of scope at return.
    deadline.start(std::max(0, maxMilliseconds));
    // Returns after the first batch of events, so it can come back well before the deadline.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

double QtUi::secondsSinceMidnight()
{
    // E.g. 01:00:00.250 gives 3600.25; the count starts again at zero after midnight.
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

QPoint QtUi::cursorPos()
{
    return QCursor::pos();
}

QString QtUi::applicationFolder() const
{
    QString folder = HostPath::fromDecodedHost(QCoreApplication::applicationDirPath());
    // The folder is handed back as Windows path text without a final backslash.
    if (folder.endsWith(u'\\'))
        folder.chop(1);
    return folder;
}

void QtUi::endProgram()
{
    // std::_Exit runs no atexit handlers, destructors or stream flushing, so the C streams are
    // flushed by hand first.
    std::fflush(nullptr);
    std::_Exit(0);
}
