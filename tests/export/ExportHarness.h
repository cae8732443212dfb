// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Trap.h"
#include "export/ExportRun.h"
#include "support/FakeControls.h"
#include "support/FakeEngine.h"
#include "support/FakeServices.h"
#include "support/RecordingReporter.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <memory>

// Files and folders by their exact Windows path text, so that paths on other drives and
// network shares can be checked character for character. Every delete attempt is recorded.
class MemoryFileSystem : public FileSystem
{
  public:
    int attributes(const QString& path) override;
    QDateTime lastModified(const QString& path) override;
    void deleteFile(const QString& path) override;
    void forceDeleteFile(const QString& path) override;
    QStringList listDirectory(const QString&, int) override { return {}; }
    bool canOpen(const QString& path) override { return files.contains(path); }
    FolderInfo getFolder(const QString& path) override;
    QStringList subFolderNames(const QString&) override { return {}; }
    bool canCreateFilesIn(const QString& folder) override { return folders.contains(folder); }

    QSet<QString> folders;
    QMap<QString, QByteArray> files;
    QStringList deleteAttempts; // every path handed to the file delete, in order
};

// An office printer, then the PDF printer.
QList<PrinterInfo> officeAndPdfPrinters();

// The run on fakes: the window's controls, a data-described engine, files and registry in
// memory. Tests set the options and the list, describe the workbooks, then click.
class ExportHarness
{
  public:
    ExportHarness();

    void setExportMode(int option) { controls.option[option].setValue(true); }
    void setNaming(int option) { controls.option[option].setValue(true); }
    void setOutputFolder(const QString& folder) // Option8 with this folder text
    {
        controls.option[Option::ChosenFolder].setValue(true);
        controls.text1.setText(folder);
    }
    void useWorkbookFolder() { controls.option[Option::BesideWorkbook].setValue(true); }
    void addWorkbook(const QString& path, const FakeWorkbookLayout& layout)
    {
        engine.addWorkbook(path, layout);
        controls.listView1.add(path);
    }
    void click() { run->PushButton2_Click(); }

    // The messages shown other than error reports, as texts.
    QStringList messageTexts() const;
    // The output file of every job, in order.
    QStringList printedPaths() const;

    FakeForm1Controls controls;
    FakeServices fakes;
    FakeEngine engine;
    MemoryFileSystem fileSystem;
    FakeRegistry registry;
    FakePrinters printers;
    RecordingReporter reporter;
    std::unique_ptr<ExportRun> run;
};

FakeSheetSpec sheet(const QString& name, int lastRow, int lastColumn, const QString& a1 = {},
                    bool visible = true);
