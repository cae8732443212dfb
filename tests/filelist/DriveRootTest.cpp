// SPDX-License-Identifier: GPL-3.0-or-later

// A drive root as the picked or dropped folder, on a small file system described by data (the
// host's own root is far too big to scan in a test).

#include "support/QtPrinting.h"
#include "support/RecordingReporter.h"

#include "filelist/FileDrop.h"
#include "filelist/FolderScan.h"
#include "platform/posix/PosixFileSystem.h"
#include "settings/SettingsStore.h"
#include "support/FakeControls.h"
#include "support/FakeServices.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Paths to attribute values; a folder's entries are the paths directly below it. Doubled
// backslashes and a trailing one name the same path, as they do on Windows.
class DescribedFileSystem : public UnusedFileSystem
{
  public:
    // Each pair is stored under its path exactly as written, so keys must use single backslashes
    // and keep a trailing backslash only on a drive root. A repeated path keeps the later value,
    // because QMap::insert replaces the earlier one.
    DescribedFileSystem(std::initializer_list<std::pair<const char*, int>> entries)
    {
        for (const auto& [path, attributes] : entries)
            m_entries.insert(QString::fromLatin1(path), attributes);
    }

    // An unknown path throws the file-not-found error rather than returning a value, so the caller
    // sees the same failure a missing file would give it.
    int attributes(const QString& path) override
    {
        const QString p = normal(path);
        if (!m_entries.contains(p))
            throw RunTimeError::fileNotFound();
        return m_entries.value(p);
    }
    // Only known entries without the Directory bit can be opened. Folders and unknown paths both
    // give false.
    bool canOpen(const QString& path) override
    {
        const QString p = normal(path);
        return m_entries.contains(p) && !(m_entries.value(p) & FileAttribute::Directory);
    }
    FolderInfo getFolder(const QString& path) override
    {
        const QString p = normal(path);
        if (!(m_entries.value(p) & FileAttribute::Directory))
            throw RunTimeError::pathNotFound();
        return {m_entries.value(p), p == u"C:\\"};
    }
    QStringList subFolderNames(const QString& path) override { return children(normal(path), true); }
    // The input is split at its last backslash, so C:\Reports\*.xlsx gives the folder C:\Reports
    // and the pattern *.xlsx. An empty pattern or one with "*" lists the files that match it, with
    // empty read as "*". Every subfolder is then appended, unfiltered, when the mask has the
    // Directory bit. A pattern without "*" is looked up as an exact name and comes back only if
    // the whole path is known.
    QStringList listDirectory(const QString& folderAndPattern, int mask) override
    {
        const qsizetype split = folderAndPattern.lastIndexOf(u'\\');
        const QString pattern = folderAndPattern.mid(split + 1);
        const QString folder = normal(folderAndPattern.left(split + 1));
        QStringList names;
        if (pattern.isEmpty() || pattern.contains(u'*')) {
            for (const QString& name : children(folder, false)) {
                if (PosixFileSystem::matchesWildcard(name, pattern.isEmpty() ? QStringLiteral("*") : pattern))
                    names.append(name);
            }
            if (mask & FileAttribute::Directory)
                names += children(folder, true);
        } else if (m_entries.contains(normal(folderAndPattern))) {
            names.append(pattern);
        }
        return names;
    }

  private:
    static QString normal(QString path)
    {
        // A loop is needed because one replace pass works on non-overlapping pairs: a run of three
        // backslashes becomes two, and only a second pass brings it down to one.
        while (path.contains(QStringLiteral("\\\\")))
            path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        if (path.endsWith(u'\\') && path.size() > 3)
            path.chop(1);
        return path;
    }
    // Returns direct children only: the key without the prefix must be non-empty and hold no
    // further backslash. The flag chooses folders or files, and the order follows QMap's sorted
    // keys.
    QStringList children(const QString& folder, bool folders) const
    {
        const QString prefix = folder.endsWith(u'\\') ? folder : folder + u'\\';
        QStringList out;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            // rest is computed before the startsWith check; for keys outside the folder it is
            // meaningless, but the condition below rejects them.
            const QString rest = it.key().mid(prefix.size());
            if (it.key().startsWith(prefix) && !rest.isEmpty() && !rest.contains(u'\\') &&
                bool(it.value() & FileAttribute::Directory) == folders)
                out.append(rest);
        }
        return out;
    }

    QMap<QString, int> m_entries;
};

class DriveRootTest : public ::testing::Test
{
  protected:
    // The root itself carries the hidden system value: a root is searched whatever its value.
    DescribedFileSystem fs{{"C:\\", 22},
                           {"C:\\Q0.xlsx", 32},
                           {"C:\\Reports", 16},
                           {"C:\\Reports\\Q1.xlsx", 32},
                           {"C:\\Reports\\Old", 16},
                           {"C:\\Reports\\Old\\Q9.xlsx", 32},
                           {"C:\\System Volume Information", 22},
                           {"C:\\System Volume Information\\index.xlsx", 32}};
    FakeUi ui;
    FakeWindow window;
    FakeListView list;
    RecordingReporter reporter;
    // The root's own file comes first, then those of Reports, then of Reports\Old. The file under
    // System Volume Information, a folder with the same attribute value as the root, is absent.
    const QStringList expected{QStringLiteral("C:\\Q0.xlsx"), QStringLiteral("C:\\Reports\\Q1.xlsx"),
                               QStringLiteral("C:\\Reports\\Old\\Q9.xlsx")};
};

// The dialog returns the root with its trailing backslash. The listed paths must still join with
// one backslash, and LastFolder stores the root exactly as picked.
TEST_F(DriveRootTest, APickedRootIsSearchedAndListedWithSingleBackslashes)
{
    FakeFolderDialog folderDialog;
    folderDialog.nextResults = {QStringLiteral("C:\\")};
    MemorySettings settings;
    SettingsStore store(settings);
    // The queued answer to the extension prompt.
    ui.nextInputs = {QStringLiteral("xlsx")};
    FolderScan scan(window, list, ui, fs, folderDialog, store, reporter);
    scan.PushButton4_Click();
    EXPECT_EQ(list.texts(), expected);
    EXPECT_EQ(settings.values.value(QStringLiteral("LastFolder")), QStringLiteral("C:\\"));
    EXPECT_TRUE(reporter.lines().isEmpty()) << qPrintable(reporter.lines().join(u'\n'));
}

// Dropping the root must give the same list as picking it, with nothing reported.
TEST_F(DriveRootTest, ADroppedRootIsSearchedAndListedWithSingleBackslashes)
{
    FileDrop drop(list, fs, ui, reporter);
    DropData data;
    data.hasFiles = true;
    data.files = {QStringLiteral("C:\\")};
    drop.ListView1_OLEDragDrop(data);
    EXPECT_EQ(list.texts(), expected);
    EXPECT_TRUE(reporter.lines().isEmpty()) << qPrintable(reporter.lines().join(u'\n'));
}

} // namespace
