// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/AppHarness.h"

#include <gtest/gtest.h>

namespace {

// Setting any one of the four options writes all four settings in a fixed order, True only for the
// chosen one. Row 0 is empty so rows can be indexed by option number: option 3 expects False,
// False, True, False.
TEST(OptionsPanel, EachExportOptionWritesTheWholeGroupInOrder)
{
    // Columns: Option6 (Option1), Option2, Option1 (Option3), Option3 (Option4).
    const char* const expected[5][4] = {
        {},
        {"True", "False", "False", "False"},
        {"False", "True", "False", "False"},
        {"False", "False", "True", "False"},
        {"False", "False", "False", "True"},
    };
    // A fresh app for each option, with writes cleared after start, so only this one selection's
    // writes are compared.
    for (int option = 1; option <= 4; ++option) {
        AppHarness app;
        app.start();
        app.writes().clear();
        app.option(option).setValue(true);
        const QStringList want = {
            QStringLiteral("Option6=") + QLatin1String(expected[option][0]),
            QStringLiteral("Option2=") + QLatin1String(expected[option][1]),
            QStringLiteral("Option1=") + QLatin1String(expected[option][2]),
            QStringLiteral("Option3=") + QLatin1String(expected[option][3]),
        };
        EXPECT_EQ(app.writes(), want) << "Option" << option;
    }
}

TEST(OptionsPanel, Option9DisablesTheBoxButKeepsItsText)
{
    AppHarness app;
    app.start();
    app.controls->text1.setText(QStringLiteral("C:\\Out\\"));
    app.writes().clear();

    // Choosing BesideWorkbook writes Option8=False then Option9=True and disables frame2, but
    // neither the box's text nor the stored Location is cleared; ChosenFolder re-enables the frame
    // with the text intact.
    app.option(Option::BesideWorkbook).setValue(true);
    EXPECT_FALSE(app.controls->frame2.enabled());
    EXPECT_EQ(app.writes(), (QStringList{QStringLiteral("Option8=False"), QStringLiteral("Option9=True")}));
    EXPECT_EQ(app.controls->text1.text(), QStringLiteral("C:\\Out\\"));
    EXPECT_EQ(app.stored().value(QStringLiteral("Location")), QStringLiteral("C:\\Out\\"));

    app.option(Option::ChosenFolder).setValue(true);
    EXPECT_TRUE(app.controls->frame2.enabled());
    EXPECT_EQ(app.controls->text1.text(), QStringLiteral("C:\\Out\\"));
}

TEST(OptionsPanel, EveryChangeOfTheBoxIsWritten)
{
    AppHarness app;
    app.start();
    app.writes().clear();
    // Each setText writes Location at once, one write per change, not just the final value.
    for (const QString& t : {QStringLiteral("C"), QStringLiteral("C:"), QStringLiteral("C:\\")})
        app.controls->text1.setText(t);
    EXPECT_EQ(app.writes(), (QStringList{QStringLiteral("Location=C"), QStringLiteral("Location=C:"),
                                         QStringLiteral("Location=C:\\")}));
}

// One row per dialog outcome: what the picker returns, and what the box and LastFolderDot must
// hold afterwards.
struct PickCase
{
    const char* name;
    QString picked;
    QString box;           // the box afterwards
    QString lastFolderDot; // the setting afterwards
};

TEST(OptionsPanel, FolderButtonPutsThePickedFolderIntoTheBox)
{
    const QString before = QStringLiteral("C:\\home\\ann\\Desktop\\");
    // A drive root keeps its single backslash; a folder gets a trailing backslash in the box but
    // is stored in LastFolderDot without it; an empty result (cancel) leaves the box and the
    // setting as they were.
    const PickCase cases[] = {
        {"drive root", QStringLiteral("C:\\"), QStringLiteral("C:\\"), QStringLiteral("C:\\")},
        {"folder", QStringLiteral("C:\\Reports"), QStringLiteral("C:\\Reports\\"),
         QStringLiteral("C:\\Reports")},
        {"cancel", QString(), before, QStringLiteral("C:\\Earlier")},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness app;
        app.stored().insert(QStringLiteral("LastFolderDot"), QStringLiteral("C:\\Earlier"));
        app.start();
        app.services.folderDialog.nextResults = {c.picked};
        // Button 7 opens the folder dialog once, with a fixed prompt, starting at the stored
        // LastFolderDot.
        app.form->pushButtonClick(7);

        ASSERT_EQ(app.services.folderDialog.calls.size(), 1);
        EXPECT_EQ(app.services.folderDialog.calls.first().prompt, QStringLiteral("Please select folder:"));
        EXPECT_EQ(app.services.folderDialog.calls.first().startFolder, QStringLiteral("C:\\Earlier"));
        EXPECT_EQ(app.controls->text1.text(), c.box);
        EXPECT_EQ(app.stored().value(QStringLiteral("Location")), c.box);
        EXPECT_EQ(app.stored().value(QStringLiteral("LastFolderDot")), c.lastFolderDot);
        EXPECT_TRUE(app.messages().isEmpty());
    }
}

// The dialog starts at the last picked folder, not at the typed text: empty for the first call
// with nothing picked yet, then the earlier pick, while the box keeps the typed text after the
// second call.
TEST(OptionsPanel, PickerStartsAtTheLastPickNotAtTheTypedText)
{
    AppHarness app;
    app.start();
    app.services.folderDialog.nextResults = {QStringLiteral("C:\\A")};
    app.form->pushButtonClick(7);
    app.controls->text1.setText(QStringLiteral("C:\\Typed\\"));
    app.form->pushButtonClick(7);
    ASSERT_EQ(app.services.folderDialog.calls.size(), 2);
    EXPECT_EQ(app.services.folderDialog.calls[0].startFolder, QString());
    EXPECT_EQ(app.services.folderDialog.calls[1].startFolder, QStringLiteral("C:\\A"));
    EXPECT_EQ(app.controls->text1.text(), QStringLiteral("C:\\Typed\\"));
}

// With every settings write failing, each failure is reported as a message and the handler goes
// on, so the box still ends up with the picked folder plus a backslash.
TEST(OptionsPanel, FailingWriteInFolderButtonIsReportedAndTheBoxStillChanges)
{
    AppHarness app;
    app.start();
    app.services.folderDialog.nextResults = {QStringLiteral("C:\\Reports")};
    app.services.memorySettings.failWrites = true;
    app.form->pushButtonClick(7);
    // 104 (LastFolderDot) fails; 106 sets the box, whose own change handler has no trap, so
    // its failing write of "Location" is reported by this handler at 106.
    ASSERT_EQ(app.messages().size(), 2);
    EXPECT_TRUE(app.messages().at(0).text.contains(
        QStringLiteral("in Quennet2021/08/31.Form1.PushButton7_Click at line 104\r\r")));
    EXPECT_TRUE(app.messages().at(1).text.contains(
        QStringLiteral("in Quennet2021/08/31.Form1.PushButton7_Click at line 106\r\r")));
    EXPECT_EQ(app.controls->text1.text(), QStringLiteral("C:\\Reports\\"));
}

} // namespace
