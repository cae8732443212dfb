// SPDX-License-Identifier: GPL-3.0-or-later

// The whole program as the user meets it: the real window (found by the controls' accessible
// names), its start-up, the real engine, PDF printer, registry file and settings, in a private
// folder. The user adds workbooks, picks the options and presses the start button.

#include "app/Form1.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/ResponsiveWait.h"
#include "platform/wiring/RealPlatform.h"
#include "printer/PrinterList.h"
#include "support/BoxAnswerer.h"
#include "support/EngineStart.h"
#include "support/RealFiles.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QWidget* byName(QWidget& window, const QString& name)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->accessibleName() == name)
            return w;
    }
    ADD_FAILURE() << "no control named '" << name.toStdString() << "'";
    return nullptr;
}

// Hands every event of the objects it watches to a function, and lets it through.
class EventRecorder : public QObject
{
  public:
    explicit EventRecorder(std::function<void(QObject*, QEvent*)> seen) : m_seen(std::move(seen)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_seen(watched, event);
        return false;
    }

  private:
    std::function<void(QObject*, QEvent*)> m_seen;
};

// The program as started: the real services, the window attached to its logic, the engine
// running and the window shown.
class ExportWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        PrinterList().add({u"Kestrane PDF Writer"_s, u"CPW2:"_s});
        books = env.mkdir(u"books"_s);
        window.attach(&form);
        startEngine(platform.engine);
        form.Form_Load();
        window.showCentered();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'\n').toStdString();
    }
    void TearDown() override { platform.engine.shutdown(); }

    void clickOptions(const QStringList& captions)
    {
        for (const QString& option : captions) {
            auto* button = qobject_cast<QRadioButton*>(byName(window, option));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(button->isChecked()) << option.toStdString();
        }
    }

    TestEnvironment env;
    QString books;
    // The program's own wiring, as the executable makes it.
    DesktopPlatform platform;
    MainWindow window;
    Form1 form{window.controls(), platform.services()};
    BoxAnswerer boxes;
};

TEST_F(ExportWindowTest, StartButtonExportsEveryListedWorkbook)
{
    const QString out = env.mkdir(u"out"_s);
    WriteFlatOds(books + u"/Quarter.fods"_s, {{u"North"_s, {{u"North region sales"_s}}, true},
                                              {u"South"_s, {{u"South region sales"_s}}, true}});
    QFile::copy(QStringLiteral(ORVELLE_FIXTURES_DIR) + u"/AverageTaxRates.xlsx"_s, books + u"/Rates.xlsx"_s);

    window.controls().listView1.add(TestEnvironment::windowsPath(books + u"/Quarter.fods"_s));
    window.controls().listView1.add(TestEnvironment::windowsPath(books + u"/Rates.xlsx"_s));
    clickOptions({u"Export each sheet to a seperate PDF file"_s,
                  u"Name file using Excel filename <dash> sheet name"_s, u"Save results to this folder:"_s});
    auto* folder = window.findChild<QLineEdit*>(u"Text1"_s);
    ASSERT_NE(folder, nullptr);
    folder->setText(TestEnvironment::windowsPath(out));

    auto* start = qobject_cast<QPushButton*>(byName(window, u"Start Exporting To PDF"_s));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);

    EXPECT_EQ(boxes.shown, QStringList{u"Orvelle: Done."_s});
    EXPECT_EQ(QDir(out).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name),
              (QStringList{u"Quarter - North.pdf"_s, u"Quarter - South.pdf"_s, u"Rates - Avgselemp.pdf"_s,
                           u"Rates - Avgtxfull.pdf"_s, u"Rates - Avgtxmod.pdf"_s}));
    EXPECT_TRUE(Pdf::text(out + u"/Quarter - South.pdf"_s).contains(u"South region sales"_s));
    EXPECT_EQ(window.controls().progressBar1.text(), u"Progress Bar"_s);
    EXPECT_EQ(window.controls().progressBar1.value(), 0.0);
    EXPECT_EQ(window.controls().window.mousePointer(), MousePointer::Default);
    // The choices were remembered as they were made.
    EXPECT_EQ(platform.settings.read(u"Kestrane"_s, u"Orvelle"_s, u"Location"_s),
              TestEnvironment::windowsPath(out));
}

