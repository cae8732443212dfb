// SPDX-License-Identifier: GPL-3.0-or-later

// The run on the fake engine, but with the real PDF printer, the real registry file and real
// files in a private folder: the path the run builds must reach the printer through the
// registry and come out as a PDF holding the right sheet.

#include "ExportHarness.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/registry/RegistryFile.h"
#include "printer/PrinterList.h"
#include "printer/PrinterSpooler.h"
#include "support/RealFiles.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks that an export run, driven through its button handler, turns fake workbooks into real PDF
// files and registry values. HandOver puts the fake engine and controls together with a real
// spooler, registry file and POSIX file system, all inside one TestEnvironment folder. Each test
// sets options and workbooks on it, clicks once, then reads the PDFs and the registry back from
// the host side. The parameterised test covers the export modes, and two single tests cover a
// hidden sheet and a workbook that fails to open. readAll gives an empty array when the file
// cannot be opened.
QByteArray readAll(const QString& hostPath)
{
    QFile f(hostPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HandOver
{
  public:
    // The default printer string is the added entry's name and port joined by " on ", so the
    // engine's default names the one printer the list holds. The run is built last, after every
    // service pointer is set.
    HandOver()
    {
        list.add({u"Kestrane PDF Writer"_s, u"CPW2:"_s});
        engine.printers = &spooler;
        engine.defaultPrinter = u"Kestrane PDF Writer on CPW2:"_s;
        fakes.fileSystem = &fileSystem;
        fakes.registry = &registry;
        fakes.printers = &spooler;
        fakes.engine = &engine;
        run = std::make_unique<ExportRun>(controls.controls(), fakes.services(), reporter);
        outHost = env.mkdir(u"out"_s);
        booksHost = env.mkdir(u"books"_s);
    }

    QString out(const QString& name) const { return outHost + u'/' + name; }
    // The engine sees Windows-style paths, so workbook paths are converted, while out() stays a
    // host path for reading results back.
    QString book(const QString& name) const { return TestEnvironment::windowsPath(booksHost + u'/' + name); }
    void useOutFolder()
    {
        controls.option[Option::ChosenFolder].setValue(true);
        // The trailing backslash marks the text as a folder that file names are appended to.
        controls.text1.setText(TestEnvironment::windowsPath(outHost) + u'\\');
    }
    // Both steps are needed: the engine must know the layout to open it, and the list view is what
    // the run walks.
    void addWorkbook(const QString& windowsPath, const FakeWorkbookLayout& layout)
    {
        engine.addWorkbook(windowsPath, layout);
        controls.listView1.add(windowsPath);
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const ShownMessage& m : fakes.ui.messages)
            texts.append(m.text);
        return texts;
    }

    TestEnvironment env; // first: the registry file and the printer list live in it
    RegistryFile registry;
    PrinterList list;
    // The spooler takes the registry and list by reference, so they must be declared before it.
    PrinterSpooler spooler{registry, list};
    PosixFileSystem fileSystem;
    FakeEngine engine;
    FakeForm1Controls controls;
    FakeServices fakes;
    RecordingReporter reporter;
    std::unique_ptr<ExportRun> run;
    QString outHost, booksHost;
};

// activeSheet 2 is "Second", which the ActiveSheet case relies on, and the block answer picks
// A1:B2 on "First" for the Block case.
FakeWorkbookLayout twoSheets()
{
    FakeWorkbookLayout layout;
    layout.sheets = {sheet(u"First"_s, 2, 2, u"one"_s), sheet(u"Second"_s, 3, 1, u"two"_s)};
    layout.activeSheet = 2;
    layout.blockAnswers = {FakeBlockAnswer::pick(u"First"_s, u"$A$1:$B$2"_s)};
    return layout;
}

// option indexes controls.option, and text, absent and pages are read by the same index as files.
struct ModeCase
{
    const char* label;
    int option;
    QStringList files;       // the PDFs made in the output folder
    QList<QStringList> text; // per file, the texts it must hold
    QList<QStringList> absent;
    QList<int> pages;
};

class HandOverModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(HandOverModes, EveryModeReachesThePrinterThroughTheRegistry)
{
    const ModeCase& c = GetParam();
    HandOver h;
    h.controls.option[c.option].setValue(true);
    h.useOutFolder();
    h.addWorkbook(h.book(u"Book.xlsx"_s), twoSheets());

    h.run->PushButton2_Click();

    // The streamed message is only built when the check fails, so first() is only called when
    // reports are not empty.
    EXPECT_TRUE(h.reporter.reports.isEmpty()) << h.reporter.reports.first().description.toStdString();
    EXPECT_EQ(h.messages(), QStringList{u"Done."_s});
    for (qsizetype i = 0; i < c.files.size(); ++i) {
        SCOPED_TRACE(c.files[i].toStdString());
        const QString pdf = h.out(c.files[i]);
        EXPECT_EQ(Pdf::pageCount(pdf), c.pages[i]);
        const QString text = Pdf::text(pdf);
        for (const QString& t : c.text[i])
            EXPECT_TRUE(text.contains(t)) << text.toStdString();
        for (const QString& t : c.absent[i])
            EXPECT_FALSE(text.contains(t)) << text.toStdString();
    }
    // The key keeps the last path printed, with the bypass flag.
    const QString key = u"Software\\Kestrane PDF Writer"_s;
    // In EachSheet mode Book_2.pdf is printed after Book_1.pdf, so the key must hold Book_2's
    // Windows path.
    EXPECT_EQ(h.registry.queryString(key, u"OutputFile"_s),
              TestEnvironment::windowsPath(h.out(c.files.last())));
    EXPECT_EQ(h.registry.queryString(key, u"BypassSaveAs"_s), u"1"_s);
}

// The name generator turns each label into the test name, such as
// Modes/HandOverModes.AllSheets/....
INSTANTIATE_TEST_SUITE_P(
    Modes, HandOverModes,
    ::testing::Values(
        ModeCase{"EachSheet",
                 2,
                 {u"Book_1.pdf"_s, u"Book_2.pdf"_s},
                 {{u"First"_s, u"one"_s}, {u"Second"_s, u"two"_s}},
                 {{u"Second"_s}, {u"First"_s}},
                 {1, 1}},
        ModeCase{"ActiveSheet", 3, {u"Book.pdf"_s}, {{u"Second"_s, u"two"_s}}, {{u"First"_s}}, {1}},
        ModeCase{"Block", 4, {u"Book.pdf"_s}, {{u"First"_s, u"$A$1:$B$2"_s}}, {{u"Second"_s}}, {1}},
        ModeCase{"AllSheets", 1, {u"Book.pdf"_s}, {{u"First"_s, u"Second"_s}}, {{}}, {2}}),
    [](const auto& info) { return std::string(info.param.label); });

// Output files are numbered by sheet position, so skipping the hidden second sheet writes Book_1
// and Book_3 and leaves Book_2.pdf's bytes as they were.
TEST(ExportHandOverTest, HiddenSheetIsPassedOverAndItsOldFileStays)
{
    HandOver h;
    h.controls.option[Option::EachSheet].setValue(true);
    h.controls.option[Option::BesideWorkbook].setValue(true);
    FakeWorkbookLayout layout;
    layout.sheets = {sheet(u"Shown"_s, 2, 2, u"alpha"_s), sheet(u"Hidden"_s, 4, 4, u"secret"_s, false),
                     sheet(u"Also shown"_s, 2, 2, u"gamma"_s)};
    h.addWorkbook(h.book(u"Book.xlsx"_s), layout);
    // The path is relative to the environment folder, the same books folder BesideWorkbook writes
    // into.
    h.env.writeFile(u"books/Book_2.pdf"_s, "an older export");

    h.run->PushButton2_Click();

    EXPECT_TRUE(h.reporter.reports.isEmpty());
    EXPECT_TRUE(Pdf::text(h.booksHost + u"/Book_1.pdf"_s).contains(u"alpha"_s));
    EXPECT_TRUE(Pdf::text(h.booksHost + u"/Book_3.pdf"_s).contains(u"gamma"_s));
    EXPECT_EQ(readAll(h.booksHost + u"/Book_2.pdf"_s), QByteArray("an older export"));
    EXPECT_EQ(h.messages(), QStringList{u"Done."_s});
}

// The middle workbook fails to open. The run reports that one failure, goes on to Three.xlsx,
// still ends with "Done.", and never overwrites Locked.pdf.
TEST(ExportHandOverTest, LockedWorkbookIsReportedAndItsOldPdfStays)
{
    HandOver h;
    h.useOutFolder();
    FakeWorkbookLayout locked = twoSheets();
    locked.openError = RunTimeError::engineError(u"The file is password-protected."_s);
    h.addWorkbook(h.book(u"One.xlsx"_s), twoSheets());
    h.addWorkbook(h.book(u"Locked.xlsx"_s), locked);
    h.addWorkbook(h.book(u"Three.xlsx"_s), twoSheets());
    h.env.writeFile(u"out/Locked.pdf"_s, "the last good export");

    h.run->PushButton2_Click();

    ASSERT_EQ(h.reporter.reports.size(), 1);
    EXPECT_EQ(h.reporter.reports[0].lineTag, 124);
    EXPECT_EQ(h.reporter.reports[0].location, ExportRun::kLocation);
    // With no mode option set, each workbook that opens gives a two-page PDF, one page per sheet
    // of twoSheets().
    EXPECT_EQ(Pdf::pageCount(h.out(u"One.pdf"_s)), 2);
    EXPECT_EQ(Pdf::pageCount(h.out(u"Three.pdf"_s)), 2);
    EXPECT_EQ(readAll(h.out(u"Locked.pdf"_s)), QByteArray("the last good export"));
    EXPECT_EQ(h.messages(), QStringList{u"Done."_s});
}

} // namespace
