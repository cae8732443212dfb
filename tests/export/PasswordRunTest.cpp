// SPDX-License-Identifier: GPL-3.0-or-later

// The run's passwords on the fake engine: the prompt for a workbook that needs one, its answers,
// a password reused on the next workbooks of the run, passwords given for the run, and work
// ahead that never asks.

#include "ExportHarness.h"
#include "export/WorkbookPasswords.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kFirst = u"C:\\W\\First.xlsx"_s;
const QString kLocked = u"C:\\W\\Locked.xlsx"_s;
const QString kThird = u"C:\\W\\Third.xlsx"_s;

FakeWorkbookLayout book(const std::optional<QString>& password = std::nullopt)
{
    FakeWorkbookLayout layout;
    layout.sheets = {sheet(u"Sheet1"_s, 2, 2, u"x"_s)};
    layout.password = password;
    return layout;
}

struct Harness : ExportHarness
{
    Harness()
    {
        setExportMode(1);
        setNaming(5);
        setOutputFolder(u"D:\\Out\\"_s);
        fileSystem.folders = {u"D:\\Out\\"_s};
    }
    QStringList prompts() const
    {
        QStringList out;
        for (const ShownPasswordBox& box : fakes.ui.passwordBoxes)
            out.append(box.prompt);
        return out;
    }
};

