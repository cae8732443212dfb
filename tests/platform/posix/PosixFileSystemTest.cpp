// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FileTree.h"
#include "support/QtPrinting.h"

#include "common/PathHelpers.h"
#include "platform/HostPath.h"
#include "platform/RunTimeError.h"
#include "platform/posix/PosixFileSystem.h"
#include "support/FakeUi.h"
#include "support/ScriptNames.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The error number that a call raises, 0 when it raises none.
int errorOf(const std::function<void()>& call)
{
    try {
        call();
        return 0;
    } catch (const RunTimeError& e) {
        return e.number();
    }
}

// Members are built in declaration order, so env exists before tree is built from it and fs is
// built last; they are destroyed in the reverse order.
class PosixFileSystemTest : public ::testing::Test
{
  protected:
    TestEnvironment env;
    FileTree tree{env};
    PosixFileSystem fs;
};

// Expected values are sums of Windows attribute bits: 1 read-only, 2 hidden, 4 system, 16
// directory, 32 archive, 1024 for a link. A leading dot adds 2, and a file without write
// permission adds 1. A stored DOS value replaces the derived one, and a link adds 1024 to its
// target's value. For example, syslink is 1024 + 22 (sysdir's stored 0x16) = 1046, dirlink is 1024
// + 16 = 1040, and locked.xlsx (mode 0444) is 32 + 1 = 33.
TEST_F(PosixFileSystemTest, AttributeValuesFollowWineAndSamba)
{
    tree.dir(QStringLiteral("plain"));
    tree.dir(QStringLiteral(".dotdir"));
    tree.dir(QStringLiteral("sysdir"));
    tree.setDosAttrib(QStringLiteral("sysdir"), "0x16");
    tree.symlink(QStringLiteral("syslink"), tree.host(QStringLiteral("sysdir")));
    tree.symlink(QStringLiteral("dirlink"), tree.host(QStringLiteral("plain")));
    tree.file(QStringLiteral("book.xlsx"));
    tree.file(QStringLiteral("locked.xlsx"));
    tree.chmod(QStringLiteral("locked.xlsx"), 0444);
    tree.file(QStringLiteral(".hidden.xlsx"));
    tree.file(QStringLiteral("h34.xlsx"));
    tree.setDosAttrib(QStringLiteral("h34.xlsx"), "0x22");
    tree.file(QStringLiteral("h35.xlsx"));
    tree.setDosAttrib(QStringLiteral("h35.xlsx"), "0x23");
    tree.file(QStringLiteral("samba.xlsx"));
    // The explicit length 5 keeps the trailing NUL; the value must still read as 0x20, which is
    // 32.
    tree.setDosAttrib(QStringLiteral("samba.xlsx"), QByteArray("0x20\0", 5)); // Samba stores a trailing NUL
    tree.file(QStringLiteral("binary.xlsx"));
    tree.setDosAttrib(QStringLiteral("binary.xlsx"),
                      QByteArray("\x03\x00\x00\x00", 4)); // not the text form: ignored
    tree.symlink(QStringLiteral("filelink.xlsx"), tree.host(QStringLiteral("book.xlsx")));
    tree.symlink(QStringLiteral("dangling.xlsx"), tree.host(QStringLiteral("gone.xlsx")));
    tree.file(QStringLiteral("dosdot/.both.xlsx"));
    tree.setDosAttrib(QStringLiteral("dosdot/.both.xlsx"), "0x20"); // the stored value wins over the dot

    const struct
    {
        const char* path;
        int expected;
    } rows[] = {
        {"plain", 16},
        {"plain\\", 16},
        {".dotdir", 18},
        {"sysdir", 22},
        {"syslink", 1046},
        {"syslink\\", 1046},
        {"dirlink", 1040},
        {"book.xlsx", 32},
        {"locked.xlsx", 33},
        {".hidden.xlsx", 34},
        {"h34.xlsx", 34},
        {"h35.xlsx", 35},
        {"samba.xlsx", 32},
        {"binary.xlsx", 32},
        {"filelink.xlsx", 1056},
        {"dangling.xlsx", 1056},
        {"dosdot\\.both.xlsx", 32},
    };
    for (const auto& row : rows) {
        // tree.win(QString()) gives the Windows form of the tree's root. Each row is appended
        // after a backslash, so rows that end in a backslash check that a folder named that way
        // still answers.
        const QString path = tree.win(QString()) + u'\\' + QString::fromLatin1(row.path);
        // The value stays -1 if attributes raises, so the value check fails separately from the
        // error check.
        int value = -1;
        EXPECT_EQ(errorOf([&] { value = fs.attributes(path); }), 0) << row.path;
        EXPECT_EQ(value, row.expected) << row.path;
    }
    // Letters of the drive do not matter.
    QString lower = tree.win(QStringLiteral("book.xlsx"));
    // Index 0 is the drive letter of the Windows form; making it lower case must not change the
    // answer.
    lower[0] = u'c';
    EXPECT_EQ(fs.attributes(lower), 32);
    // The drive root itself is a directory with no other bit set: 16.
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\")), 16);
}

