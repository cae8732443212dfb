// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtDialogs.h"
#include "ModalHelper.h"
#include "platform/RunTimeError.h"
#include "support/ScriptNames.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// NUL is the separator in a multi-file answer, placed between the folder and each name. The tests
// build expected texts with it and split answers on it.
const QChar NUL(u'\0');

// Judged by these results, the filter text is read as description|pattern pairs. "Excel Files
// (*.xl*)" stays unchanged, and the trailing "|" adds no pair. "Tables" with "*.csv;*.txt" becomes
// "Tables (*.csv *.txt)": the semicolons turn into spaces and the patterns are added in brackets.
// Empty text yields no filters at all.
TEST(QtOpenFileDialog, FilterTextBecomesNameFilters)
{
    EXPECT_EQ(QtOpenFileDialog::nameFilters(QStringLiteral("Excel Files (*.xl*)|*.xl*|")),
              QStringList{QStringLiteral("Excel Files (*.xl*)")});
    EXPECT_EQ(QtOpenFileDialog::nameFilters(QStringLiteral("Tables|*.csv;*.txt|All|*.*")),
              (QStringList{QStringLiteral("Tables (*.csv *.txt)"), QStringLiteral("All (*.*)")}));
    EXPECT_TRUE(QtOpenFileDialog::nameFilters(QString()).isEmpty());
}

TEST(QtOpenFileDialog, ChosenFilesBecomeTheControlsText)
{
    // No files gives empty text. One file gives its full path under C: with backslashes. Several
    // files give their common folder, then each name, joined by NUL, in the order passed: B.xls
    // stays before A.xlsx, with no sorting.
    EXPECT_EQ(QtOpenFileDialog::fileNameText({}), QString());
    EXPECT_EQ(QtOpenFileDialog::fileNameText({QStringLiteral("/home/ann/Q1.xlsx")}),
              QStringLiteral("C:\\home\\ann\\Q1.xlsx"));
    EXPECT_EQ(QtOpenFileDialog::fileNameText(
                  {QStringLiteral("/home/ann/B.xls"), QStringLiteral("/home/ann/A.xlsx")}),
              QStringLiteral("C:\\home\\ann") + NUL + QStringLiteral("B.xls") + NUL +
                  QStringLiteral("A.xlsx"));
    // The drive root keeps its backslash.
    EXPECT_EQ(QtOpenFileDialog::fileNameText({QStringLiteral("/A.xlsx"), QStringLiteral("/B.xls")}),
              QStringLiteral("C:\\") + NUL + QStringLiteral("A.xlsx") + NUL + QStringLiteral("B.xls"));
}

// Chooses the files by typing their names, as a user of the dialog may.
void typeNames(QFileDialog& dialog, const QString& folder, const QString& names)
{
    // The directory is set first, so the names typed next are taken relative to that folder rather
    // than the dialog's current one.
    dialog.setDirectory(folder);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // ASSERT_NE inside a void helper returns only from the helper, so the test goes on. If no
    // "fileNameEdit" child exists, nothing is accepted and the dialog stays open.
    ASSERT_NE(edit, nullptr);
    edit->setText(names);
    // accept is virtual, so the call through QDialog still runs QFileDialog's own accept, which
    // reads the typed names.
    static_cast<QDialog&>(dialog).accept(); // as the dialog's Open button does
}

