// SPDX-License-Identifier: GPL-3.0-or-later

// Workbooks and folders given when the window starts, as a file manager's "Open With" gives
// them: the real window and services in a private folder, compared with a real drop of the
// same paths on the list of a second window.

#include "app/OpenWith.h"
#include "app/Form1.h"
#include "platform/qt/FileListView.h"
#include "platform/qt/MainWindow.h"
#include "platform/wiring/RealPlatform.h"
#include "printer/PrinterList.h"
#include "support/BoxAnswerer.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList texts(ListViewControl& list)
{
    QStringList out;
    for (int i = 1; i <= list.count(); ++i)
        out.append(list.itemText(i));
    return out;
}

TEST(OpenWith, AddsThePathsAsTheirDropDoesAndSkipsMissingOnes)
{
    TestEnvironment env;
    PrinterList().add({u"Kestrane PDF Writer"_s, u"CPW2:"_s});
    const QString book = env.writeFile(u"in/Q1 #1.xlsx"_s);
    env.writeFile(u"in/tree/b.xlsx"_s);
    env.writeFile(u"in/tree/notes.txt"_s);
    env.writeFile(u"in/tree/~$b.xlsx"_s);
    env.writeFile(u"in/tree/sub/c.xls"_s);
    const QString tree = env.root() + u"/in/tree"_s;
    const QString missing = env.root() + u"/in/gone.xlsx"_s;
    // A file manager gives absolute paths; a shell may give them relative to its folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(env.root() + u"/in"_s);

    DesktopPlatform platform;
    // The start-up check starts the engine; a fresh profile's first start gets a second try.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        try {
            platform.engine.createApplication();
            break;
        } catch (const RunTimeError&) {
        }
    }
    MainWindow window;
    Form1 form(window.controls(), platform.services());
    window.attach(&form);
    BoxAnswerer boxes;
    form.Form_Load();
    QString errors;
    QTextStream err(&errors);
    OpenWith(form, {u"--"_s, u"Q1 #1.xlsx"_s, missing, tree + u'/'}, err);
    window.showCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDir::setCurrent(previous);

    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(u'\n').toStdString();
    EXPECT_EQ(errors, u"orvelle: skipped "_s + missing + u": no such file or folder\n"_s);
    const QStringList opened = texts(window.controls().listView1);
    EXPECT_EQ(opened, (QStringList{TestEnvironment::windowsPath(book),
                                   TestEnvironment::windowsPath(tree + u"/b.xlsx"_s),
                                   TestEnvironment::windowsPath(tree + u"/notes.txt"_s),
                                   TestEnvironment::windowsPath(tree + u"/sub/c.xls"_s)}));

    // The same paths dropped from a file manager on the list of a second window.
    MainWindow dropped;
    Form1 dropForm(dropped.controls(), platform.services());
    dropped.attach(&dropForm);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(book), QUrl::fromLocalFile(tree + u'/')});
    dropped.showCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dropped));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(dropped.listView1().viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(dropped.listView1().viewport(), &drop);
    EXPECT_EQ(texts(dropped.controls().listView1), opened);
    platform.engine.shutdown();
}

// A name that Windows path text cannot hold is skipped with its reason: "a\b.xlsx" never
// stands for "b.xlsx" in the folder "a", nor a name that is not UTF-8 for one shown with U+FFFD.
TEST(OpenWith, NamesAPathCannotHoldAreSkippedNeverTakenForAnother)
{
    TestEnvironment env;
    env.writeFile(u"twins/a/b.xlsx"_s);
    env.writeRawFile("twins/a\\b.xlsx");
    env.writeRawFile("twins/Bericht \xFC.xlsx");
    const QString twins = env.root() + u"/twins"_s;
    QString errors;
    QTextStream err(&errors);
    const DropData data = OpenWithDrop(
        {twins + u"/a\\b.xlsx"_s, twins + u"/Bericht \uFFFD.xlsx"_s, twins + u"/a/b.xlsx"_s}, err);
    EXPECT_EQ(data.files, QStringList{TestEnvironment::windowsPath(twins + u"/a/b.xlsx"_s)});
    EXPECT_EQ(errors,
              u"orvelle: skipped "_s + twins +
                  u"/a\\\\b.xlsx: its name holds a backslash (\\), which a path here cannot hold; rename "
                  "it\norvelle: skipped "_s +
                  twins +
                  u"/Bericht \uFFFD.xlsx: its name is not UTF-8 text, so it cannot be opened; rename it\n"_s);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
