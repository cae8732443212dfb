// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/QtPrinting.h"
#include "support/RecordingReporter.h"

#include "filelist/AddFilesDialog.h"
#include "support/FakeControls.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace {

// The fixture gives each test one `AddFilesDialog` wired to a fake list, a fake open-file dialog,
// a fake UI and a recording reporter. Each test drives it only through `PushButton1_Click`.
class AddFilesDialogTest : public ::testing::Test
{
  protected:
    FakeListView list;
    FakeOpenFileDialog dialog;
    FakeUi ui;
    RecordingReporter reporter;
    // `adding` holds references to the four members above. It is declared after them, so they are
    // already built when it is.
    AddFilesDialog adding{list, dialog, ui, reporter};
};

TEST_F(AddFilesDialogTest, OpensTheDialogWithTheDesignedSettings)
{
    adding.PushButton1_Click();
    ASSERT_EQ(dialog.shown.size(), 1);
    const OpenFileDialogSettings& s = dialog.shown.first();
    EXPECT_EQ(s.fileName, QString());
    // The dialog's flags are compared as one number, so a change to any single flag fails this
    // check.
    EXPECT_EQ(s.flags, 0x280201);
    EXPECT_EQ(s.dialogTitle, QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files"));
    EXPECT_EQ(s.filter, QStringLiteral("Excel Files (*.xl*)|*.xl*|"));
    EXPECT_EQ(s.maxFileSize, 30000);
}

TEST_F(AddFilesDialogTest, AppendsWhatTheDialogReturns)
{
    // A single result is a full path, taken as is. A multi-select result is the folder, then each
    // file name, separated by NUL characters.
    const QChar nul(u'\0');
    const struct
    {
        const char* name;
        // `returned` is the raw text the fake dialog hands back; an empty string stands for
        // Cancel.
        QString returned;
        // `added` is the list's whole content after one click on an empty list. For the drive-root
        // row, "C:\" already ends in a backslash, so no second one is inserted: "C:\" + "A.xlsx"
        // gives "C:\A.xlsx".
        QStringList added;
    } rows[] = {
        {"cancelled", QString(), {}},
        {"one file, unchanged",
         QStringLiteral("C:\\Data\\Book1.xlsx"),
         {QStringLiteral("C:\\Data\\Book1.xlsx")}},
        {"one file keeps doubled backslashes",
         QStringLiteral("C:\\Data\\\\Book1.xlsx"),
         {QStringLiteral("C:\\Data\\\\Book1.xlsx")}},
        {"a typed name that does not exist",
         QStringLiteral("C:\\nowhere\\typed.xls"),
         {QStringLiteral("C:\\nowhere\\typed.xls")}},
        {"several in a folder, in the dialog's order",
         QStringLiteral("C:\\Data") + nul + QStringLiteral("B.xls") + nul + QStringLiteral("A.xlsx"),
         {QStringLiteral("C:\\Data\\B.xls"), QStringLiteral("C:\\Data\\A.xlsx")}},
        {"several in a drive root",
         QStringLiteral("C:\\") + nul + QStringLiteral("A.xlsx") + nul + QStringLiteral("B.xls"),
         {QStringLiteral("C:\\A.xlsx"), QStringLiteral("C:\\B.xls")}},
        {"several in a network folder",
         QStringLiteral("\\\\server\\share\\q1") + nul + QStringLiteral("A.xlsx") + nul +
             QStringLiteral("B.xlsx"),
         {QStringLiteral("\\\\server\\share\\q1\\A.xlsx"), QStringLiteral("\\\\server\\share\\q1\\B.xlsx")}},
        {"the same file twice stays twice",
         QStringLiteral("C:\\D") + nul + QStringLiteral("A.xls") + nul + QStringLiteral("A.xls"),
         {QStringLiteral("C:\\D\\A.xls"), QStringLiteral("C:\\D\\A.xls")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The list is cleared for each row because adding only appends. Without the clear, every
        // row would also see the entries of the rows before it.
        list.clear();
        dialog.nextResults = {row.returned};
        adding.PushButton1_Click();
        EXPECT_EQ(list.texts(), row.added);
    }
    // No row shows a message or files a report, not even the typed path that does not exist, so
    // existence is never checked.
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(reporter.lines().isEmpty());
}

TEST_F(AddFilesDialogTest, AddingTwiceKeepsBothEntries)
{
    // A file already in the list is appended again; duplicates are never filtered.
    list.setTexts({QStringLiteral("C:\\Data\\Book1.xlsx")});
    dialog.nextResults = {QStringLiteral("C:\\Data\\Book1.xlsx")};
    adding.PushButton1_Click();
    EXPECT_EQ(list.texts(),
              (QStringList{QStringLiteral("C:\\Data\\Book1.xlsx"), QStringLiteral("C:\\Data\\Book1.xlsx")}));
}

TEST_F(AddFilesDialogTest, AFullBufferAddsNothingAndExplains)
{
    // When the dialog fails with its name buffer full, nothing is added, not even part of the
    // selection. The user gets one plain OK box and nothing is reported.
    dialog.failWithFullBuffer = true;
    adding.PushButton1_Click();
    EXPECT_EQ(list.count(), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    const ShownMessage& m = ui.messages.first();
    EXPECT_EQ(m.text,
              QStringLiteral(
                  "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."));
    EXPECT_EQ(m.buttons, MsgBoxButtons::Ok);
    EXPECT_EQ(m.icon, MsgBoxIcon::None);
    // An empty title makes the message box use the application title.
    EXPECT_EQ(m.title, QString()); // the application title
    EXPECT_TRUE(reporter.lines().isEmpty());
}

// A list that refuses one text, to show that a failing append skips that file only.
class RefusingListView : public FakeListView
{
  public:
    // The append throws run-time error 7 only for the exact text in `refused`. Every other text
    // goes on to the ordinary fake list.
    void add(const QString& text) override
    {
        if (text == refused)
            throw RunTimeError(7, QStringLiteral("Out of memory"));
        FakeListView::add(text);
    }
    QString refused;
};

TEST(AddFilesDialogFailure, AFailingAppendIsReportedAndSkipsThatFileOnly)
{
    RefusingListView list;
    list.refused = QStringLiteral("C:\\D\\B.xls");
    FakeOpenFileDialog dialog;
    FakeUi ui;
    RecordingReporter reporter;
    AddFilesDialog adding(list, dialog, ui, reporter);
    const QChar nul(u'\0');
    dialog.nextResults = {QStringLiteral("C:\\D") + nul + QStringLiteral("A.xls") + nul +
                          QStringLiteral("B.xls") + nul + QStringLiteral("C.xls")};
    // Of A, B and C, only B's append throws. A and C are still added in the dialog's order, and
    // B's failure is reported once rather than ending the loop.
    adding.PushButton1_Click();
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("C:\\D\\A.xls"), QStringLiteral("C:\\D\\C.xls")}));
    // A reporter line is number, location and tag separated by bars; here error 7 at tag 132.
    EXPECT_EQ(reporter.lines(),
              QStringList{QStringLiteral("7|in Quennet2021/08/31.Form1.PushButton1_Click |132")});
}

} // namespace