TEST_F(PosixFileSystemTest, ExaminingMissingPathsRaisesTheRuntimeNumbers)
{
    tree.file(QStringLiteral("book.xlsx"));
    // FileNotFound when only the last part is missing (missing.xlsx, and book.xlsx followed by a
    // backslash). PathNotFound when a folder on the way is missing or is a file, and for another
    // drive or a UNC share, neither of which names a host path here. Empty text gives
    // FileNotFound.
    const struct
    {
        QString path;
        int expected;
    } rows[] = {
        {tree.win(QStringLiteral("missing.xlsx")), ErrorNumber::FileNotFound},
        {tree.win(QStringLiteral("nofolder\\missing.xlsx")), ErrorNumber::PathNotFound},
        {tree.win(QStringLiteral("book.xlsx\\inside.xlsx")), ErrorNumber::PathNotFound},
        {tree.win(QStringLiteral("book.xlsx")) + u'\\', ErrorNumber::FileNotFound},
        {QStringLiteral("D:\\Data\\book.xlsx"), ErrorNumber::PathNotFound},
        {QStringLiteral("\\\\server\\share\\book.xlsx"), ErrorNumber::PathNotFound},
        {QString(), ErrorNumber::FileNotFound},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(errorOf([&] { fs.attributes(row.path); }), row.expected) << qPrintable(row.path);
        // lastModified only has to raise something; canOpen answers false instead of raising.
        EXPECT_NE(errorOf([&] { fs.lastModified(row.path); }), 0) << qPrintable(row.path);
        EXPECT_FALSE(fs.canOpen(row.path)) << qPrintable(row.path);
    }
}
TEST_F(PosixFileSystemTest, NamesInEveryScriptPassExactly)
{
    QStringList files, folders;
    // Each sample name is used twice: once as a file with .xlsx added, and once as a folder that
    // holds inner.xlsx.
    for (const ScriptName& name : scriptNames()) {
        files.append(name.text + QStringLiteral(".xlsx"));
        folders.append(name.text);
        tree.file(files.last());
        tree.file(name.text + QStringLiteral("/inner.xlsx"));
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(scriptNames()[size_t(i)].label);
        const QString file = tree.win(files[i]);
        EXPECT_EQ(fs.attributes(file), 32);
        EXPECT_TRUE(fs.canOpen(file));
        EXPECT_TRUE(fs.lastModified(file).isValid());
        // A listing pattern without wildcards names the file itself and returns exactly that one
        // name.
        EXPECT_EQ(fs.listDirectory(file, 6), QStringList{files[i]});
        EXPECT_EQ(fs.attributes(tree.win(folders[i])), 16);
        // getFolder must report the same 16 that attributes gives for the folder.
        EXPECT_EQ(fs.getFolder(tree.win(folders[i])).attributes, 16);
        EXPECT_EQ(fs.listDirectory(tree.win(folders[i]) + QStringLiteral("\\*.xlsx"), 6),
                  QStringList{QStringLiteral("inner.xlsx")});
    }
    QStringList listed = fs.listDirectory(tree.win(QStringLiteral("*.xlsx")), 6);
    QStringList sub = fs.subFolderNames(tree.win(QString()));
    // Both sides are sorted because this part checks the set of names, not the order of the
    // listing.
    listed.sort();
    sub.sort();
    files.sort();
    folders.sort();
    EXPECT_EQ(listed, files);
    EXPECT_EQ(sub, folders);

    // Deleting by such a name removes that file and no other.
    fs.deleteFile(tree.win(files.first()));
    EXPECT_FALSE(QFile::exists(tree.host(files.first())));
    EXPECT_EQ(fs.listDirectory(tree.win(QStringLiteral("*.xlsx")), 6).size(), files.size() - 1);
}

TEST_F(PosixFileSystemTest, AHostNameThatIsNotUtf8ShowsQuestionMarksAndNamesNothing)
{
    env.writeRawFile(rawHostName() + ".xlsx");
    env.mkdirRaw(rawHostName());
    env.writeRawFile(rawHostName() + "/inner.xlsx");
    const QString file = rawHostNameText() + QStringLiteral(".xlsx");

    // Mask 22 is 16 + 4 + 2, so the folder is listed next to the file; both appear under the shown
    // text.
    EXPECT_EQ(fs.listDirectory(tree.win(QStringLiteral("*.*")), 22), (QStringList{rawHostNameText(), file}));
    EXPECT_EQ(fs.subFolderNames(tree.win(QString())), QStringList{rawHostNameText()});
    // From here on the shown text is used as a path, and it must reach neither the file nor the
    // folder: look-ups raise, canOpen is false, the listing inside is empty and the delete fails.
    EXPECT_EQ(errorOf([&] { fs.attributes(tree.win(file)); }), ErrorNumber::FileNotFound);
    EXPECT_FALSE(fs.canOpen(tree.win(file)));
    EXPECT_EQ(errorOf([&] { fs.getFolder(tree.win(rawHostNameText())); }), ErrorNumber::PathNotFound);
    EXPECT_TRUE(fs.listDirectory(tree.win(rawHostNameText()) + QStringLiteral("\\*.*"), 6).isEmpty());
    EXPECT_NE(errorOf([&] { fs.deleteFile(tree.win(file)); }), 0);
    // A file literally named with the U+FFFD that Qt would show is another file.
    EXPECT_EQ(errorOf([&] { fs.attributes(tree.win(QStringLiteral("Bericht \uFFFD.xlsx"))); }),
              ErrorNumber::FileNotFound);
}

