// SPDX-License-Identifier: GPL-3.0-or-later

// How the engine makes its PDFs beyond each workbook's page setup: archival PDF/A-2b and prints
// scaled to the page width or onto one page, on real workbooks, read back with poppler.

#include "platform/HostPath.h"
#include "platform/Printers.h"
#include "platform/RunTimeError.h"
#include "platform/uno/UnoEngine.h"
#include "support/FakePrinterTurn.h"
#include "support/RealFiles.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 150;

// The distinct words of a PDF's text, but for numbers alone: the footer numbers the pages.
QSet<QString> wordsOf(const QString& pdf)
{
    QStringList words = Pdf::text(pdf, 0).split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    words.removeIf([](const QString& w) { return QRegularExpression(u"^\\d+$"_s).match(w).hasMatch(); });
    return QSet<QString>(words.begin(), words.end());
}

// The PDF printer as the engine meets it: each job is copied to the path the test expects next.
class CopyingPrinter : public Printers
{
  public:
    QList<PrinterInfo> installed() override { return {{u"Kestrane PDF Writer"_s, u"CPW2:"_s}}; }
    void print(const QString&, const QString& jobFile, const QString&) override
    {
        QFile::remove(next);
        if (next.isEmpty() || !QFile::copy(jobFile, next))
            throw RunTimeError::engineError(u"The printer could not write the job."_s);
        next.clear();
    }
    PrinterTurn& turn() override { return m_turn; }
    QString next;

  private:
    FakePrinterTurn m_turn;
};

// One engine for every test here, in a private environment: starting the office is what costs.
struct Shared
{
    TestEnvironment env;
    CopyingPrinter printer;
    UnoEngine engine{printer};
};
Shared* shared = nullptr;

class PdfOutputTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { shared = new Shared; }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
    void TearDown() override { engine().setPdfOutput({}); }

    static UnoEngine& engine() { return shared->engine; }
    static TestEnvironment& env() { return shared->env; }
    // The host path where the next print lands.
    static QString expectJobAt(const QString& name)
    {
        shared->printer.next = env().mkdir(u"pdf"_s) + u'/' + name;
        return shared->printer.next;
    }
    static QString fixture(const QString& name)
    {
        return HostPath::fromHost(
            QFileInfo(QStringLiteral(ORVELLE_FIXTURES_DIR) + u'/' + name).canonicalFilePath());
    }

    QString wideWorkbook()
    {
        const QString path = env().root() + u"/books/Wide.fods"_s;
        QDir().mkpath(QFileInfo(path).path());
        WriteFlatOds(path, {WideOdsSheet(u"Wide"_s, kRows)});
        return HostPath::fromHost(path);
    }

    // The whole workbook printed with output; the PDF's host path.
    QString printWhole(const QString& workbook, const PdfOutput& output, const QString& pdfName)
    {
        engine().setPdfOutput(output);
        auto app = engine().createApplication();
        auto book = app->workbooksOpen(workbook);
        const QString pdf = expectJobAt(pdfName);
        book->printOut(1, true);
        app->quit();
        return pdf;
    }
};

TEST_F(PdfOutputTest, FitToPageWidthPrintsOnePageWideWithTheSameText)
{
    const QString book = wideWorkbook();
    const QString asSetUp = printWhole(book, {}, u"as-set-up.pdf"_s);
    const QString width = printWhole(book, {false, PdfOutput::Fit::PageWidth}, u"width.pdf"_s);
    const QString onePage = printWhole(book, {false, PdfOutput::Fit::OnePage}, u"one-page.pdf"_s);

    // As set up, a row's two edges land on different pages.
    const int pagesAsSetUp = Pdf::pageCount(asSetUp);
    ASSERT_GE(pagesAsSetUp, 4);
    EXPECT_FALSE(Pdf::text(asSetUp, 1).contains(u"Right2"_s));
    EXPECT_TRUE(Pdf::text(asSetUp, 1).contains(u"Left2"_s));

    const int pagesWide = Pdf::pageCount(width);
    EXPECT_GT(pagesWide, 1); // as many pages down as it needs
    EXPECT_LT(pagesWide, pagesAsSetUp);
    EXPECT_EQ(Pdf::pageCount(onePage), 1);

    for (const QString& pdf : {width, onePage}) {
        SCOPED_TRACE(pdf.toStdString());
        EXPECT_EQ(wordsOf(pdf), wordsOf(asSetUp))
            << "only here: "
            << QStringList((wordsOf(pdf) - wordsOf(asSetUp)).values()).join(u' ').toStdString()
            << "\nonly as set up: "
            << QStringList((wordsOf(asSetUp) - wordsOf(pdf)).values()).join(u' ').toStdString();
        EXPECT_EQ(Pdf::pageSize(pdf, 1), Pdf::pageSize(asSetUp, 1));
        for (int page = 1; page <= Pdf::pageCount(pdf); ++page) {
            const QString text = Pdf::text(pdf, page);
            // The title row repeats on every page, the page style's header (the sheet's name)
            // and footer ("Page n") still print, and every row shown is whole.
            EXPECT_TRUE(text.contains(u"HeadA"_s) && text.contains(u"HeadL"_s)) << page;
            EXPECT_TRUE(text.contains(u"Wide"_s) && text.contains(u"Page %1"_s.arg(page))) << page;
            int rowsSeen = 0;
            for (int r = 2; r <= kRows; ++r) {
                const bool left = text.contains(QRegularExpression(u"\\bLeft%1\\b"_s.arg(r)));
                EXPECT_EQ(left, text.contains(QRegularExpression(u"\\bRight%1\\b"_s.arg(r))))
                    << page << " " << r;
                rowsSeen += left ? 1 : 0;
            }
            EXPECT_GT(rowsSeen, 0) << page;
        }
        // The print area still leaves its last column out.
        EXPECT_FALSE(Pdf::text(pdf, 0).contains(u"Outside"_s));
    }
}