TEST(QtOpenFileDialog, RealDialogReturnsOneOrSeveralFiles)
{
    TestEnvironment env;
    const QString folder = env.mkdir(QStringLiteral("books"));
    env.writeFile(QStringLiteral("books/A.xlsx"));
    env.writeFile(QStringLiteral("books/B.xls"));
    const QString windowsFolder = TestEnvironment::windowsPath(folder);
    OpenFileDialogSettings settings;
    settings.dialogTitle = QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files");
    settings.filter = QStringLiteral("Excel Files (*.xl*)|*.xl*|");
    QtOpenFileDialog dialog;

    QString title;
    QStringList filters;
    bool multiple = false;
    // The visit has to be armed before showOpen, because showOpen blocks in the dialog's modal
    // loop. The polling timer only gets to run inside that loop.
    DialogVisit visit = whenDialogOpens<QFileDialog>([&](QFileDialog& d) {
        title = d.windowTitle();
        filters = d.nameFilters();
        multiple = d.fileMode() == QFileDialog::ExistingFiles;
        typeNames(d, folder, QStringLiteral("A.xlsx"));
    });
    // With a single name, the answer is the full path: the folder in its Windows form plus
    // "\A.xlsx".
    EXPECT_EQ(dialog.showOpen(settings), windowsFolder + QStringLiteral("\\A.xlsx"));
    EXPECT_TRUE(visit.acted());
    EXPECT_EQ(title, settings.dialogTitle);
    EXPECT_EQ(filters, QStringList{QStringLiteral("Excel Files (*.xl*)")});
    EXPECT_TRUE(multiple);

    // Quoted names separated by a space choose several files at once. This mirrors the text a user
    // types for a multiple selection.
    visit = whenDialogOpens<QFileDialog>(
        [&](QFileDialog& d) { typeNames(d, folder, QStringLiteral("\"B.xls\" \"A.xlsx\"")); });
    const QString several = dialog.showOpen(settings);
    EXPECT_TRUE(visit.acted());
    const QStringList pieces = several.split(NUL);
    // The answer holds the folder plus two names, so it splits into exactly 3 pieces. The order of
    // the names is not asserted, only that both are present.
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0], windowsFolder);
    EXPECT_EQ(QStringList(pieces.mid(1)).size(), 2);
    EXPECT_TRUE(pieces.contains(QStringLiteral("A.xlsx")));
    EXPECT_TRUE(pieces.contains(QStringLiteral("B.xls")));

    // Cancelling is not an error: showOpen returns empty text.
    visit = whenDialogOpens<QFileDialog>([](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(dialog.showOpen(settings), QString());
    EXPECT_TRUE(visit.acted());

    // A limit of 10 is shorter than the folder-and-two-names answer, so showOpen throws
    // FileNameBufferTooSmall instead of returning. The dialog has still opened and been answered,
    // which the visit check confirms.
    settings.maxFileSize = 10;
    visit = whenDialogOpens<QFileDialog>(
        [&](QFileDialog& d) { typeNames(d, folder, QStringLiteral("\"B.xls\" \"A.xlsx\"")); });
    try {
        dialog.showOpen(settings);
        // ADD_FAILURE records the failure but lets the test continue, so the visit is still
        // checked afterwards.
        ADD_FAILURE() << "no error for a full buffer";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::FileNameBufferTooSmall);
    }
    EXPECT_TRUE(visit.acted());
}

TEST(QtFolderDialog, AnswerIsWindowsPathTextInItsAnsiForm)
{
    // A host folder maps to C: with backslashes. The root keeps its backslash ("C:\"), a trailing
    // "/" is dropped, and letters such as é and Ω come back unchanged.
    EXPECT_EQ(QtFolderDialog::answerFor(QStringLiteral("/")), QStringLiteral("C:\\"));
    EXPECT_EQ(QtFolderDialog::answerFor(QStringLiteral("/home/ann/Reports")),
              QStringLiteral("C:\\home\\ann\\Reports"));
    EXPECT_EQ(QtFolderDialog::answerFor(QStringLiteral("/home/ann/Reports/")),
              QStringLiteral("C:\\home\\ann\\Reports"));
    EXPECT_EQ(QtFolderDialog::answerFor(QStringLiteral("/data/Café Ωmega")),
              QStringLiteral("C:\\data\\Café Ωmega"));
    // The toolkit shows a byte that is not UTF-8 as U+FFFD; no folder is named so: "?".
    EXPECT_EQ(QtFolderDialog::answerFor(QStringLiteral("/nowhere/Bericht \uFFFD")),
              QStringLiteral("C:\\nowhere\\Bericht ?"));
    // A "\" in a host name would read as a separator and name the folder "b" inside "a".
    EXPECT_EQ(QtFolderDialog::answerFor(QStringLiteral("/data/a\\b")), QStringLiteral("C:\\data\\a?b"));
}

