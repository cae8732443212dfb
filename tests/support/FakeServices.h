// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Dialogs.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Printers.h"
#include "platform/Registry.h"
#include "platform/RunTimeError.h"
#include "platform/Services.h"
#include "platform/SettingsBackend.h"
#include "platform/Shell.h"
#include "support/FakePrinters.h"
#include "support/FakeRegistry.h"
#include "support/FakeUi.h"

#include <QHash>
#include <QStringList>

// Knows only the desktop folder; open only records its target.
class FakeShell : public Shell
{
  public:
    QString specialFolderPath(int folderId) override
    {
        // Every other folder id gets "", as for a folder that is not known.
        return folderId == SpecialFolder::Desktop ? desktop : QString();
    }
    void open(const QString& target) override { opened.append(target); }

    QString desktop = QStringLiteral("C:\\home\\ann\\Desktop");
    QStringList opened;
};

class FakeOpenFileDialog : public OpenFileDialog
{
  public:
    QString showOpen(const OpenFileDialogSettings& s) override;

    QList<OpenFileDialogSettings> shown;
    QStringList nextResults; // the FileName texts to return; "" when none is left
    // When set, showOpen raises the buffer-too-small error after recording the call.
    bool failWithFullBuffer = false;
};

class FakeFolderDialog : public FolderDialog
{
  public:
    QString browseForFolder(const QString& prompt, const QString& startFolder) override;

    // One browseForFolder call as made; calls keeps them in order.
    struct Call
    {
        QString prompt;
        QString startFolder;
    };
    QList<Call> calls;
    QStringList nextResults; // "" when none is left
};

// The settings facility in memory, with a "fail here" switch for writes.
class MemorySettings : public SettingsBackend
{
  public:
    std::optional<QString> read(const QString& application, const QString& section,
                                const QString& key) override;
    void write(const QString& application, const QString& section, const QString& key,
               const QString& value) override;

    // Values of application "Kestrane", section "Orvelle".
    QHash<QString, QString> values;
    QStringList writes; // "key=value" in the order written
    // When set, every write raises a run-time error with code 5 and stores and lists nothing.
    bool failWrites = false;
};

// Stand-ins for services a test does not use: every call raises.
class UnusedFileSystem : public FileSystem
{
  public:
    // Each member throws a fresh error from unused(), so reaching the file system in a test that
    // has not swapped one in shows as a run-time error.
    int attributes(const QString&) override { throw unused(); }
    QDateTime lastModified(const QString&) override { throw unused(); }
    void deleteFile(const QString&) override { throw unused(); }
    void forceDeleteFile(const QString&) override { throw unused(); }
    QStringList listDirectory(const QString&, int) override { throw unused(); }
    bool canOpen(const QString&) override { throw unused(); }
    FolderInfo getFolder(const QString&) override { throw unused(); }
    QStringList subFolderNames(const QString&) override { throw unused(); }
    bool canCreateFilesIn(const QString&) override { throw unused(); }
    static RunTimeError unused()
    {
        return RunTimeError(-1, QStringLiteral("file system not available in this test"));
    }
};

class UnusedEngine : public ExcelEngine
{
  public:
    std::shared_ptr<ExcelApplication> createApplication() override
    {
        throw RunTimeError(429, QStringLiteral("ActiveX component can't create object"));
    }
    std::shared_ptr<ExcelApplication> getActiveApplication() override
    {
        throw RunTimeError(429, QStringLiteral("ActiveX component can't create object"));
    }
};

// A bundle of fakes; a test swaps in the real or other implementations it needs before
// calling services().
class FakeServices
{
  public:
    Services services();

    // These fakes are handed to services() as they are; only the services reached through the
    // pointers below can be swapped.
    FakeUi ui;
    FakeShell shell;
    FakeOpenFileDialog openFileDialog;
    FakeFolderDialog folderDialog;
    MemorySettings memorySettings;

    FileSystem* fileSystem = &m_unusedFs;
    SettingsBackend* settings = &memorySettings;
    Registry* registry = &m_unusedRegistry;
    Printers* printers = &m_unusedPrinters;
    ExcelEngine* engine = &m_unusedEngine;

  private:
    UnusedFileSystem m_unusedFs;
    // Every call answers 5, so no key is ever opened or written.
    FakeRegistry m_unusedRegistry = FakeRegistry::unused();
    // No printers are listed, and every print raises.
    FakePrinters m_unusedPrinters = FakePrinters::listOnly();
    UnusedEngine m_unusedEngine;
};