// "\" separates in Windows path text: a host name holding one shows it as "?" and names
// nothing, never the file "b.xlsx" of the folder "a"; nor does a file literally named "a?b.xlsx"
// answer for it, since which of the two the text stood for cannot be told.
TEST_F(PosixFileSystemTest, AHostNameWithABackslashShowsAQuestionMarkAndNamesNothing)
{
    tree.file(QStringLiteral("a/b.xlsx"));
    env.writeRawFile("a\\b.xlsx");
    // The text the listing shows for the host name that holds a backslash.
    const QString shown = tree.win(QStringLiteral("a?b.xlsx"));

    // Only one name appears: mask 6 leaves out the folder a, and b.xlsx sits one level down.
    EXPECT_EQ(fs.listDirectory(tree.win(QStringLiteral("*.xlsx")), 6),
              QStringList{QStringLiteral("a?b.xlsx")});
    EXPECT_FALSE(fs.canOpen(shown));
    EXPECT_EQ(errorOf([&] { fs.attributes(shown); }), ErrorNumber::FileNotFound);
    // The same text with a real separator names b.xlsx inside a, which does exist.
    EXPECT_TRUE(fs.canOpen(tree.win(QStringLiteral("a\\b.xlsx")))); // the file in the folder "a"

    // With a file really called a?b.xlsx next to it, both host names list as the same text, and
    // that text still opens neither of them.
    tree.file(QStringLiteral("a?b.xlsx"));
    EXPECT_EQ(fs.listDirectory(tree.win(QStringLiteral("*.xlsx")), 6),
              (QStringList{QStringLiteral("a?b.xlsx"), QStringLiteral("a?b.xlsx")}));
    EXPECT_FALSE(fs.canOpen(shown));
    // Asked a second time, the answer must still be false.
    EXPECT_FALSE(fs.canOpen(shown));
}

TEST_F(PosixFileSystemTest, ListingMatchesWildcardsAsWindowsDoes)
{
    for (const char* name :
         {"b.xls", "REPORT.XLS", "a.xlsx", "Notes", "c.XLSM", "zz.xls.bak", "~$b.xls", ".h.xls"})
        tree.file(QString::fromLatin1(name));
    tree.file(QStringLiteral("sys.xls"));
    tree.setDosAttrib(QStringLiteral("sys.xls"), "0x24");
    tree.dir(QStringLiteral("folder.xls"));
    const QString folder = tree.win(QString()) + u'\\';
    const QStringList kAllPlain{QStringLiteral("a.xlsx"),     QStringLiteral("b.xls"),
                                QStringLiteral("c.XLSM"),     QStringLiteral("Notes"),
                                QStringLiteral("REPORT.XLS"), QStringLiteral("zz.xls.bak"),
                                QStringLiteral("~$b.xls")};

    // Mask 0 lists plain files only. 2 adds hidden ones (.h.xls), 4 adds system ones (sys.xls,
    // stored 0x24 = 36 = 32 + 4), and 16 adds folders (folder.xls). "*.xls" also returns a.xlsx
    // and c.XLSM by the short-name rule tested below, and "?" stands for exactly one character.
    // Results come back sorted without regard to case, so .h.xls comes first and ~$b.xls comes
    // after the letters.
    const struct
    {
        const char* pattern;
        int mask;
        QStringList expected;
    } rows[] = {
        {"*.xls",
         6,
         {QStringLiteral(".h.xls"), QStringLiteral("a.xlsx"), QStringLiteral("b.xls"),
          QStringLiteral("c.XLSM"), QStringLiteral("REPORT.XLS"), QStringLiteral("sys.xls"),
          QStringLiteral("~$b.xls")}},
        {"*.xls",
         0,
         {QStringLiteral("a.xlsx"), QStringLiteral("b.xls"), QStringLiteral("c.XLSM"),
          QStringLiteral("REPORT.XLS"), QStringLiteral("~$b.xls")}},
        {"*.xls",
         2,
         {QStringLiteral(".h.xls"), QStringLiteral("a.xlsx"), QStringLiteral("b.xls"),
          QStringLiteral("c.XLSM"), QStringLiteral("REPORT.XLS"), QStringLiteral("~$b.xls")}},
        {"*.xls",
         16,
         {QStringLiteral("a.xlsx"), QStringLiteral("b.xls"), QStringLiteral("c.XLSM"),
          QStringLiteral("folder.xls"), QStringLiteral("REPORT.XLS"), QStringLiteral("~$b.xls")}},
        {"*.xl*",
         0,
         {QStringLiteral("a.xlsx"), QStringLiteral("b.xls"), QStringLiteral("c.XLSM"),
          QStringLiteral("REPORT.XLS"), QStringLiteral("zz.xls.bak"), QStringLiteral("~$b.xls")}},
        {"*.*", 0, kAllPlain},
        {"?.xls", 0, {QStringLiteral("a.xlsx"), QStringLiteral("b.xls"), QStringLiteral("c.XLSM")}},
        {"?.xlsx", 0, {QStringLiteral("a.xlsx")}},
        {"*..xls", 0, {}},
        {"notes", 0, {}}, // a name without wildcards is looked up as given
        {"Notes", 0, {QStringLiteral("Notes")}},
        {".h.xls", 0, {}},
        {".h.xls", 2, {QStringLiteral(".h.xls")}},
        {"", 0, kAllPlain},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fs.listDirectory(folder + QString::fromLatin1(row.pattern), row.mask), row.expected)
            << row.pattern << " mask " << row.mask;

    // A folder that does not exist, or a drive with no host path, lists as empty instead of
    // raising.
    EXPECT_EQ(fs.listDirectory(tree.win(QStringLiteral("nowhere\\*.*")), 6), QStringList());
    EXPECT_EQ(fs.listDirectory(QStringLiteral("D:\\*.*"), 6), QStringList());
    // A folder named without wildcards is listed as itself only when the mask includes 16.
    EXPECT_EQ(fs.listDirectory(tree.win(QStringLiteral("folder.xls")), 16),
              QStringList{QStringLiteral("folder.xls")});
    EXPECT_EQ(fs.listDirectory(tree.win(QStringLiteral("folder.xls")), 0), QStringList());
}