// A protected workbook asks for its password in a masked box over the window, titled as the
// application, while the engine waits on its own thread; a wrong password asks again, and the
// next workbook of the run that shares the password opens without asking.
TEST_F(ExportWindowTest, AProtectedWorkbookAsksForItsPasswordInAMaskedBox)
{
    const QString out = env.mkdir(u"out"_s);
    QFile::copy(QStringLiteral(ORVELLE_FIXTURES_DIR) + u"/password.xls"_s, books + u"/Locked.xls"_s);
    QFile::copy(QStringLiteral(ORVELLE_FIXTURES_DIR) + u"/encryptSHA512.xlsx"_s, books + u"/Sealed.xlsx"_s);
    window.controls().listView1.add(TestEnvironment::windowsPath(books + u"/Locked.xls"_s));
    window.controls().listView1.add(TestEnvironment::windowsPath(books + u"/Sealed.xlsx"_s));
    clickOptions({u"Export all sheets to one PDF file"_s, u"Name file using Excel filename"_s,
                  u"Save results to this folder:"_s});
    window.findChild<QLineEdit*>(u"Text1"_s)->setText(TestEnvironment::windowsPath(out));

    QStringList asked;
    QStringList answers = {u"not it"_s, u"password"_s};
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box || answers.isEmpty())
            return;
        asked.append(box->windowTitle() + u": "_s + box->labelText() +
                     (box->textEchoMode() == QLineEdit::Password ? u" (masked)"_s : u" (shown)"_s));
        box->setTextValue(answers.takeFirst());
        box->accept();
    });
    answerer.start(20);

    QTest::mouseClick(qobject_cast<QPushButton*>(byName(window, u"Start Exporting To PDF"_s)),
                      Qt::LeftButton);

    EXPECT_EQ(asked,
              (QStringList{u"Orvelle: 'Locked.xls' is protected. Enter the password to open it: (masked)"_s,
                           u"Orvelle: The password is incorrect. Enter the password to open 'Locked.xls': "
                           u"(masked)"_s}));
    EXPECT_EQ(boxes.shown, QStringList{u"Orvelle: Done."_s});
    EXPECT_EQ(QDir(out).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name),
              (QStringList{u"Locked.pdf"_s, u"Sealed.pdf"_s}));
}

// A folder typed as a host path ("/home/ann/out", as a Linux user pastes it) names that folder,
// as "/" and a drive-less root do in Win32: the run is not refused and the PDFs land there.
// The start button is pressed with Enter, as a keyboard user does.
TEST_F(ExportWindowTest, AHostPathTypedIntoTheFolderBoxReceivesThePdfs)
{
    QFile::copy(QStringLiteral(ORVELLE_FIXTURES_DIR) + u"/AverageTaxRates.xlsx"_s, books + u"/Rates.xlsx"_s);
    window.controls().listView1.add(TestEnvironment::windowsPath(books + u"/Rates.xlsx"_s));
    clickOptions({u"Export all sheets to one PDF file"_s, u"Name file using Excel filename"_s,
                  u"Save results to this folder:"_s});
    auto* folder = window.findChild<QLineEdit*>(u"Text1"_s);
    ASSERT_NE(folder, nullptr);
    auto* start = qobject_cast<QPushButton*>(byName(window, u"Start Exporting To PDF"_s));
    ASSERT_NE(start, nullptr);

    const struct
    {
        const char* what;
        QString folder; // host path below the test's root
        QString typed;
    } rows[] = {
        {"host path", env.mkdir(u"typed"_s), env.root() + u"/typed"_s},
        {"with a trailing slash", env.mkdir(u"slash"_s), env.root() + u"/slash/"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        boxes.shown.clear();
        folder->selectAll();
        folder->del();
        QTest::keyClicks(folder, row.typed);
        ASSERT_EQ(folder->text(), row.typed);
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Return);

        EXPECT_EQ(boxes.shown, QStringList{u"Orvelle: Done."_s});
        EXPECT_EQ(QDir(row.folder).entryList({u"*.pdf"_s}, QDir::Files), QStringList{u"Rates.pdf"_s});
        EXPECT_EQ(Pdf::pageCount(row.folder + u"/Rates.pdf"_s), 3);
        // The box's text is kept as typed: only the file-system layer reads it differently.
        EXPECT_EQ(platform.settings.read(u"Kestrane"_s, u"Orvelle"_s, u"Location"_s), row.typed);
    }
}