TEST(QtFolderDialog, RealDialogPreselectsTheStartFolderAndReturnsTheChoice)
{
    TestEnvironment env;
    const QString reports = env.mkdir(QStringLiteral("Reports"));
    QtFolderDialog dialog;

    QString title;
    QStringList preselected;
    bool foldersOnly = false;
    DialogVisit visit = whenDialogOpens<QFileDialog>([&](QFileDialog& d) {
        title = d.windowTitle();
        // selectedFiles holds the host path of the Windows-form start folder. Accepting without
        // any change returns that same folder.
        preselected = d.selectedFiles();
        foldersOnly = d.fileMode() == QFileDialog::Directory;
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(dialog.browseForFolder(QStringLiteral("Please select folder:"),
                                     TestEnvironment::windowsPath(reports)),
              TestEnvironment::windowsPath(reports));
    EXPECT_TRUE(visit.acted());
    EXPECT_EQ(title, QStringLiteral("Please select folder:"));
    EXPECT_EQ(preselected, QStringList{reports});
    EXPECT_TRUE(foldersOnly);

    // A start folder that is gone preselects nothing; cancelling gives "".
    visit = whenDialogOpens<QFileDialog>([&](QFileDialog& d) {
        // Here the start folder does not exist. The check below only requires that the dialog did
        // not select it, since it may still select something else.
        preselected = d.selectedFiles();
        d.reject();
    });
    EXPECT_EQ(dialog.browseForFolder(QStringLiteral("Please select folder:"),
                                     TestEnvironment::windowsPath(env.root() + QStringLiteral("/gone"))),
              QString());
    EXPECT_TRUE(visit.acted());
    EXPECT_FALSE(preselected.contains(env.root() + QStringLiteral("/gone")));
}

// With nothing to preselect the picker opens at the desktop, as the shell's tree does, or at
// the home folder when there is no desktop folder; never in the program's working folder.
TEST(QtFolderDialog, WithoutAStartFolderItOpensAtTheDesktop)
{
    TestEnvironment env;
    // HOME is made absolute so it can be compared with the absolute form of the folder the dialog
    // opened in.
    const QString home = QDir(qEnvironmentVariable("HOME")).absolutePath();
    const QString gone = TestEnvironment::windowsPath(env.root() + QStringLiteral("/gone"));
    QtFolderDialog dialog;
    // The desktop folder is created first and then removed, so both cases run against the same
    // home. Each case is tried with no start folder and with one that is gone.
    for (const bool hasDesktop : {true, false}) {
        if (hasDesktop)
            QDir().mkpath(home + QStringLiteral("/Desktop"));
        else
            QDir(home + QStringLiteral("/Desktop")).removeRecursively();
        const QString expected = hasDesktop ? home + QStringLiteral("/Desktop") : home;
        for (const QString& start : {QString(), gone}) {
            SCOPED_TRACE((start + (hasDesktop ? QStringLiteral(" with") : QStringLiteral(" without")) +
                          QStringLiteral(" a desktop"))
                             .toStdString());
            QString opened;
            const DialogVisit visit = whenDialogOpens<QFileDialog>([&](QFileDialog& d) {
                // directory() is the folder the dialog shows when it opens, taken before it is
                // cancelled.
                opened = QDir(d.directory()).absolutePath();
                d.reject();
            });
            EXPECT_EQ(dialog.browseForFolder(QStringLiteral("Please select folder:"), start), QString());
            EXPECT_TRUE(visit.acted());
            EXPECT_EQ(opened, expected);
        }
    }
}

TEST(QtFolderDialog, FoldersNamedInEveryScriptComeBackExactly)
{
    TestEnvironment env;
    // Each name gets a folder containing a folder of the same name. The outer one is chosen by
    // typing; the inner one serves as the start folder in the second half.
    for (const ScriptName& name : scriptNames())
        env.mkdir(name.text + u'/' + name.text); // all before the toolkit first reads the folder
    QtFolderDialog dialog;
    for (const ScriptName& name : scriptNames()) {
        SCOPED_TRACE(name.label);
        const QString folder = env.root() + u'/' + name.text;
        // Named in the dialog...
        DialogVisit visit =
            whenDialogOpens<QFileDialog>([&](QFileDialog& d) { typeNames(d, env.root(), name.text); });
        EXPECT_EQ(dialog.browseForFolder(QStringLiteral("Please select folder:"), QString()),
                  TestEnvironment::windowsPath(folder));
        EXPECT_TRUE(visit.acted());
        // ...and preselected when it is the start folder.
        const QString inner = folder + u'/' + name.text;
        QStringList preselected;
        visit = whenDialogOpens<QFileDialog>([&](QFileDialog& d) {
            preselected = d.selectedFiles();
            static_cast<QDialog&>(d).accept();
        });
        EXPECT_EQ(dialog.browseForFolder(QStringLiteral("Please select folder:"),
                                         TestEnvironment::windowsPath(inner)),
                  TestEnvironment::windowsPath(inner));
        EXPECT_TRUE(visit.acted());
        // The inner folder, given as the start folder, is the one selection, spelled exactly as on
        // disk.
        EXPECT_EQ(preselected, QStringList{inner});
    }
}

TEST(QtOpenFileDialog, FilesNamedInEveryScriptComeBackExactly)
{
    TestEnvironment env;
    // The folder name itself is not ASCII, so the folder part of the answer goes through the same
    // mapping as the file names.
    const QString folder = env.mkdir(QStringLiteral("\u041A\u043D\u0438\u0433\u0438"));
    QStringList names;
    for (const ScriptName& name : scriptNames()) {
        names.append(name.text + QStringLiteral(".xlsx"));
        env.writeFile(QStringLiteral("\u041A\u043D\u0438\u0433\u0438/") + names.last());
    }
    OpenFileDialogSettings settings;
    settings.filter = QStringLiteral("Excel Files (*.xl*)|*.xl*|");
    QtOpenFileDialog dialog;
    const DialogVisit visit = whenDialogOpens<QFileDialog>(
        [&](QFileDialog& d) { typeNames(d, folder, u'"' + names.join(QStringLiteral("\" \"")) + u'"'); });
    const QStringList pieces = dialog.showOpen(settings).split(NUL);
    EXPECT_TRUE(visit.acted());
    // There is one piece per file plus the leading folder.
    ASSERT_EQ(pieces.size(), names.size() + 1);
    EXPECT_EQ(pieces[0], TestEnvironment::windowsPath(folder));
    // Both lists are sorted because the answer's order of names is not asserted.
    QStringList chosen = pieces.mid(1);
    chosen.sort();
    names.sort();
    EXPECT_EQ(chosen, names);
}

TEST(QtOpenFileDialog, ANameThatIsNotUtf8IsNeverHandedOnAsAnotherName)
{
    TestEnvironment env;
    env.writeRawFile(rawHostName() + ".xlsx");
    env.writeFile(QStringLiteral("plain.xlsx"));
    env.writeFile(QStringLiteral("real \uFFFD.xlsx")); // a name that truly holds U+FFFD
    // The toolkit's dialog does not offer it: its listing leaves such names out.
    EXPECT_EQ(QDir(env.root()).entryList(QDir::Files),
              (QStringList{QStringLiteral("plain.xlsx"), QStringLiteral("real \uFFFD.xlsx")}));
    // Should one reach us as the toolkit decodes it (U+FFFD), it shows "?" and names nothing.
    const QString root = TestEnvironment::windowsPath(env.root());
    // Both inputs hold U+FFFD. They differ only in that a file with that exact name exists for the
    // second one, which keeps its character, while the first comes back in rawHostNameText's form.
    EXPECT_EQ(QtOpenFileDialog::fileNameText({env.root() + QStringLiteral("/Bericht \uFFFD.xlsx")}),
              root + u'\\' + rawHostNameText() + QStringLiteral(".xlsx"));
    EXPECT_EQ(QtOpenFileDialog::fileNameText({env.root() + QStringLiteral("/real \uFFFD.xlsx")}),
              root + QStringLiteral("\\real \uFFFD.xlsx"));
    // Nor is a name holding a "\" handed on as a file in another folder.
    env.writeFile(QStringLiteral("a/b.xlsx"));
    // "a/b.xlsx" and "a\b.xlsx" both exist. Handing "\" on unchanged would name b.xlsx inside
    // folder a; "?" names neither file.
    env.writeFile(QStringLiteral("a\\b.xlsx"));
    EXPECT_EQ(QtOpenFileDialog::fileNameText({env.root() + QStringLiteral("/a\\b.xlsx")}),
              root + QStringLiteral("\\a?b.xlsx"));
}

} // namespace