// Every long name on a Windows system drive also has a short 8.3 name, whose extension is the
// first three letters of the long one; the enumeration matches both. Users of the folder scan
// rely on its default "*.xls" finding .xlsx, .xlsm and .xlsb workbooks.
TEST_F(PosixFileSystemTest, ListingMatchesTheShortNamesOfLongerExtensions)
{
    for (const char* name : {"Book.xls", "Book.xlsx", "Macro.XLSM", "Binary.xlsb", "Binary.xlsb.bak",
                             "Short.xl", "Notes", "Data.csv"})
        tree.file(QString::fromLatin1(name));
    const QString folder = tree.win(QString()) + u'\\';
    const QStringList all{QStringLiteral("Binary.xlsb"), QStringLiteral("Binary.xlsb.bak"),
                          QStringLiteral("Book.xls"),    QStringLiteral("Book.xlsx"),
                          QStringLiteral("Data.csv"),    QStringLiteral("Macro.XLSM"),
                          QStringLiteral("Notes"),       QStringLiteral("Short.xl")};
    // Names whose extension begins with xls in any case. Binary.xlsb.bak is left out because its
    // last extension is bak.
    const QStringList excelThree{QStringLiteral("Binary.xlsb"), QStringLiteral("Book.xls"),
                                 QStringLiteral("Book.xlsx"), QStringLiteral("Macro.XLSM")};

    // "*.x?s" also reaches the long extensions through their three-letter form. "Notes.*" finds a
    // name that has no dot, and "*" and "*.*" both list everything, sorted without regard to case.
    const struct
    {
        const char* pattern;
        QStringList expected;
    } rows[] = {
        {"*.xls", excelThree},
        {"*.XLS", excelThree},
        {"*.x?s", excelThree},
        {"B*.xls", {QStringLiteral("Binary.xlsb"), QStringLiteral("Book.xls"), QStringLiteral("Book.xlsx")}},
        {"*.xlsx", {QStringLiteral("Book.xlsx")}}, // a four-letter extension has no short form
        {"*.xl", {QStringLiteral("Short.xl")}},    // nor does a two-letter one match longer ones
        {"*.bak", {QStringLiteral("Binary.xlsb.bak")}},
        {"*.csv", {QStringLiteral("Data.csv")}},
        {"Notes.*", {QStringLiteral("Notes")}},
        {"*.*", all},
        {"*", all},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fs.listDirectory(folder + QString::fromLatin1(row.pattern), 0), row.expected)
            << row.pattern;
}

TEST(HostPathTest, SlashesAndPathsRootedWithoutADriveAreOnDriveC)
{
    // A leading slash or backslash, or C: or c: followed by a root, means the host root.
    // Backslashes become slashes, and a trailing separator is kept. Two leading separators in any
    // mix, another drive, a drive without a root, and relative text all give nullopt.
    const struct
    {
        const char* text;
        const char* host; // nullptr: names nothing here
    } rows[] = {
        {"/tmp/out", "/tmp/out"},
        {"\\tmp\\out", "/tmp/out"},
        {"/tmp/out/", "/tmp/out/"},
        {"/tmp/out\\Book.pdf", "/tmp/out/Book.pdf"},
        {"C:/tmp/out", "/tmp/out"},
        {"c:\\tmp/out", "/tmp/out"},
        {"/", "/"},
        {"\\", "/"},
        {"//srv/share/a.xlsx", nullptr},
        {"\\\\srv\\share\\a.xlsx", nullptr},
        {"/\\srv/share", nullptr},
        {"D:/Out", nullptr},
        {"C:tmp/out", nullptr},
        {"tmp/out", nullptr},
    };
    for (const auto& row : rows) {
        // toHost returns std::optional<QString>; rows with a nullptr host expect it to be empty.
        const std::optional<QString> host = HostPath::toHost(QString::fromLatin1(row.text));
        if (row.host)
            EXPECT_EQ(host, std::optional<QString>(QString::fromLatin1(row.host))) << row.text;
        else
            EXPECT_FALSE(host.has_value()) << row.text;
    }
}

