// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/ResponsiveEngine.h"

#include "platform/qt/ResponsiveWait.h"

// The holder base is listed first, so it is built first and m_responsiveCalls exists before
// DecoratedEngine takes a reference to it.
ResponsiveEngine::ResponsiveEngine(ExcelEngine& engine, ResponsiveWait& wait)
    : ResponsiveCallsHolder{ResponsiveCalls{wait}}, DecoratedEngine(engine, m_responsiveCalls),
      m_passwords(wait)
{
}

void ResponsiveEngine::setPasswordSource(PasswordSource* source)
{
    // Forgetting the source waits for work ahead that may still hold its passwords.
    if (source)
        m_passwords.source = source;
    DecoratedEngine::setPasswordSource(source ? &m_passwords : nullptr);
    // Cleared only after the engine has been told, so a password request the engine already had
    // under way still reaches the old source.
    m_passwords.source = source;
}

std::optional<QString> ResponsiveEngine::ProgramThreadPasswords::password(const QString& path, int attempt)
{
    std::optional<QString> answer;
    // The engine's thread blocks here until the program's thread has asked, which is why the
    // by-reference capture of answer is sound; with no source set the answer stays empty.
    m_wait.onProgramThread([&] {
        if (source)
            answer = source->password(path, attempt);
    });
    return answer;
}

void ResponsiveEngine::ProgramThreadPasswords::opened(const QString& path)
{
    m_wait.onProgramThread([&] {
        if (source)
            source->opened(path);
    });
}

QStringList ResponsiveEngine::ProgramThreadPasswords::known()
{
    QStringList out;
    m_wait.onProgramThread([&] {
        if (source)
            out = source->known();
    });
    // Empty when no source is set.
    return out;
}

ResponsivePrinters::ResponsivePrinters(Printers& printers, ResponsiveWait& wait)
    : m_printers(printers), m_wait(wait), m_turn(printers, wait)
{
}

QList<PrinterInfo> ResponsivePrinters::installed()
{
    // Listing printers calls straight through, without the wait.
    return m_printers.installed();
}

void ResponsivePrinters::print(const QString& deviceName, const QString& jobFile, const QString& documentName)
{
    // Runs on the wait's thread; an exception from the job is thrown again here by run.
    m_wait.run([&] { m_printers.print(deviceName, jobFile, documentName); });
}

bool ResponsivePrinters::Turn::take()
{
    // Only taking the turn goes through the wait, since it can wait for another holder; give and
    // wait call the printers' turn directly.
    return m_wait.call([&] { return m_printers.turn().take(); });
}

void ResponsivePrinters::Turn::give()
{
    m_printers.turn().give();
}

std::chrono::milliseconds ResponsivePrinters::Turn::wait() const
{
    return m_printers.turn().wait();
}
