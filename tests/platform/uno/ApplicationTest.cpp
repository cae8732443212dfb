// SPDX-License-Identifier: GPL-3.0-or-later

// The logical instances on the one engine process: workbooks collection, active objects,
// quitting, the active printer and the hand-over of print jobs.

#include "EngineFixture.h"

#include <QDir>

namespace {

// Adds nothing to EngineFixture, so every test below uses the one shared engine, printer list and
// environment.
class Application : public EngineFixture
{
};

// Two instances created from the same engine must report the same engine process id but keep
// separate workbook lists.
TEST_F(Application, InstancesShareOneProcessAndKeepTheirOwnWorkbooks)
{
    auto first = engine().createApplication();
    // Read after the first creation, when a process is running; the second creation must reuse it
    // rather than start another.
    const qint64 pid = engine().enginePid();
    ASSERT_GT(pid, 0);
    auto second = engine().createApplication();
    EXPECT_EQ(engine().enginePid(), pid);
    EXPECT_EQ(first->defaultProperty(), QStringLiteral("Microsoft Excel"));

    first->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
    first->workbooksOpen(fixture(QStringLiteral("56278.xlsx")));
    second->workbooksOpen(fixture(QStringLiteral("test.xltx")));
    // Two workbooks were opened on the first instance and one on the second, so equal counts here
    // would mean the lists were shared.
    EXPECT_EQ(first->workbooksCount(), 2);
    EXPECT_EQ(second->workbooksCount(), 1);
    // The last workbook opened is the active one, and Workbooks(Count) is that one.
    EXPECT_EQ(first->activeSheet()->name(), QStringLiteral("Market Rates"));
    // Indices start at 1, so index 2 is 56278.xlsx, the second file opened, which has 10
    // worksheets.
    EXPECT_EQ(first->workbooks(2)->worksheets().size(), 10u);
    EXPECT_EQ(first->workbooks(1)->worksheets()[0]->cellText(1, 1), QStringLiteral("Foo"));
    // With a count of 2, both index 3 (past the end) and index 0 (below the 1-based start) raise
    // error 9.
    EXPECT_EQ(raised([&] { first->workbooks(3); }).number(), 9);
    EXPECT_EQ(raised([&] { first->workbooks(0); }).number(), 9);

    // Closing the active workbook makes the one before it active.
    first->activeWorkbook()->close();
    EXPECT_EQ(first->workbooksCount(), 1);
    EXPECT_EQ(first->activeSheet()->name(), QStringLiteral("Sheet1"));

    // Quitting the first instance must leave the second instance's workbook and active sheet in
    // place.
    first->quit();
    EXPECT_EQ(second->workbooksCount(), 1);
    EXPECT_EQ(second->activeSheet()->name(), QStringLiteral("Лист1"));
    second->quit();
}

// After quit, every call in the list raises RemoteServerUnavailable. That covers calls on the
// application, on a workbook and sheet it handed out earlier, and a second quit.
TEST_F(Application, ObjectsOfAnInstanceThatQuitAnswerNothing)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
    auto sheet = book->worksheets().front();
    app->setDisplayAlerts(false);
    app->quit();
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { app->workbooksCount(); }, [&] { app->activeWorkbook(); }, [&] { book->printOut(1, true); },
             [&] { sheet->name(); }, [&] { sheet->select(); }, [&] { app->quit(); }}) {
        EXPECT_EQ(raised(call).number(), ErrorNumber::RemoteServerUnavailable);
    }
    // The engine itself goes on.
    auto next = engine().createApplication();
    EXPECT_EQ(next->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")))->worksheets().size(), 1u);
    next->quit();
}

// With zero workbooks, asking for the active workbook or sheet, or printing selected sheets, each
// raises 91.
TEST_F(Application, WithoutWorkbookThereIsNoActiveObject)
{
    auto app = engine().createApplication();
    EXPECT_EQ(app->workbooksCount(), 0);
    EXPECT_EQ(raised([&] { app->activeWorkbook(); }).number(), 91);
    EXPECT_EQ(raised([&] { app->activeSheet(); }).number(), 91);
    EXPECT_EQ(raised([&] { app->printOutSelectedSheets(1, true); }).number(), 91);
    app->quit();
}