// A host path typed by the user names the same file as its Windows form, in every operation.
TEST_F(PosixFileSystemTest, HostPathTextNamesTheSameFiles)
{
    tree.file(QStringLiteral("out/Book.xlsx"));
    const QString host = tree.host(QStringLiteral("out"));
    QString backslashed = host;
    backslashed.replace(u'/', u'\\');
    // The same folder in three spellings: the host path, the host path with backslashes, and the
    // host path with C: in front. Each must behave like the others in every call below.
    for (const QString& folder : {host, backslashed, QStringLiteral("C:") + host}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(fs.attributes(folder), FileAttribute::Directory);
        // The archive bit for a plain file, the same 32 as in the attribute test.
        EXPECT_EQ(fs.attributes(folder + QStringLiteral("/Book.xlsx")), FileAttribute::Archive);
        EXPECT_TRUE(fs.canOpen(folder + QStringLiteral("\\Book.xlsx")));
        EXPECT_EQ(fs.listDirectory(folder + QStringLiteral("/*.xls"), 6),
                  QStringList{QStringLiteral("Book.xlsx")});
        EXPECT_FALSE(fs.getFolder(folder).isRootFolder);
    }
    // Only the host root is a root folder; the folders checked above are not.
    EXPECT_TRUE(fs.getFolder(QStringLiteral("/")).isRootFolder);
    // Deleting also accepts a host path.
    fs.deleteFile(host + QStringLiteral("/Book.xlsx"));
    EXPECT_FALSE(QFile::exists(host + QStringLiteral("/Book.xlsx")));
}

