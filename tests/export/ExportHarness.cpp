#include "ExportHarness.h"

#include "platform/Ansi.h"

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
    attributes(path);
    return QDateTime::fromSecsSinceEpoch(0);
}

void MemoryFileSystem::deleteFile(const QString& path)
{
    deleteAttempts.append(path);
    if (files.remove(path) == 0)
        throw RunTimeError::fileNotFound();
}

void MemoryFileSystem::forceDeleteFile(const QString& path)
{
    if (files.remove(path) == 0)
        throw RunTimeError::fileNotFound();
}

FolderInfo MemoryFileSystem::getFolder(const QString& path)
{
    if (!folders.contains(path))
        throw RunTimeError::pathNotFound();
    return {FileAttribute::Directory, false};
}

long MemoryRegistry::createKeyEx(RegKey root, const QByteArray& subKey, std::uint32_t, std::uint32_t, RegKey* result)
{
    if (root != HKEY_CURRENT_USER_KEY)
        return 2;
    m_handles.append(Ansi::decode(subKey));
    *result = RegKey(m_handles.size());
    return 0;
}

long MemoryRegistry::setValueEx(RegKey key, const QByteArray& valueName, std::uint32_t, const QByteArray& data,
                                std::uint32_t dataLength)
{
    if (key == 0 || key > RegKey(m_handles.size()))
        return 6;
    keys[m_handles[qsizetype(key) - 1]].insert(Ansi::decode(valueName), Ansi::decode(data.left(qsizetype(dataLength))));
    return 0;
}

std::optional<QString> MemoryRegistry::queryString(const QString& subKey, const QString& valueName)
{
    auto key = keys.constFind(subKey);
    if (key == keys.constEnd() || !key->contains(valueName))
        return std::nullopt;
    return key->value(valueName);
}

ExportHarness::ExportHarness()
{
    fakes.fileSystem = &fileSystem;
    fakes.registry = &registry;
    fakes.printers = &printers;
    fakes.engine = &engine;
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