// A print of 1,639 pages takes seconds in the engine. Meanwhile the window paints and answers
// (a zero timer, as a window manager's ping or a screen reader's question, and a repaint of the
// progress bar), while a key and a close asked for during the print reach the window only where
// the run itself yields, in the order they came.
TEST_F(ExportWindowTest, WindowAnswersDuringALongPrintAndTakesInputOnlyWhereTheRunYields)
{
    const QString out = env.mkdir(u"out"_s);
    QFile::copy(QStringLiteral(ORVELLE_FIXTURES_DIR) + u"/53105.xlsx"_s, books + u"/Wide.xlsx"_s);
    window.controls().listView1.add(TestEnvironment::windowsPath(books + u"/Wide.xlsx"_s));
    clickOptions({u"Export all sheets to one PDF file"_s, u"Name file using Excel filename"_s,
                  u"Save results to this folder:"_s});
    auto* folder = window.findChild<QLineEdit*>(u"Text1"_s);
    ASSERT_NE(folder, nullptr);
    folder->setText(TestEnvironment::windowsPath(out));
    auto* start = qobject_cast<QPushButton*>(byName(window, u"Start Exporting To PDF"_s));
    ASSERT_NE(start, nullptr);
    QWidget& progress = window.progressBar1();
    const ResponsiveWait& wait = ResponsiveWait::instance();
    const auto running = [&] { return window.controls().progressBar1.text().startsWith(u"Processing: "_s); };

    // What reached the window, and whether the engine was at work then.
    struct Seen
    {
        int count = 0;
        int whileWaiting = 0;
        int duringRun = 0;
        void note(bool waiting, bool run)
        {
            ++count;
            whileWaiting += waiting;
            duringRun += run;
        }
    } ticks, paints, keys, closes;
    QStringList order;
    EventRecorder recorder([&](QObject* watched, QEvent* event) {
        if (watched == &progress && event->type() == QEvent::Paint)
            paints.note(wait.waiting(), running());
        if (watched == folder && event->type() == QEvent::KeyPress) {
            keys.note(wait.waiting(), running());
            order.append(u"key"_s);
        }
    });
    progress.installEventFilter(&recorder);
    folder->installEventFilter(&recorder);
    window.setUnloadHandler([&] {
        closes.note(wait.waiting(), running());
        order.append(u"close"_s);
    });

    bool asked = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ticks.note(wait.waiting(), running());
        if (!wait.waiting())
            return;
        progress.update();
        if (!asked) {
            asked = true;
            QCoreApplication::postEvent(folder, new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
            window.close();
        }
    });
    probe.start(0);
    QTest::mouseClick(start, Qt::LeftButton);
    probe.stop();

    EXPECT_EQ(boxes.shown, QStringList{u"Orvelle: Done."_s});
    EXPECT_EQ(Pdf::pageCount(out + u"/Wide.pdf"_s), 1639); // with the pinned fonts
    EXPECT_GT(ticks.whileWaiting, 0);
    EXPECT_GT(paints.whileWaiting, 0);
    EXPECT_TRUE(asked);
    for (const auto& [what, seen] : {std::pair{"key", keys}, std::pair{"close", closes}}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.whileWaiting, 0);
        EXPECT_EQ(seen.duringRun, 1);
    }
    EXPECT_EQ(order, (QStringList{u"key"_s, u"close"_s}));
}

// Workbooks Book01 to BookNN of one window; sheet k of each holds "<window>-BookNN sheet k",
// so each page tells whose it is.
int sheetsOf(int book)
{
    return book % 3 + 1;
}
QString marker(const QString& window, int book, int sheet)
{
    return u"%1-Book%2 sheet %3"_s.arg(window).arg(book, 2, 10, QChar(u'0')).arg(sheet);
}
void writeBooks(const QString& folder, const QString& window, int count)
{
    for (int b = 1; b <= count; ++b) {
        QList<OdsSheet> sheets;
        for (int k = 1; k <= sheetsOf(b); ++k)
            sheets.append({u"S%1"_s.arg(k), {{marker(window, b, k)}}, true});
        WriteFlatOds(folder + u"/Book%1.fods"_s.arg(b, 2, 10, QChar(u'0')), sheets);
    }
}