TEST(WildcardTest, MatchesStarAndQuestionMarkWithoutCase)
{
    // Matching ignores case, so REPORT.XLS matches *.xls, and report.xlsx matches it too through
    // its three-letter extension. "book.*" accepts book with no extension but not booking. Latin-1
    // É and é also count as the same letter. Marks that differ by 0x20 but are not letters ([ and
    // {, @ and `) must stay distinct. A literal * in a name is matched by *, and an empty name
    // matches *.
    const struct
    {
        const char* name;
        const char* pattern;
        bool expected;
    } rows[] = {
        {"REPORT.XLS", "*.xls", true},
        {"report.xlsx", "*.xls", true},
        {"README", "*.*", true},
        {"report.xlsx", "*.xlsm", false},
        {"report.xls", "*.xlsx", false},
        {".xlsx", "*.xls", false},
        {"a.b.c", "*.*", true},
        {"book", "book.*", true},
        {"book.xls", "book.*", true},
        {"booking", "book.*", false},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"x.xls", "*x*s", true},
        {"xs", "*x*s", true},
        {"abc", "a*b*c*d", false},
        {"\xC9T\xC9.xls", "\xE9t\xE9*", true},
        {"a[1].xls", "a{1}.xls", false}, // ASCII marks 0x20 apart are not letters in two cases
        {"@.xls", "`.xls", false},
        {"a*b", "a*b", true},
        {"", "*", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(
            PosixFileSystem::matchesWildcard(QString::fromLatin1(row.name), QString::fromLatin1(row.pattern)),
            row.expected)
            << row.name << " ~ " << row.pattern;
}

TEST_F(PosixFileSystemTest, CanOpenIsTrueForThingsThatResolveToFiles)
{
    tree.file(QStringLiteral("book.xlsx"));
    tree.file(QStringLiteral("secret.xlsx"));
    tree.chmod(QStringLiteral("secret.xlsx"), 0); // no access rights are asked for
    tree.dir(QStringLiteral("folder"));
    tree.symlink(QStringLiteral("link.xlsx"), tree.host(QStringLiteral("book.xlsx")));
    tree.symlink(QStringLiteral("dangling.xlsx"), tree.host(QStringLiteral("gone.xlsx")));

    // secret.xlsx with mode 0 still counts, because no access rights are asked for. A folder, a
    // dangling link and a missing name do not count.
    const struct
    {
        const char* name;
        bool expected;
    } rows[] = {{"book.xlsx", true}, {"secret.xlsx", true},    {"folder", false},
                {"link.xlsx", true}, {"dangling.xlsx", false}, {"gone.xlsx", false}};
    for (const auto& row : rows) {
        const QString path = tree.win(QString::fromLatin1(row.name));
        EXPECT_EQ(fs.canOpen(path), row.expected) << row.name;
        // The same question asked through runUnprivileged, with the answer passed back as "1" or
        // "0" text, must give the same result.
        const QString unprivileged =
            runUnprivileged([&] { return fs.canOpen(path) ? QStringLiteral("1") : QStringLiteral("0"); });
        EXPECT_EQ(unprivileged, row.expected ? QStringLiteral("1") : QStringLiteral("0")) << row.name;
    }
}

TEST_F(PosixFileSystemTest, FoldersKnowTheirRootAndAttributes)
{
    tree.dir(QStringLiteral("sys"));
    tree.setDosAttrib(QStringLiteral("sys"), "0x16");
    tree.file(QStringLiteral("book.xlsx"));

    // Three spellings of drive C's root, with one, two or no backslashes, all count as a root and
    // carry the directory bit.
    for (const char* root : {"C:\\", "C:\\\\", "c:"}) {
        const FolderInfo info = fs.getFolder(QString::fromLatin1(root));
        EXPECT_TRUE(info.isRootFolder) << root;
        EXPECT_EQ(info.attributes & FileAttribute::Directory, FileAttribute::Directory) << root;
    }
    // A trailing backslash still finds the folder; its stored 0x16 gives 22 = 16 + 4 + 2.
    const FolderInfo sys = fs.getFolder(tree.win(QStringLiteral("sys")) + u'\\');
    EXPECT_FALSE(sys.isRootFolder);
    EXPECT_EQ(sys.attributes, 22);
    // A missing folder, a file and a drive with no host path all raise PathNotFound.
    EXPECT_EQ(errorOf([&] { fs.getFolder(tree.win(QStringLiteral("gone"))); }), ErrorNumber::PathNotFound);
    EXPECT_EQ(errorOf([&] { fs.getFolder(tree.win(QStringLiteral("book.xlsx"))); }),
              ErrorNumber::PathNotFound);
    EXPECT_EQ(errorOf([&] { fs.getFolder(QStringLiteral("E:\\")); }), ErrorNumber::PathNotFound);
}

TEST_F(PosixFileSystemTest, SubFolderNamesAreSortedAndIncludeLinkedFolders)
{
    for (const char* name : {"beta", "Alpha", "alpha2", ".git", "~tmp"})
        tree.dir(QString::fromLatin1(name));
    tree.file(QStringLiteral("file.xlsx"));
    tree.symlink(QStringLiteral("zlink"), tree.host(QStringLiteral("beta")));
    tree.symlink(QStringLiteral("filelink"), tree.host(QStringLiteral("file.xlsx")));
    tree.dir(QStringLiteral("\u65E5\u5831"));

    // Names come back sorted without regard to case, so .git is first and ~tmp and the CJK name
    // are last. A link to a folder counts, while a link to a file and the file itself do not; a
    // dot-folder is not skipped.
    EXPECT_EQ(fs.subFolderNames(tree.win(QString()) + u'\\'),
              (QStringList{QStringLiteral(".git"), QStringLiteral("Alpha"), QStringLiteral("alpha2"),
                           QStringLiteral("beta"), QStringLiteral("zlink"), QStringLiteral("~tmp"),
                           QStringLiteral("\u65E5\u5831")}));
    // A missing folder, or a file given as the folder, raises PathNotFound.
    EXPECT_EQ(errorOf([&] { fs.subFolderNames(tree.win(QStringLiteral("gone"))); }),
              ErrorNumber::PathNotFound);
    EXPECT_EQ(errorOf([&] { fs.subFolderNames(tree.win(QStringLiteral("file.xlsx"))); }),
              ErrorNumber::PathNotFound);
}

TEST_F(PosixFileSystemTest, AFolderReachedThroughLinksHasOneIdentity)
{
    // up points to .., so it leads back to a. abs reaches a by its absolute host path, top points
    // to the host root, and gone points at nothing.
    tree.dir(QStringLiteral("a/b"));
    tree.dir(QStringLiteral("c"));
    tree.file(QStringLiteral("a/book.xls"));
    tree.symlink(QStringLiteral("a/b/up"), QStringLiteral(".."));
    tree.symlink(QStringLiteral("a/abs"), tree.host(QStringLiteral("a")));
    tree.symlink(QStringLiteral("a/top"), QStringLiteral("/"));
    tree.symlink(QStringLiteral("a/gone"), tree.host(QStringLiteral("nothing")));
    const auto id = [&](const char* relative) {
        return fs.folderIdentity(tree.win(QString::fromUtf8(relative)));
    };
    ASSERT_TRUE(id("a").has_value());
    // The identity is the same however the folder is reached: through a relative link, with a
    // trailing backslash, or through an absolute link.
    EXPECT_EQ(id("a\\b\\up"), id("a"));
    EXPECT_EQ(fs.folderIdentity(tree.win(QStringLiteral("a\\b\\up")) + u'\\'), id("a"));
    EXPECT_EQ(id("a\\abs"), id("a"));
    // A link to / must give the same identity as drive C's root.
    EXPECT_EQ(id("a\\top"), fs.folderIdentity(QStringLiteral("C:\\")));
    // Different folders, including a child and its parent, have different identities.
    EXPECT_NE(id("a\\b"), id("a"));
    EXPECT_NE(id("c"), id("a"));
    // A file, a dangling link and a missing name have no identity; neither has a drive without a
    // host path.
    for (const char* none : {"a\\book.xls", "a\\gone", "nothing"}) {
        SCOPED_TRACE(none);
        EXPECT_FALSE(id(none).has_value());
    }
    EXPECT_FALSE(fs.folderIdentity(QStringLiteral("D:\\")).has_value());
}

// Whether the command line may save into a folder: links followed, the user's own rights.
TEST_F(PosixFileSystemTest, FilesCanBeCreatedOnlyInFoldersTheUserMayWrite)
{
    tree.file(QStringLiteral("open/book.xls"));
    tree.dir(QStringLiteral("shut"));
    // Mode 0555 leaves shut readable and enterable but not writable.
    tree.chmod(QStringLiteral("shut"), 0555);
    tree.symlink(QStringLiteral("linked"), tree.host(QStringLiteral("open")));
    tree.symlink(QStringLiteral("gone"), tree.host(QStringLiteral("nothing")));
    // Every check runs inside runUnprivileged, and the result comes back as one line of the
    // accepted names joined by spaces.
    const QString result = runUnprivileged([&] {
        QStringList can;
        for (const char* relative : {"open", "linked", "shut", "open\\book.xls", "gone", "nothing"}) {
            if (fs.canCreateFilesIn(tree.win(QString::fromUtf8(relative))))
                can.append(QString::fromUtf8(relative));
        }
        if (fs.canCreateFilesIn(QStringLiteral("D:\\")) || fs.canCreateFilesIn(QString()))
            can.append(QStringLiteral("no host path"));
        return can.join(u' ');
    });
    // Write permission is given back to shut before the check, leaving the tree as writable as it
    // was made.
    tree.chmod(QStringLiteral("shut"), 0755);
    EXPECT_EQ(result, QStringLiteral("open linked"));
}

TEST_F(PosixFileSystemTest, RefusedListingsRaisePermissionDenied)
{
    tree.file(QStringLiteral("closed/inner/book.xls"));
    // Mode 0 on closed blocks both listing it and walking through it into inner.
    tree.chmod(QStringLiteral("closed"), 0);
    const QString closed = tree.win(QStringLiteral("closed"));

    const QString result = runUnprivileged([&] {
        const int sub = errorOf([&] { fs.subFolderNames(closed + u'\\'); });
        const int list = errorOf([&] { fs.listDirectory(closed + QStringLiteral("\\*.*"), 6); });
        const int folder = errorOf([&] { fs.getFolder(closed + QStringLiteral("\\inner\\")); });
        // The three error numbers are joined into one string, which is compared only after the
        // folder's rights have been restored.
        return QStringLiteral("%1 %2 %3").arg(sub).arg(list).arg(folder);
    });
    tree.chmod(QStringLiteral("closed"), 0755);
    // Each of the three calls must raise 70, the number this test's name calls permission denied.
    EXPECT_EQ(result, QStringLiteral("70 70 70"));
}

TEST_F(PosixFileSystemTest, DeletingFollowsTheRuntimeAndTheForcedDelete)
{
    tree.file(QStringLiteral("book.xlsx"));
    tree.file(QStringLiteral("locked.xlsx"));
    tree.chmod(QStringLiteral("locked.xlsx"), 0444);
    tree.dir(QStringLiteral("folder"));

    EXPECT_EQ(errorOf([&] { fs.deleteFile(tree.win(QStringLiteral("book.xlsx"))); }), 0);
    EXPECT_FALSE(QFile::exists(tree.host(QStringLiteral("book.xlsx"))));
    // The plain delete refuses a file without write permission with PathFileAccessError and leaves
    // it in place; forceDeleteFile then removes it.
    EXPECT_EQ(errorOf([&] { fs.deleteFile(tree.win(QStringLiteral("locked.xlsx"))); }),
              ErrorNumber::PathFileAccessError);
    EXPECT_TRUE(QFile::exists(tree.host(QStringLiteral("locked.xlsx"))));
    EXPECT_EQ(errorOf([&] { fs.forceDeleteFile(tree.win(QStringLiteral("locked.xlsx"))); }), 0);
    EXPECT_FALSE(QFile::exists(tree.host(QStringLiteral("locked.xlsx"))));
    // book.xlsx, which is already gone, and a folder both give FileNotFound from either delete,
    // and the folder is left standing.
    for (const char* name : {"book.xlsx", "folder"}) {
        EXPECT_EQ(errorOf([&] { fs.deleteFile(tree.win(QString::fromLatin1(name))); }),
                  ErrorNumber::FileNotFound)
            << name;
        EXPECT_EQ(errorOf([&] { fs.forceDeleteFile(tree.win(QString::fromLatin1(name))); }),
                  ErrorNumber::FileNotFound)
            << name;
    }
    EXPECT_TRUE(QFileInfo(tree.host(QStringLiteral("folder"))).isDir());
}

// Clearing the way for a PDF removes the one file of that name: "?" and "*" in it match
// nothing else, neither in the plain delete nor in the forced one that follows it.
TEST_F(PosixFileSystemTest, RemovingAFileNeverTreatsItsNameAsAPattern)
{
    // Q?.pdf and R?.pdf are real names that hold a literal question mark. R?.pdf is made
    // read-only, so the plain delete fails on it.
    for (const char* name : {"Q?.pdf", "Q1.pdf", "Q2.pdf", "AB.pdf", "R?.pdf", "Rx.pdf"})
        tree.file(QString::fromLatin1(name));
    tree.chmod(QStringLiteral("R?.pdf"), 0444);
    FakeUi ui;

    RemoveFile(fs, ui, tree.win(QStringLiteral("Q?.pdf")));
    // No file is literally named A*.pdf, so this call must leave AB.pdf alone; the same applies to
    // "*" below.
    RemoveFile(fs, ui, tree.win(QStringLiteral("A*.pdf")));
    RemoveFile(fs, ui, tree.win(QStringLiteral("R?.pdf")));
    RemoveFile(fs, ui, tree.win(QStringLiteral("*")));

    EXPECT_FALSE(QFile::exists(tree.host(QStringLiteral("Q?.pdf"))));
    EXPECT_FALSE(QFile::exists(tree.host(QStringLiteral("R?.pdf"))));
    for (const char* name : {"Q1.pdf", "Q2.pdf", "AB.pdf", "Rx.pdf"})
        EXPECT_TRUE(QFile::exists(tree.host(QString::fromLatin1(name)))) << name;
}

TEST_F(PosixFileSystemTest, LastModifiedIsTheFilesTime)
{
    const QString host = tree.file(QStringLiteral("book.xlsx"));
    // A fixed instant given in seconds since the epoch. setFileTime needs the file to be open,
    // hence the ReadWrite open.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
    QFile file(host);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    // QDateTime equality compares instants, so the time zone of the returned value does not
    // matter.
    EXPECT_EQ(fs.lastModified(tree.win(QStringLiteral("book.xlsx"))), when);
}

} // namespace