TEST_F(PdfOutputTest, ArchivalPrintsArePdfA2bWithEveryFontEmbeddedInEveryKindOfPrint)
{
    const QString book = fixture(u"Book1.xlsx"_s);
    engine().setPdfOutput({true, PdfOutput::Fit::AsSetUp});
    auto app = engine().createApplication();
    auto workbook = app->workbooksOpen(book);
    QStringList pdfs;
    pdfs.append(expectJobAt(u"archival-whole.pdf"_s));
    workbook->printOut(1, true);
    pdfs.append(expectJobAt(u"archival-active.pdf"_s));
    app->printOutSelectedSheets(1, true);
    for (const auto& sheet : workbook->worksheets()) {
        sheet->select();
        pdfs.append(expectJobAt(u"archival-%1.pdf"_s.arg(sheet->index())));
        app->printOutSelectedSheets(1, true);
    }
    app->quit();

    const QString plain = printWhole(book, {}, u"plain.pdf"_s);
    EXPECT_FALSE(Pdf::isPdfA2b(plain));
    for (const QString& pdf : pdfs) {
        SCOPED_TRACE(pdf.toStdString());
        EXPECT_TRUE(Pdf::isPdfA2b(pdf)) << Pdf::metadata(pdf).toStdString();
        const auto fonts = Pdf::fonts(pdf);
        EXPECT_FALSE(fonts.isEmpty());
        for (const auto& [name, embedded] : fonts)
            EXPECT_TRUE(embedded) << name.toStdString();
    }
    // The same pages and text as the print that is not archival.
    EXPECT_EQ(Pdf::pageCount(pdfs.first()), Pdf::pageCount(plain));
    EXPECT_EQ(Pdf::text(pdfs.first(), 0), Pdf::text(plain, 0));
}

TEST_F(PdfOutputTest, WorkAheadIsTakenOnlyForTheOutputItWasMadeFor)
{
    const QString book = wideWorkbook();
    const PdfOutput archivalWidth{true, PdfOutput::Fit::PageWidth};
    engine().setPdfOutput(archivalWidth);
    auto app = engine().createApplication();
    const int takenBefore = engine().documentsTakenAhead();
    const int renderedBefore = engine().printsRenderedAhead();
    engine().loadAhead(book, ExcelEngine::NextUse::PrintWholeWorkbook);
    auto workbook = app->workbooksOpen(book);
    const QString ahead = expectJobAt(u"ahead.pdf"_s);
    workbook->printOut(1, true);
    app->quit();
    EXPECT_EQ(engine().documentsTakenAhead(), takenBefore + 1);
    EXPECT_EQ(engine().printsRenderedAhead(), renderedBefore + 1);
    EXPECT_TRUE(Pdf::isPdfA2b(ahead));
    const QString notAhead = printWhole(book, archivalWidth, u"not-ahead.pdf"_s);
    ASSERT_EQ(Pdf::pageCount(ahead), Pdf::pageCount(notAhead));
    for (int page = 1; page <= Pdf::pageCount(ahead); ++page)
        EXPECT_EQ(Pdf::text(ahead, page), Pdf::text(notAhead, page)) << page;

    // Loaded ahead for one output, opened for another: loaded afresh.
    app = engine().createApplication();
    engine().loadAhead(book, ExcelEngine::NextUse::PrintWholeWorkbook);
    engine().setPdfOutput({});
    workbook = app->workbooksOpen(book);
    const QString changed = expectJobAt(u"changed.pdf"_s);
    workbook->printOut(1, true);
    app->quit();
    EXPECT_EQ(engine().documentsTakenAhead(), takenBefore + 1);
    EXPECT_EQ(engine().printsRenderedAhead(), renderedBefore + 1);
    EXPECT_FALSE(Pdf::isPdfA2b(changed));
    EXPECT_GT(Pdf::pageCount(changed), Pdf::pageCount(ahead));
}

} // namespace
