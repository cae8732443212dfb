// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/AppHarness.h"

#include <gtest/gtest.h>

namespace {

// The tests expect this as the harness's default desktop; the Location box shows it with one
// backslash added.
const QString kDesktop = QStringLiteral("C:\\home\\ann\\Desktop");

TEST(Form1, FirstStartWithoutSettings)
{
    // A fresh harness has no stored values, so every option starts from its design state and each
    // group is written back during start.
    AppHarness app;
    app.start();

    // Options 1, 5 and 8 are the ones on with nothing stored, one in each group that the writes
    // below show: {1, 2, 3, 6}, {4, 5, 7} and {8, 9}.
    EXPECT_TRUE(app.option(1).value());
    EXPECT_TRUE(app.option(5).value());
    EXPECT_TRUE(app.option(8).value());
    for (int i : {2, 3, 4, 6, 7, 9})
        EXPECT_FALSE(app.option(i).value()) << "Option" << i;
    EXPECT_EQ(app.controls->text1.text(), kDesktop + u'\\');
    EXPECT_TRUE(app.controls->frame2.enabled());
    EXPECT_TRUE(app.messages().isEmpty());

    // The samples are recorded first (none beside this program), then each restored group is
    // written back by the click of its restored option.
    const QStringList expected = {
        QStringLiteral("Snapshot="),     QStringLiteral("Option6=True"),
        QStringLiteral("Option2=False"), QStringLiteral("Option1=False"),
        QStringLiteral("Option3=False"), QStringLiteral("Location=") + kDesktop + u'\\',
        QStringLiteral("Option4=True"),  QStringLiteral("Option5=False"),
        QStringLiteral("Option7=False"), QStringLiteral("Option8=True"),
        QStringLiteral("Option9=False"),
    };
    // The order is checked exactly, so any reordering of the start-up steps shows here first.
    EXPECT_EQ(app.writes(), expected);

    EXPECT_EQ(app.controls->window.caption(), QStringLiteral("Orvelle"));
    EXPECT_TRUE(app.controls->window.iconSet);
    EXPECT_EQ(app.services.ui.applicationTitle(), QStringLiteral("Orvelle"));
    EXPECT_EQ(app.controls->listView1.columnHeaders, QStringList{QStringLiteral("Excel File(s)")});
    // One pair for the single column: its index 1 and its width 6500.
    EXPECT_EQ(app.controls->listView1.columnWidths, (QList<QPair<int, int>>{{1, 6500}}));
    EXPECT_EQ(app.controls->listView1.count(), 0);
}

// The second start runs on the same stored values, so it reads back what the changes after the
// first start wrote.
TEST(Form1, SecondStartRestoresWhatTheFirstLeft)
{
    AppHarness app;
    app.start();
    app.option(3).setValue(true);
    app.option(6).setValue(true);
    app.option(9).setValue(true);
    app.controls->text1.setText(QStringLiteral("D:\\Out\\"));

    app.start();
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(app.option(i).value(), i == 3 || i == 6 || i == 9) << "Option" << i;
    EXPECT_EQ(app.controls->text1.text(), QStringLiteral("D:\\Out\\"));
    // Option 9 being on leaves frame2, the output folder, disabled.
    EXPECT_FALSE(app.controls->frame2.enabled());
    EXPECT_TRUE(app.messages().isEmpty());
}

TEST(Form1, StoredOption9DisablesTheOutputFolder)
{
    AppHarness app;
    app.stored().insert(QStringLiteral("Option8"), QStringLiteral("False"));
    app.stored().insert(QStringLiteral("Option9"), QStringLiteral("True"));
    app.start();
    EXPECT_TRUE(app.option(9).value());
    EXPECT_FALSE(app.option(8).value());
    EXPECT_FALSE(app.controls->frame2.enabled());
}

// A stored value that is neither a number nor True/False raises a type mismatch inside Form_Load;
// the error is shown and start-up carries on with the next step.
TEST(Form1, UnreadableOptionIsReportedAndStartUpGoesOn)
{
    AppHarness app;
    app.stored().insert(QStringLiteral("Option6"), QStringLiteral("abc"));
    app.start();

    ASSERT_EQ(app.messages().size(), 1);
    const ShownMessage& m = app.messages().first();
    // The message's second line names the procedure and the reported position; the first line is
    // the error text.
    EXPECT_EQ(m.text.section(QStringLiteral("\r\n"), 1).section(u'\r', 0, 0),
              QStringLiteral("in Quennet2021/08/31.Form1.Form_Load at line 132"));
    EXPECT_EQ(m.title, QStringLiteral("Application Error"));
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Type mismatch\r\n")));
    // Option1 keeps its design state; nothing wrote the group, so the bad text stays.
    EXPECT_TRUE(app.option(1).value());
    EXPECT_EQ(app.stored().value(QStringLiteral("Option6")), QStringLiteral("abc"));
    // The remaining steps ran.
    EXPECT_EQ(app.controls->text1.text(), kDesktop + u'\\');
    EXPECT_TRUE(app.option(5).value());
    EXPECT_TRUE(app.controls->frame2.enabled());
}

// Option2 stored as True selects its group's option after the failed step, and that choice writes
// the whole group back, replacing the bad Option6 text with False.
TEST(Form1, UnreadableOptionIsOverwrittenByTheNextStepOfItsGroup)
{
    AppHarness app;
    app.stored().insert(QStringLiteral("Option6"), QStringLiteral("abc"));
    app.stored().insert(QStringLiteral("Option2"), QStringLiteral("True"));
    app.start();
    EXPECT_EQ(app.messages().size(), 1);
    EXPECT_TRUE(app.option(2).value());
    EXPECT_FALSE(app.option(1).value());
    EXPECT_EQ(app.stored().value(QStringLiteral("Option6")), QStringLiteral("False"));
}

// As each case shows, nonzero numbers and True in any letter case count as on and 0 counts as off,
// with no message; Option2 is stored as the opposite of each case.
TEST(Form1, StoredNumbersTurnOptionsOnAndOff)
{
    const struct
    {
        const char16_t* stored;
        bool on;
    } cases[] = {{u"1", true}, {u"-1", true}, {u"0", false}, {u"tRUE", true}};
    for (const auto& c : cases) {
        AppHarness app;
        app.stored().insert(QStringLiteral("Option6"), QString::fromUtf16(c.stored));
        app.stored().insert(QStringLiteral("Option2"),
                            c.on ? QStringLiteral("False") : QStringLiteral("True"));
        app.start();
        EXPECT_EQ(app.option(1).value(), c.on) << QString::fromUtf16(c.stored).toStdString();
        EXPECT_TRUE(app.messages().isEmpty());
    }
}

TEST(Form1, ClearedBoxStaysEmptyAtTheNextStart)
{
    AppHarness app;
    app.start();
    app.controls->text1.setText(QString());
    // Clearing the box writes an empty Location at once: the key is present and empty, not absent.
    EXPECT_EQ(app.stored().value(QStringLiteral("Location"), QStringLiteral("<absent>")), QString());
    app.start();
    EXPECT_EQ(app.controls->text1.text(), QString());
    EXPECT_TRUE(app.messages().isEmpty());
}

TEST(Form1, Option7IsRemembered)
{
    AppHarness app;
    app.start();
    // Cleared so that only the writes made by the click remain.
    app.writes().clear();
    app.option(7).setValue(true);
    EXPECT_EQ(app.writes(), (QStringList{QStringLiteral("Option4=False"), QStringLiteral("Option5=False"),
                                         QStringLiteral("Option7=True")}));
    // Option 7 belongs to the group {4, 5, 7}, so turning it on stores the other two as False.
    app.start();
    EXPECT_TRUE(app.option(7).value());
    EXPECT_FALSE(app.option(5).value());
    EXPECT_FALSE(app.option(6).value());
}

TEST(Form1, NoDesktopNeededWhenAFolderIsStored)
{
    AppHarness app;
    // With a Location stored, start-up never asks the shell for the desktop, so an empty desktop
    // raises nothing.
    app.services.shell.desktop.clear();
    app.stored().insert(QStringLiteral("Location"), QStringLiteral("C:\\Out\\"));
    app.start();
    EXPECT_TRUE(app.messages().isEmpty());
    EXPECT_EQ(app.controls->text1.text(), QStringLiteral("C:\\Out\\"));
}

TEST(Form1, NoDesktopOnFirstStartIsReportedAtLine140)
{
    AppHarness app;
    app.services.shell.desktop.clear();
    // Without a desktop or a stored Location the failing step is reported; the box stays empty and
    // the later steps still run, as option 8 shows.
    app.start();
    ASSERT_EQ(app.messages().size(), 1);
    EXPECT_TRUE(app.messages().first().text.contains(QStringLiteral("Form_Load at line 140\r\r")));
    EXPECT_EQ(app.controls->text1.text(), QString());
    EXPECT_TRUE(app.option(8).value());
}

// A cursor file and a skin file found under the program folder, even in a subfolder, set the mouse
// icon and skin and change the back color from white to the button face color.
TEST(Form1, FilesBesideTheProgramChangeTheLook)
{
    const QString folder = QStringLiteral("C:\\opt\\orvelle");
    {
        AppHarness app;
        app.start();
        EXPECT_TRUE(app.controls->window.mouseIcon.isEmpty());
        EXPECT_TRUE(app.controls->window.skin.isEmpty());
        EXPECT_EQ(app.controls->window.backColor, 0xFFFFFFu);
    }
    {
        AppHarness app;
        app.services.ui.appFolder = folder;
        app.files.files = {folder + QStringLiteral("\\HAND-M.CUR"), folder + QStringLiteral("\\x\\o.cjs")};
        app.start();
        EXPECT_EQ(app.controls->window.mouseIcon, folder + QStringLiteral("\\HAND-M.CUR"));
        EXPECT_EQ(app.controls->window.skin, folder + QStringLiteral("\\x\\o.cjs"));
        EXPECT_EQ(app.controls->window.backColor, kButtonFaceColor);
        EXPECT_TRUE(app.messages().isEmpty());
    }
}

// Titles of up to 40 characters are kept. A longer one is cut at its last space within the first
// 40: in the 52-character name that space is character 39, so 38 remain. A 41-character title
// without spaces raises.
TEST(Form1, ApplicationTitleIsCutBeforeSpacesTo40Characters)
{
    EXPECT_EQ(Form1::ApplicationTitleFor(QStringLiteral("Orvelle")), QStringLiteral("Orvelle"));
    const QString exactly40 = QString(40, u'x');
    EXPECT_EQ(Form1::ApplicationTitleFor(exactly40), exactly40);
    EXPECT_EQ(
        Form1::ApplicationTitleFor(QStringLiteral("Orvelle Workbook Exporter For Everyone Who Needs PDF")),
        QStringLiteral("Orvelle Workbook Exporter For Everyone"));
    EXPECT_THROW(Form1::ApplicationTitleFor(QString(41, u'x')), RunTimeError);
}

// Form_Unload ends the program by throwing ProgramEnded after marking the UI as ended.
TEST(Form1, UnloadEndsTheProgram)
{
    AppHarness app;
    app.start();
    EXPECT_THROW(app.form->Form_Unload(), ProgramEnded);
    EXPECT_TRUE(app.services.ui.ended);
}

} // namespace