// A workbook between two others needs a password: the user answers the prompt. A right answer
// exports it; Cancel, or three wrong answers, fail its open exactly as any open fails: one
// report at the open's tag that names it, nothing else done for it, the run goes on.
TEST(PasswordRun, TheUserIsAskedForAWorkbooksPassword)
{
    const QString right = u"s3cret"_s;
    const QString wrong = u"guess"_s;
    const QString first = WorkbookPasswords::prompt(u"Locked.xlsx"_s);
    const QString again = WorkbookPasswords::wrongPrompt(u"Locked.xlsx"_s);
    const struct
    {
        const char* name;
        QList<std::optional<QString>> answers;
        QStringList prompts;
        const char* failure; // the report's text, or nullptr when the workbook is exported
    } rows[] = {
        {"right password", {right}, {first}, nullptr},
        {"wrong, then right", {wrong, right}, {first, again}, nullptr},
        {"two wrong, then right", {wrong, wrong, right}, {first, again, again}, nullptr},
        {"cancelled", {std::nullopt}, {first}, "No password was given to open it."},
        {"wrong, then cancelled",
         {wrong, std::nullopt},
         {first, again},
         "The password given does not open it."},
        {"three wrong", {wrong, wrong, wrong, right}, {first, again, again}, "No password given opens it."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        h.addWorkbook(kFirst, book());
        h.addWorkbook(kLocked, book(right));
        h.addWorkbook(kThird, book());
        h.fileSystem.files.insert(u"D:\\Out\\Locked.pdf"_s, "old");
        h.fakes.ui.nextPasswords = row.answers;

        h.click();

        EXPECT_EQ(h.prompts(), row.prompts);
        for (const ShownPasswordBox& box : h.fakes.ui.passwordBoxes)
            EXPECT_TRUE(box.title.isEmpty()); // the application title
        if (row.failure) {
            ASSERT_EQ(h.reporter.reports.size(), 1);
            EXPECT_EQ(h.reporter.reports[0].lineTag, 124);
            EXPECT_EQ(h.reporter.reports[0].description,
                      u"The file 'Locked.xlsx' is password-protected. "_s + QString::fromUtf8(row.failure));
            EXPECT_EQ(h.printedPaths(), (QStringList{u"D:\\Out\\First.pdf"_s, u"D:\\Out\\Third.pdf"_s}));
            EXPECT_EQ(h.fileSystem.files.value(u"D:\\Out\\Locked.pdf"_s), QByteArray("old"));
        } else {
            EXPECT_TRUE(h.reporter.reports.isEmpty());
            EXPECT_EQ(h.printedPaths(), (QStringList{u"D:\\Out\\First.pdf"_s, u"D:\\Out\\Locked.pdf"_s,
                                                     u"D:\\Out\\Third.pdf"_s}));
        }
        EXPECT_EQ(h.messageTexts(), QStringList{u"Done."_s});
        EXPECT_EQ(h.engine.passwordSource, nullptr); // the run's passwords went with it
    }
}

// A password that opened one workbook is tried first, without asking, on the next protected
// workbooks of the run; the prompt comes only for one it does not open, and says nothing about
// a wrong password that the user never typed. Work ahead loads a protected workbook only with
// a password known by then, and never asks.
TEST(PasswordRun, APasswordThatOpenedOneWorkbookIsTriedFirstOnTheNext)
{
    Harness h;
    const QString officeWide = u"office-wide"_s;
    h.addWorkbook(u"C:\\W\\A.xlsx"_s, book(officeWide));
    h.addWorkbook(u"C:\\W\\B.xlsx"_s, book(officeWide));
    h.addWorkbook(u"C:\\W\\Plain.xlsx"_s, book());
    h.addWorkbook(u"C:\\W\\C.xlsx"_s, book(u"its own"_s));
    h.fakes.ui.nextPasswords = {officeWide, u"its own"_s};

    h.click();

    EXPECT_TRUE(h.reporter.reports.isEmpty());
    EXPECT_EQ(h.prompts(),
              (QStringList{WorkbookPasswords::prompt(u"A.xlsx"_s), WorkbookPasswords::prompt(u"C.xlsx"_s)}));
    EXPECT_EQ(h.engine.passwordsTried,
              (QStringList{u"C:\\W\\A.xlsx: office-wide"_s, u"(ahead) C:\\W\\B.xlsx: office-wide"_s,
                           u"(ahead) C:\\W\\C.xlsx: office-wide"_s, u"C:\\W\\C.xlsx: office-wide"_s,
                           u"C:\\W\\C.xlsx: its own"_s}));
    EXPECT_EQ(h.engine.takenAhead, (QStringList{u"C:\\W\\B.xlsx"_s, u"C:\\W\\Plain.xlsx"_s}));
    EXPECT_EQ(h.printedPaths().size(), 4);

    // The next run starts with no password known.
    h.fakes.ui.passwordBoxes.clear();
    h.engine.passwordsTried.clear();
    h.fakes.ui.nextPasswords = {officeWide, u"its own"_s};
    h.click();
    EXPECT_EQ(h.prompts(),
              (QStringList{WorkbookPasswords::prompt(u"A.xlsx"_s), WorkbookPasswords::prompt(u"C.xlsx"_s)}));
}

// Passwords given for the run (a password file's lines) are tried in their order before anyone
// is asked; with a console that answers no prompt, a workbook none of them opens fails once.
TEST(PasswordRun, GivenPasswordsAreTriedInOrderAndWipedWithTheRun)
{
    Harness h;
    h.addWorkbook(kFirst, book(u"second line"_s));
    h.addWorkbook(kLocked, book(u"not given"_s));
    h.run->givePasswords({u"first line"_s, u"second line"_s});

    h.click();

    EXPECT_EQ(h.engine.passwordsTried.mid(0, 2),
              (QStringList{u"C:\\W\\First.xlsx: first line"_s, u"C:\\W\\First.xlsx: second line"_s}));
    // The one that opened First is tried first on Locked, then the rest in order.
    EXPECT_TRUE(h.engine.passwordsTried.contains(u"C:\\W\\Locked.xlsx: second line"_s));
    ASSERT_EQ(h.reporter.reports.size(), 1);
    EXPECT_EQ(h.reporter.reports[0].description,
              u"The file 'Locked.xlsx' is password-protected. No password given opens it."_s);
    EXPECT_EQ(h.printedPaths(), QStringList{u"D:\\Out\\First.pdf"_s});

    // They were for that run only.
    h.engine.passwordsTried.clear();
    h.reporter.reports.clear();
    h.click();
    EXPECT_FALSE(h.engine.passwordsTried.contains(u"C:\\W\\First.xlsx: second line"_s));
    EXPECT_EQ(h.reporter.reports.size(), 2);
}

} // namespace
