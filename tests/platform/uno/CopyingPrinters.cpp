// SPDX-License-Identifier: GPL-3.0-or-later

#include "CopyingPrinters.h"

#include "platform/RunTimeError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

// Starts with the same two printers that EngineFixture::SetUp restores before each test. mkpath
// also succeeds when the folder already exists.
CopyingPrinters::CopyingPrinters(QString outputFolder)
    : m_folder(std::move(outputFolder)), m_installed{
                                             {QStringLiteral("Office Laser"), QStringLiteral("LPT1:")},
                                             {QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")}}
{
    QDir().mkpath(m_folder);
}

void CopyingPrinters::print(const QString& deviceName, const QString& jobFile, const QString& documentName)
{
    bool known = false;
    for (const auto& p : m_installed)
        known = known || p.deviceName == deviceName;
    // An unknown device and a forced failure raise the same error. The flag is cleared either way,
    // so one failNext(true) fails exactly one print.
    if (!known || m_failNext) {
        m_failNext = false;
        throw RunTimeError::engineError(QStringLiteral("The printer failed the job."));
    }
    // A path set by setNextOutput is used once. Otherwise the number is the job count plus one,
    // e.g. after two recorded jobs the copy goes to job-3.pdf.
    QString target =
        m_next.isEmpty() ? m_folder + QStringLiteral("/job-%1.pdf").arg(m_jobs.size() + 1) : m_next;
    m_next.clear();
    // QFile::copy does not overwrite an existing file, so any old copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(jobFile, target))
        throw RunTimeError::engineError(QStringLiteral("The printer could not write the job."));
    // A job is recorded only after its copy succeeded, so jobs() lists only files that exist.
    m_jobs.push_back({deviceName, documentName, target});
}

namespace {
// Returns the program's standard output, or an empty string if it does not finish within 60 s,
// crashes or exits nonzero.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// Finds the line "Pages: 12" in pdfinfo's output and returns 12. An empty or unmatched output
// gives -1.
int Pdf::pageCount(const QString& path)
{
    static const QRegularExpression pages(QStringLiteral(R"(^Pages:\s+(\d+)\s*$)"),
                                          QRegularExpression::MultilineOption);
    const auto m = pages.match(run(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString Pdf::text(const QString& path)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// Passing the same page as both -f and -l limits the text to that one page; "-" sends it to
// standard output.
QString Pdf::pageText(const QString& path, int page)
{
    const QString n = QString::number(page);
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                             QStringLiteral("-l"), n, path, QStringLiteral("-")});
}
