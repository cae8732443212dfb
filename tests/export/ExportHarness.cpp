// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExportHarness.h"

// A path listed in both sets counts as a folder; a path in neither throws fileNotFound, so this
// doubles as the existence test that lastModified relies on.
int MemoryFileSystem::attributes(const QString& path)
{
    if (folders.contains(path))
        return FileAttribute::Directory;
    if (files.contains(path))
        return FileAttribute::Archive;
    throw RunTimeError::fileNotFound();
}

QDateTime MemoryFileSystem::lastModified(const QString& path)
{
    // Called only for its throw on an unknown path; every known file or folder reports the same
    // time, second 0 of the epoch.
    attributes(path);
    return QDateTime::fromSecsSinceEpoch(0);
}

void MemoryFileSystem::deleteFile(const QString& path)
{
    // Recorded before the removal, so an attempt on a path that is not there still shows in the
    // list before it throws.
    deleteAttempts.append(path);
    if (files.remove(path) == 0)
        throw RunTimeError::fileNotFound();
}

// Unlike deleteFile, leaves no trace in deleteAttempts.
void MemoryFileSystem::forceDeleteFile(const QString& path)
{
    if (files.remove(path) == 0)
        throw RunTimeError::fileNotFound();
}

FolderInfo MemoryFileSystem::getFolder(const QString& path)
{
    // Unknown folders raise pathNotFound, not the fileNotFound of the file calls.
    if (!folders.contains(path))
        throw RunTimeError::pathNotFound();
    return {FileAttribute::Directory, false};
}

QList<PrinterInfo> officeAndPdfPrinters()
{
    return {{QStringLiteral("Office Printer"), QStringLiteral("LPT1:")}, FakePrinters::pdfWriter()};
}

ExportHarness::ExportHarness()
{
    printers.list = officeAndPdfPrinters();
    fakes.fileSystem = &fileSystem;
    fakes.registry = &registry;
    fakes.printers = &printers;
    fakes.engine = &engine;
    // The run gets the services only when it is constructed, so every fake is linked before it is
    // made; the engine reads the same registry the run sees.
    engine.registry = &registry;
    run = std::make_unique<ExportRun>(controls.controls(), fakes.services(), reporter);
}

QStringList ExportHarness::messageTexts() const
{
    QStringList out;
    for (const ShownMessage& m : fakes.ui.messages)
        out.append(m.text);
    return out;
}

QStringList ExportHarness::printedPaths() const
{
    QStringList out;
    for (const FakePrintJob& job : engine.jobs)
        out.append(job.outputFile.value_or(QStringLiteral("<none>")));
    return out;
}

FakeSheetSpec sheet(const QString& name, int lastRow, int lastColumn, const QString& a1, bool visible)
{
    FakeSheetSpec s;
    s.name = name;
    s.lastRow = lastRow;
    s.lastColumn = lastColumn;
    s.a1 = a1;
    s.visible = visible;
    return s;
}
