// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalHelper.h"
#include "platform/HostPath.h"
#include "platform/qt/Pictures.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtUi.h"
#include "support/ScriptNames.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(QtUi, MessageBoxShowsTextTitleIconAndButtons)
{
    QtUi ui;
    ui.setApplicationTitle(QStringLiteral("Orvelle"));
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    DialogVisit visit = whenDialogOpens<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        for (QAbstractButton* b : box.buttons())
            buttons.append(b->text().remove(u'&'));
        box.button(QMessageBox::No)->click();
    });
    // "\r\n" and a lone "\r" each become "\n". So "Second\r\rThird" yields two line breaks.
    const MsgBoxResult answer =
        ui.messageBox(QStringLiteral("First\r\nSecond\r\rThird"), MsgBoxButtons::YesNo, MsgBoxIcon::None);
    EXPECT_TRUE(visit.acted());
    EXPECT_EQ(answer, MsgBoxResult::No);
    EXPECT_EQ(title, QStringLiteral("Orvelle"));
    EXPECT_EQ(text, QStringLiteral("First\nSecond\n\nThird"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    // Button order is not asserted, so the texts are sorted before comparing.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));

    visit = whenDialogOpens<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        icon = box.icon();
        buttons.clear();
        for (QAbstractButton* b : box.buttons())
            buttons.append(b->text().remove(u'&'));
        box.button(QMessageBox::Ok)->click();
    });
    // The fourth argument sets the box title in place of the application title. Exclamation maps
    // to the Warning icon.
    EXPECT_EQ(ui.messageBox(QStringLiteral("x"), MsgBoxButtons::Ok, MsgBoxIcon::Exclamation,
                            QStringLiteral("Application Error")),
              MsgBoxResult::Ok);
    EXPECT_TRUE(visit.acted());
    EXPECT_EQ(title, QStringLiteral("Application Error"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

TEST(QtUi, InputBoxAnswersOrGivesEmptyTextWhenCancelled)
{
    QtUi ui;
    ui.setApplicationTitle(QStringLiteral("Orvelle"));
    QString title, label, shownDefault;
    DialogVisit visit = whenDialogOpens<QInputDialog>([&](QInputDialog& box) {
        title = box.windowTitle();
        label = box.labelText();
        shownDefault = box.textValue();
        box.setTextValue(QStringLiteral("xlsm"));
        box.accept();
    });
    // With an empty title, the box takes the application title. The third argument is shown as the
    // default text.
    EXPECT_EQ(ui.inputBox(QStringLiteral("Extension?"), QString(), QStringLiteral("xls")),
              QStringLiteral("xlsm"));
    EXPECT_TRUE(visit.acted());
    EXPECT_EQ(title, QStringLiteral("Orvelle"));
    EXPECT_EQ(label, QStringLiteral("Extension?"));
    EXPECT_EQ(shownDefault, QStringLiteral("xls"));

    visit = whenDialogOpens<QInputDialog>([](QInputDialog& box) { box.reject(); });
    // Cancelling gives an empty QString, even when a title of its own is passed.
    EXPECT_EQ(ui.inputBox(QStringLiteral("Extension?"), QStringLiteral("Scan"), QStringLiteral("xls")),
              QString());
    EXPECT_TRUE(visit.acted());
}

// The password prompt: the application title, the prompt naming the workbook, an entry that
// shows no character typed, OK and Cancel; OK gives what was typed (even nothing), Cancel
// gives nothing at all.
TEST(QtUi, PasswordBoxMasksItsEntryAndTellsCancelFromEmpty)
{
    QtUi ui;
    ui.setApplicationTitle(QStringLiteral("Orvelle"));
    const struct
    {
        const char* name;
        const char* typed; // nullptr: Cancel
        // OK with nothing typed gives an empty string, while Cancel gives no value. The two must
        // stay distinct.
        std::optional<QString> answer;
    } rows[] = {
        {"typed and OK", "s3cret \u00fc", QStringLiteral("s3cret \u00fc")},
        {"nothing typed and OK", "", QString()},
        {"cancelled", nullptr, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString title;
        QString label;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QStringList buttons;
        const DialogVisit visit = whenDialogOpens<QInputDialog>([&](QInputDialog& box) {
            title = box.windowTitle();
            label = box.labelText();
            echo = box.textEchoMode();
            // findChildren reaches the push buttons inside the dialog's button box.
            for (const QPushButton* b : box.findChildren<QPushButton*>())
                buttons.append(b->text().remove(u'&'));
            if (!row.typed) {
                box.reject();
                return;
            }
            box.setTextValue(QString::fromUtf8(row.typed));
            box.accept();
        });
        const std::optional<QString> answer = ui.passwordBox(QStringLiteral("'Q1.xlsx' is protected."));
        EXPECT_TRUE(visit.acted());
        // Presence is compared first, so an empty answer can never match a cancel. The value is
        // compared only when both sides have one.
        EXPECT_EQ(answer.has_value(), row.answer.has_value());
        if (answer && row.answer) {
            EXPECT_EQ(*answer, *row.answer);
        }
        EXPECT_EQ(title, QStringLiteral("Orvelle"));
        EXPECT_EQ(label, QStringLiteral("'Q1.xlsx' is protected."));
        EXPECT_EQ(echo, QLineEdit::Password);
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
    }
}

TEST(QtUi, ProcessEventsRunsWhatIsPending)
{
    QtUi ui;
    int ran = 0;
    // A zero-delay single shot is queued, not run at once, so ran stays 0 until processEvents runs
    // it.
    QTimer::singleShot(0, [&] { ++ran; });
    ui.processEvents();
    EXPECT_EQ(ran, 1);
    // A wait returns once something arrived, and also when nothing does.
    QTimer::singleShot(5, [&] { ++ran; });
    // The loop repeats because a wait may return before the 5 ms timer fires.
    while (ran < 2)
        ui.processEventsFor(1000);
    // Nothing is pending here, so the wait returns after at most about 1 ms and ran stays 2.
    ui.processEventsFor(1);
    EXPECT_EQ(ran, 2);
}

TEST(QtUi, ClockFolderAndPointer)
{
    QtUi ui;
    // The time of day as the system clock tells it, read between two readings of that clock
    // (a run across midnight starts the day again and is read once more).
    auto now = [] { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; };
    double before = 0, seconds = 0, after = 0;
    do {
        before = now();
        seconds = ui.secondsSinceMidnight();
        after = now();
    } while (after < before);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_LT(seconds, 86400.0);
    const QString folder = ui.applicationFolder();
    // The folder comes back in Windows form with no trailing backslash. HostPath::toHost maps it
    // back to the executable's folder.
    EXPECT_FALSE(folder.endsWith(u'\\'));
    EXPECT_EQ(HostPath::toHost(folder), QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QCursor::setPos(QPoint(40, 300));
    EXPECT_EQ(ui.cursorPos(), QPoint(40, 300));
}

// The desktop folder that the user's folders name, when it exists; on a fresh account without
// one, the home folder, so that the first export has a folder to save to.
TEST(QtShell, DesktopFolderFollowsTheUsersFolders)
{
    struct Case
    {
        const char* name;
        const char* configured; // XDG_DESKTOP_DIR, or nullptr for none
        const char* made;       // the folder below home that exists, or nullptr
        const char* expected;   // below home; "" for home itself
    };
    // The last case names Schreibtisch, but only Desktop exists. The answer is home, not Desktop,
    // so a configured folder that is missing is not swapped for the usual one.
    const Case cases[] = {
        {"fresh account", nullptr, nullptr, ""},
        {"usual desktop", nullptr, "Desktop", "/Desktop"},
        {"desktop of another language", "Schreibtisch", "Schreibtisch", "/Schreibtisch"},
        {"named but never made", "Schreibtisch", "Desktop", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment env;
        QtShell shell;
        const QString home = qEnvironmentVariable("HOME");
        if (c.made)
            QDir().mkpath(home + u'/' + QString::fromLatin1(c.made));
        if (c.configured) {
            QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            // The line follows the user-dirs.dirs form, a $HOME-relative path in quotes. This one
            // ends in "/", and the answer in that case has no trailing separator.
            dirs.write("XDG_DESKTOP_DIR=\"$HOME/" + QByteArray(c.configured) + "/\"\n");
        }
        const QString desktop = shell.specialFolderPath(SpecialFolder::Desktop);
        // fromHost turns the host folder into the Windows form that specialFolderPath returns.
        EXPECT_EQ(desktop, HostPath::fromHost(home + QString::fromLatin1(c.expected)));
        EXPECT_FALSE(desktop.endsWith(u'\\'));
        EXPECT_TRUE(QFileInfo(*HostPath::toHost(desktop)).isDir());
    }
    QtShell shell;
    // A folder number that is not known gives empty text.
    EXPECT_EQ(shell.specialFolderPath(99), QString());

    // A desktop named in any script comes back exactly.
    TestEnvironment env;
    const QString home = qEnvironmentVariable("HOME");
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    for (const ScriptName& name : scriptNames()) {
        QDir().mkpath(home + u'/' + name.text);
        // Truncate rewrites the file for each name, and close flushes it before specialFolderPath
        // reads it again.
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/" + name.text.toUtf8() + "\"\n");
        dirs.close();
        EXPECT_EQ(shell.specialFolderPath(SpecialFolder::Desktop),
                  HostPath::fromHost(home + u'/' + name.text))
            << name.label;
    }
}

// Receives the URLs the desktop is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    // The slot's name matches the method name given to setUrlHandler, which calls it with each
    // URL.
    void open(const QUrl& url) { urls.append(url); }
};

TEST(QtShell, OpenHandsAFileUrlToTheDesktop)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QtShell shell;
    // The quotes around this path are dropped, and its trailing backslash becomes a trailing "/"
    // in the local file.
    shell.open(QStringLiteral("\"C:\\home\\ann\\My Samples #1\\\""));
    // Characters such as ";", "~" and "%" reach the URL's local file unchanged.
    shell.open(QStringLiteral("C:\\home\\ann\\a;rm -rf ~ 100%.xlsx"));
    // This call hands on no URL: four paths are opened but only three are recorded. The fourth
    // call's URL is therefore urls[2].
    shell.open(QStringLiteral("D:\\elsewhere"));
    shell.open(QStringLiteral("\"C:\\home\\\u0410\u043D\u043D\u0430\\\u58F2\u4E0A \U0001F4CA\\\""));
    // The handler is removed before any ASSERT, so an early return cannot leave it pointing at the
    // recorder after it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 3);
    EXPECT_EQ(recorder.urls[2].toLocalFile(),
              QStringLiteral("/home/\u0410\u043D\u043D\u0430/\u58F2\u4E0A \U0001F4CA/"));
    EXPECT_EQ(recorder.urls[0].toLocalFile(), QStringLiteral("/home/ann/My Samples #1/"));
    EXPECT_EQ(recorder.urls[1].toLocalFile(), QStringLiteral("/home/ann/a;rm -rf ~ 100%.xlsx"));
}

TEST(Pictures, PointersKeepTheirHotSpot)
{
    TestEnvironment env;
    const auto hand = Pictures::loadPointer(QStringLiteral(ORVELLE_APP_DIR) + QStringLiteral("/HAND-M.CUR"));
    ASSERT_TRUE(hand.has_value());
    // The hot spot comes from the pointer file itself, (5, 0) here, not the picture's centre.
    EXPECT_EQ(hand->hotSpot(), QPoint(5, 0));
    EXPECT_EQ(hand->pixmap().size(), QSize(32, 32));

    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString icon = env.root() + QStringLiteral("/drag.ico");
    ASSERT_TRUE(QImageWriter(icon, "ico").write(picture));
    const auto drag = Pictures::loadPointer(icon);
    ASSERT_TRUE(drag.has_value());
    // The written icon holds no hot spot, so the 32×32 picture's centre, (16, 16), is used.
    EXPECT_EQ(drag->hotSpot(), QPoint(16, 16));

    // 64 bytes of "x" are not a picture, and a missing file cannot be read. Both give no pointer
    // rather than an error.
    EXPECT_FALSE(
        Pictures::loadPointer(env.writeFile(QStringLiteral("junk.cur"), QByteArray(64, 'x'))).has_value());
    EXPECT_FALSE(Pictures::loadPointer(env.root() + QStringLiteral("/missing.cur")).has_value());
}

TEST(Pictures, ApplicationIconHasTheUsualSizes)
{
    const QIcon icon = Pictures::applicationIcon();
    // The icon gives a pixmap of exactly each requested size: 16, 32 and 48.
    for (int size : {16, 32, 48})
        EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size));
}

} // namespace

#include "QtServicesTest.moc"
