// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/headless/HeadlessServices.h"

#include "platform/HostPath.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

ConsoleUi::ConsoleUi(QTextStream& out, QString prefix) : m_out(out), m_prefix(std::move(prefix)) {}

QString ConsoleUi::oneLine(const QString& text)
{
    QString out = text;
    // The two-character "\r\n" is replaced first so that a CRLF break becomes one space, not two;
    // simplified() then trims the ends and collapses any run of whitespace, so "a\r\n\r\nb" ends
    // as "a b".
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out.simplified();
}

void ConsoleUi::writeLine(const QString& text)
{
    m_out << m_prefix << oneLine(text) << '\n';
    // Each line is flushed at once, so every message is already on the stream if the run ends
    // right after it.
    m_out.flush();
}

MsgBoxResult ConsoleUi::messageBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon, const QString&)
{
    // Only a Yes/No question is shown with its answer, and Yes is taken; every other button set is
    // reported as Ok.
    if (buttons == MsgBoxButtons::YesNo) {
        writeLine(text + QStringLiteral(" [Yes]"));
        return MsgBoxResult::Yes;
    }
    writeLine(text);
    return MsgBoxResult::Ok;
}

QString ConsoleUi::inputBox(const QString& prompt, const QString&, const QString& defaultText)
{
    writeLine(prompt + QStringLiteral(" [") + defaultText + u']');
    return defaultText;
}

void ConsoleUi::processEvents()
{
    QCoreApplication::processEvents();
}

void ConsoleUi::processEventsFor(int maxMilliseconds)
{
    // The single-shot timer gives the wait for more events something that wakes it within
    // maxMilliseconds; the call returns after the first batch of events, which can be sooner. A
    // negative time is clamped to zero.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(std::max(0, maxMilliseconds));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

double ConsoleUi::secondsSinceMidnight()
{
    // Local time of day in seconds with milliseconds, so 01:00:00.500 gives 3600.5.
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

QString ConsoleUi::applicationFolder() const
{
    QString folder = HostPath::fromHost(QCoreApplication::applicationDirPath());
    if (folder.endsWith(u'\\'))
        folder.chop(1);
    return folder;
}

void ConsoleUi::endProgram()
{
    m_out.flush();
    std::fflush(nullptr);
    // _Exit runs no exit handlers or destructors, so the flushes above are what get pending output
    // out; the status is always 1.
    std::_Exit(1);
}

QString HeadlessShell::specialFolderPath(int folderId)
{
    if (folderId != SpecialFolder::Desktop)
        return {};
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        return {};
    QString path = HostPath::fromHost(desktop);
    // The length check keeps a drive root such as "C:\" whole, since its backslash is part of the
    // root.
    if (path.endsWith(u'\\') && path.size() > 3)
        path.chop(1);
    return path;
}

std::optional<QString> RunOnlySettings::read(const QString& application, const QString& section,
                                             const QString& key)
{
    // The three parts are joined with line breaks into one hash key; values live only as long as
    // this object.
    const auto it = m_values.constFind(application + u'\n' + section + u'\n' + key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void RunOnlySettings::write(const QString& application, const QString& section, const QString& key,
                            const QString& value)
{
    m_values.insert(application + u'\n' + section + u'\n' + key, value);
}