// The default printer text is the first installed entry as "<device> on <port>". The job reaches
// CopyingPrinters under the device part alone.
TEST_F(Application, TheActivePrinterIsTheFirstInstalledOneUntilChanged)
{
    auto app = engine().createApplication();
    EXPECT_EQ(app->activePrinter(), QStringLiteral("Office Laser on LPT1:"));
    auto book = app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
    book->printOut(1, true);
    EXPECT_EQ(printers().jobs().back().deviceName, QStringLiteral("Office Laser"));

    app->setActivePrinter(QStringLiteral("Kestrane PDF Writer on CPW2:"));
    EXPECT_EQ(app->activePrinter(), QStringLiteral("Kestrane PDF Writer on CPW2:"));
    book->printOut(1, true);
    EXPECT_EQ(printers().jobs().back().deviceName, QStringLiteral("Kestrane PDF Writer"));

    // Each value is rejected with 1004 and the same description: empty text, a known device on the
    // wrong port, the right text in the wrong case, and an unknown device. The check after the
    // loop shows the last good setting survives.
    for (const QString& wrong :
         {QString(), QStringLiteral("Kestrane PDF Writer on LPT9:"),
          QStringLiteral("kestrane pdf writer on CPW2:"), QStringLiteral("Nobody's Printer")}) {
        const RunTimeError e = raised([&] { app->setActivePrinter(wrong); });
        EXPECT_EQ(e.number(), 1004) << qPrintable(wrong);
        EXPECT_EQ(e.description(), QStringLiteral("Method 'ActivePrinter' of object '_Application' failed"));
    }
    EXPECT_EQ(app->activePrinter(), QStringLiteral("Kestrane PDF Writer on CPW2:"));
    // Each instance has its own.
    auto other = engine().createApplication();
    EXPECT_EQ(other->activePrinter(), QStringLiteral("Office Laser on LPT1:"));
    other->quit();
    app->quit();
}

TEST_F(Application, AFailedPrintJobIsAnErrorAndLeavesNoJobFileBehind)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
    // CopyingPrinters throws its own failure text once, and that description reaches the caller of
    // printOut unchanged.
    printers().failNext(true);
    EXPECT_EQ(raised([&] { book->printOut(1, true); }).description(),
              QStringLiteral("The printer failed the job."));
    // The printer left: its name is kept, but the job cannot go anywhere.
    app->setActivePrinter(QStringLiteral("Kestrane PDF Writer on CPW2:"));
    // The active printer stays set to a device that is no longer in the list, so printing raises
    // 1004.
    printers().setInstalled({{QStringLiteral("Office Laser"), QStringLiteral("LPT1:")}});
    EXPECT_EQ(raised([&] { book->printOut(1, true); }).number(), 1004);
    // With no printers installed, a new instance cannot even report an active printer.
    printers().setInstalled({});
    auto bare = engine().createApplication();
    EXPECT_TRUE(raised([&] { bare->activePrinter(); })
                    .description()
                    .contains(QStringLiteral("No printer is installed")));
    bare->quit();
    app->quit();
    // Every job the engine rendered was handed over or removed.
    const QStringList leftovers =
        QDir(QDir::tempPath()).entryList({QStringLiteral("orvelle-jobs-*")}, QDir::Dirs);
    for (const QString& folder : leftovers)
        EXPECT_TRUE(QDir(QDir::tempPath() + u'/' + folder).entryList(QDir::Files).isEmpty())
            << qPrintable(folder);
}

TEST_F(Application, VisibleIsRememberedAndBadPrintArgumentsFail)
{
    auto app = engine().createApplication();
    EXPECT_FALSE(app->visible());
    auto book = app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
    app->setVisible(true);
    EXPECT_TRUE(app->visible());
    app->setVisible(false);
    EXPECT_FALSE(app->visible());
    // A first argument of 0 to printOut is refused with 1004.
    EXPECT_EQ(raised([&] { book->printOut(0, true); }).number(), 1004);
    app->quit();
}

} // namespace
