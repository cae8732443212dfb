// SPDX-License-Identifier: GPL-3.0-or-later

// Two export runs of one user at the same time, each in its own process with its own engine,
// sharing the user's registry file and PDF printer as two windows (or a window and a batch
// run) do. Each run's workbooks have the same names as the other's, so a job saved at the other
// run's path would replace a PDF there; the PDFs are read back with poppler.

#include "printer/PrinterList.h"
#include "support/RealFiles.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct ExportProcessRun
{
    QString name; // marks every cell of its workbooks
    QString books, out;
    QStringList paths;
    std::unique_ptr<QProcess> process;
    QString output;
};

class ExportTwoProcesses : public ::testing::Test
{
  protected:
    void SetUp() override { PrinterList().add({u"Kestrane PDF Writer"_s, u"CPW2:"_s}); }

    static int sheetsOf(int book) { return book % 3 + 1; }

    // Workbooks Book01 to BookNN, the same names in every run; sheet k of each holds
    // "<run>-BookNN sheet k", so each page tells whose it is.
    ExportProcessRun prepare(const QString& name, int count)
    {
        ExportProcessRun run;
        run.name = name;
        run.books = m_env.mkdir(name + u"/books"_s);
        run.out = m_env.mkdir(name + u"/out"_s);
        for (int b = 1; b <= count; ++b) {
            QList<OdsSheet> sheets;
            for (int k = 1; k <= sheetsOf(b); ++k)
                sheets.append(
                    {u"S%1"_s.arg(k), {{marker(name, b, k)}, {u"row two"_s, u"%1"_s.arg(k)}}, true});
            const QString path = run.books + u"/Book%1.fods"_s.arg(b, 2, 10, QChar(u'0'));
            WriteFlatOds(path, sheets);
            run.paths.append(path);
        }
        return run;
    }
    static QString marker(const QString& run, int book, int sheet)
    {
        return u"%1-Book%2 sheet %3"_s.arg(run).arg(book, 2, 10, QChar(u'0')).arg(sheet);
    }

    // Fails fatally when the run does not start: callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void start(ExportProcessRun& run, int turnWaitMs)
    {
        run.process = std::make_unique<QProcess>();
        run.process->setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{run.out, m_env.mkdir(run.name + u"/profile"_s), QString::number(turnWaitMs)};
        args += run.paths;
        run.process->start(QStringLiteral(ORVELLE_EXPORT_PROCESS), args);
        ASSERT_TRUE(run.process->waitForStarted());
    }
    void finish(ExportProcessRun& run)
    {
        EXPECT_TRUE(run.process->waitForFinished(300000)) << run.name.toStdString();
        run.output += QString::fromUtf8(run.process->readAll());
    }

    // The run ended with "Done." and no report, and its folder holds exactly its own PDFs,
    // each with its own workbook's pages and no other's.
    void expectOwnPdfs(const ExportProcessRun& run, const QString& other)
    {
        SCOPED_TRACE(run.name.toStdString());
        EXPECT_EQ(run.process->exitCode(), 0);
        EXPECT_FALSE(run.output.contains(u"report"_s)) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(u"message: Done.\n"_s)) << run.output.toStdString();
        QStringList expected;
        for (int b = 1; b <= run.paths.size(); ++b)
            expected.append(u"Book%1.pdf"_s.arg(b, 2, 10, QChar(u'0')));
        EXPECT_EQ(QDir(run.out).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name), expected);
        for (int b = 1; b <= run.paths.size(); ++b) {
            const QString pdf = run.out + u'/' + expected[b - 1];
            SCOPED_TRACE(pdf.toStdString());
            EXPECT_EQ(Pdf::pageCount(pdf), sheetsOf(b));
            const QString text = Pdf::text(pdf);
            for (int k = 1; k <= sheetsOf(b); ++k)
                EXPECT_TRUE(text.contains(marker(run.name, b, k))) << text.toStdString();
            EXPECT_EQ(text.count(u"-Book"_s), sheetsOf(b)) << text.toStdString();
            EXPECT_FALSE(text.contains(other + u"-Book"_s)) << text.toStdString();
        }
    }

    TestEnvironment m_env;
};

TEST_F(ExportTwoProcesses, TwoRunsAtOnceEachGetOnlyTheirOwnPdfs)
{
    ExportProcessRun a = prepare(u"A"_s, 12);
    ExportProcessRun b = prepare(u"B"_s, 12);
    ASSERT_NO_FATAL_FAILURE(start(a, 600000));
    ASSERT_NO_FATAL_FAILURE(start(b, 600000));
    finish(a);
    finish(b);
    expectOwnPdfs(a, u"B"_s);
    expectOwnPdfs(b, u"A"_s);
}

// A run killed while it holds its turn (its job handed over, the printer not yet done) leaves
// the turn to the system, which gives it back at once: the other run, already waiting, goes on
// with none of its jobs lost and no report.
TEST_F(ExportTwoProcesses, ARunKilledInItsTurnBlocksNobody)
{
    ExportProcessRun a = prepare(u"A"_s, 12);
    ExportProcessRun b = prepare(u"B"_s, 8);
    ASSERT_NO_FATAL_FAILURE(start(a, 600000));
    while (!a.output.contains(u"turn\n"_s) && a.process->waitForReadyRead(120000))
        a.output += QString::fromUtf8(a.process->readAll());
    ASSERT_TRUE(a.output.contains(u"turn\n"_s)) << a.output.toStdString();
    // B's engine starts while A prints; B's own waits for the turn are short, so a turn that
    // outlived A would cost B its jobs.
    ASSERT_NO_FATAL_FAILURE(start(b, 30000));
    a.process->kill();
    a.process->waitForFinished();
    finish(b);
    expectOwnPdfs(b, u"A"_s);
}

} // namespace
