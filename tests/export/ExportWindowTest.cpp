// The whole program as the user meets it: the real window (found by the controls' accessible
// names), its start-up, the real engine, PDF printer, registry file and settings, in a private
// folder. The user adds workbooks, picks the options and presses the start button.

#include "app/Form1.h"
#include "RealFiles.h"
#include "fakes/TestEnvironment.h"
#include "platform/ini/IniSettings.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/MainWindow.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtUi.h"
#include "platform/registry/RegistryFile.h"
#include "platform/uno/UnoEngine.h"
#include "printer/PrinterList.h"
#include "printer/PrinterSpooler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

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

// Answers every message box with its default button, keeping what it said.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown.append(box->windowTitle() + u": "_s + box->text());
                box->defaultButton() ? box->defaultButton()->click() : box->accept();
            }
        });
        m_timer.start(20);
    }
    QStringList shown;

private:
    QTimer m_timer;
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
        // The start-up check starts the engine; a fresh profile's first start gets a second try
        // here, so that the check finds it running.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            try {
                engine.createApplication();
                break;
            } catch (const RunTimeError&) {
            }
        }
        form.Form_Load();
        window.showCentered();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'\n').toStdString();
    }
    void TearDown() override { engine.shutdown(); }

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
    QtUi ui;
    PosixFileSystem fileSystem;
    QtShell shell;
    QtOpenFileDialog openFileDialog;
    QtFolderDialog folderDialog;
    IniSettings settings;
    RegistryFile registry;
    PrinterSpooler printers{registry};
    UnoEngine engine{printers};
    MainWindow window;
    Form1 form{window.controls(), Services{ui, fileSystem, shell, openFileDialog, folderDialog, settings,
                                           registry, printers, engine}};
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
    EXPECT_EQ(settings.read(u"Kestrane"_s, u"Orvelle"_s, u"Location"_s), TestEnvironment::windowsPath(out));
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
        EXPECT_EQ(settings.read(u"Kestrane"_s, u"Orvelle"_s, u"Location"_s), row.typed);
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