// A scan examines each listed name right after its listing; those answers must be the ones a
// fresh look-up by path gives, also for names that changed after the listing was made.
TEST_F(PosixFileSystemTest, ExaminingNamesOfAListedFolderAnswersAsByPath)
{
    tree.dir(QStringLiteral("scan"));
    tree.file(QStringLiteral("scan/book.xls"));
    tree.file(QStringLiteral("scan/gone.xls"));
    tree.file(QStringLiteral("scan/becomes folder.xls"));
    tree.file(QStringLiteral("scan/.hidden.xls"));
    tree.file(QStringLiteral("scan/h34.xls"));
    tree.setDosAttrib(QStringLiteral("scan/h34.xls"), "0x22");
    tree.file(QStringLiteral("scan/locked.xls"));
    tree.chmod(QStringLiteral("scan/locked.xls"), 0444);
    tree.symlink(QStringLiteral("scan/link.xls"), tree.host(QStringLiteral("scan/book.xls")));
    tree.symlink(QStringLiteral("scan/dangling.xls"), tree.host(QStringLiteral("scan/nothing.xls")));
    tree.dir(QStringLiteral("scan/sub.xls"));
    tree.file(QStringLiteral("scan/Ünïcødé 名前.xls"));

    const QString folder = tree.win(QStringLiteral("scan")) + u'\\';
    // Mask 6 leaves out the folder sub.xls, which leaves nine names: every other entry made above.
    const QStringList listed = fs.listDirectory(folder + QStringLiteral("*.xls"), 6);
    ASSERT_EQ(listed.size(), 9) << listed.join(u',').toStdString();
    // After the listing, gone.xls disappears, becomes folder.xls turns into a folder and new.xls
    // appears, so any answer fixed at listing time would now be out of date.
    QFile::remove(tree.host(QStringLiteral("scan/gone.xls")));
    QFile::remove(tree.host(QStringLiteral("scan/becomes folder.xls")));
    tree.dir(QStringLiteral("scan/becomes folder.xls"));
    tree.file(QStringLiteral("scan/new.xls"));

    QStringList names = listed;
    // Names that were never listed are added as well: the new file, the folder, a missing name, a
    // name with a trailing backslash, the two dot entries and empty text.
    names << QStringLiteral("new.xls") << QStringLiteral("sub.xls") << QStringLiteral("nothing.xls")
          << QStringLiteral("sub.xls\\") << QStringLiteral(".") << QStringLiteral("..") << QString();
    for (const QString& name : names) {
        const QString path = folder + name;
        for (int pass = 0; pass < 2; ++pass) { // a name examined again answers the same
            // A new PosixFileSystem in each pass has made no listing, so its answers are those of
            // a plain look-up by path.
            PosixFileSystem fresh;
            EXPECT_EQ(fs.canOpen(path), fresh.canOpen(path)) << name.toStdString();
            int attributes = -1, freshAttributes = -1;
            // The error numbers, including 0, must match, and so must the attributes read; both
            // sides stay at -1 when both calls raise.
            const int error = errorOf([&] { attributes = fs.attributes(path); });
            EXPECT_EQ(error, errorOf([&] { freshAttributes = fresh.attributes(path); }))
                << name.toStdString();
            EXPECT_EQ(attributes, freshAttributes) << name.toStdString();
        }
    }
    EXPECT_TRUE(fs.canOpen(folder + QStringLiteral("new.xls")));
    EXPECT_FALSE(fs.canOpen(folder + QStringLiteral("gone.xls")));
    // h34.xls keeps its stored 0x22: Hidden | Archive = 2 + 32 = 34.
    EXPECT_EQ(fs.attributes(folder + QStringLiteral("h34.xls")),
              FileAttribute::Hidden | FileAttribute::Archive);
}