// One window exporting every workbook of a folder, all sheets into one PDF named after the
// workbook. Run alone it exports two workbooks of its own; TwoWindowsOfOneUserKeepTheirOwnPdfs
// runs it twice at once in processes of their own, naming the folders and sharing one user's
// settings, registry file and printer.
TEST(WindowsOfOneUser, OneWindowExportsEveryWorkbookOfItsFolder)
{
    std::unique_ptr<TestEnvironment> env;
    QString books = qEnvironmentVariable("ORVELLE_WINDOW_BOOKS");
    QString out = qEnvironmentVariable("ORVELLE_WINDOW_OUT");
    if (books.isEmpty()) {
        env = std::make_unique<TestEnvironment>();
        PrinterList().add({u"Kestrane PDF Writer"_s, u"CPW2:"_s});
        books = env->mkdir(u"books"_s);
        out = env->mkdir(u"out"_s);
        writeBooks(books, u"W"_s, 2);
    }
    const QStringList names = QDir(books).entryList({u"*.fods"_s}, QDir::Files, QDir::Name);

    DesktopPlatform platform;
    MainWindow window;
    Form1 form(window.controls(), platform.services());
    window.attach(&form);
    BoxAnswerer boxes;
    startEngine(platform.engine);
    form.Form_Load();
    window.showCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (const QString& name : names)
        window.controls().listView1.add(TestEnvironment::windowsPath(books + u'/' + name));
    for (const QString& option : {u"Export all sheets to one PDF file"_s, u"Name file using Excel filename"_s,
                                  u"Save results to this folder:"_s}) {
        auto* button = qobject_cast<QRadioButton*>(byName(window, option));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    auto* folder = window.findChild<QLineEdit*>(u"Text1"_s);
    ASSERT_NE(folder, nullptr);
    folder->setText(TestEnvironment::windowsPath(out));
    auto* start = qobject_cast<QPushButton*>(byName(window, u"Start Exporting To PDF"_s));
    ASSERT_NE(start, nullptr);
    // Beside another window, both press start together once both are ready.
    const QString go = qEnvironmentVariable("ORVELLE_WINDOW_GO");
    if (!go.isEmpty()) {
        std::printf("ready\n");
        std::fflush(stdout);
        for (int i = 0; i < 6000 && !QFile::exists(go); ++i)
            QTest::qWait(10);
    }
    QTest::mouseClick(start, Qt::LeftButton);

    EXPECT_EQ(boxes.shown, QStringList{u"Orvelle: Done."_s});
    for (const QString& name : names) {
        const QString pdf = out + u'/' + QFileInfo(name).completeBaseName() + u".pdf"_s;
        EXPECT_GT(Pdf::pageCount(pdf), 0) << pdf.toStdString();
    }
    platform.engine.shutdown();
}

// Two windows of one user exporting at once, each its own workbooks to its own folder, the
// workbooks of both named alike: every PDF lands in its own window's folder with its own
// workbook's pages.
TEST(WindowsOfOneUser, TwoWindowsKeepTheirOwnPdfs)
{
    TestEnvironment env;
    PrinterList().add({u"Kestrane PDF Writer"_s, u"CPW2:"_s});
    struct Window
    {
        QString name, books, out;
        std::unique_ptr<QProcess> process;
    };
    Window windows[] = {{u"A"_s, {}, {}, nullptr}, {u"B"_s, {}, {}, nullptr}};
    constexpr int kBooks = 10;
    const QString go = env.root() + u"/go"_s;
    for (Window& w : windows) {
        w.books = env.mkdir(w.name + u"/books"_s);
        w.out = env.mkdir(w.name + u"/out"_s);
        writeBooks(w.books, w.name, kBooks);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ORVELLE_WINDOW_BOOKS"_s, w.books);
        environment.insert(u"ORVELLE_WINDOW_OUT"_s, w.out);
        environment.insert(u"ORVELLE_WINDOW_GO"_s, go);
        // Each window's engine keeps its own profile; settings, registry and printer are shared.
        environment.insert(u"XDG_CACHE_HOME"_s, env.mkdir(w.name + u"/cache"_s));
        w.process = std::make_unique<QProcess>();
        w.process->setProcessEnvironment(environment);
        w.process->setProcessChannelMode(QProcess::MergedChannels);
        w.process->start(QCoreApplication::applicationFilePath(),
                         {u"--gtest_filter=WindowsOfOneUser.OneWindowExportsEveryWorkbookOfItsFolder"_s});
        ASSERT_TRUE(w.process->waitForStarted());
    }
    QString output[2];
    for (int i = 0; i < 2; ++i) {
        while (!output[i].contains(u"ready\n"_s) && windows[i].process->waitForReadyRead(120000))
            output[i] += QString::fromUtf8(windows[i].process->readAll());
    }
    QFile(go).open(QIODevice::WriteOnly);
    for (Window& w : windows) {
        SCOPED_TRACE(w.name.toStdString());
        EXPECT_TRUE(w.process->waitForFinished(300000));
        const QString rest = QString::fromUtf8(w.process->readAll());
        EXPECT_EQ(w.process->exitCode(), 0) << rest.toStdString();
        QStringList expected;
        for (int b = 1; b <= kBooks; ++b)
            expected.append(u"Book%1.pdf"_s.arg(b, 2, 10, QChar(u'0')));
        EXPECT_EQ(QDir(w.out).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name), expected);
        for (int b = 1; b <= kBooks; ++b) {
            const QString pdf = w.out + u'/' + expected[b - 1];
            SCOPED_TRACE(pdf.toStdString());
            EXPECT_EQ(Pdf::pageCount(pdf), sheetsOf(b));
            const QString text = Pdf::text(pdf);
            for (int k = 1; k <= sheetsOf(b); ++k)
                EXPECT_TRUE(text.contains(marker(w.name, b, k))) << text.toStdString();
            EXPECT_EQ(text.count(u"-Book"_s), sheetsOf(b)) << text.toStdString();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
