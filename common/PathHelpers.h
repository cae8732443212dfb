#pragma once

#include <QString>

class FileSystem;
class Ui;
class Shell;

// Stateless path, file and timing helpers, on Windows path text. Comparisons are exact.

QString FileNameOfPath(const QString& path);
// Raises overflow when the last backslash stands beyond position 32767.
QString FolderOfPath(const QString& path);
// Raises overflow when the last "." stands beyond position 32767.
QString StripExtension(const QString& path);
QString CollapseBackslashes(const QString& path);

bool IsFolder(FileSystem& fs, const QString& path);
bool FileExists(FileSystem& fs, const QString& path);
// Deletes the file, forcing read-only files; the outcome is not reported. Lets the window
// process its pending events once first.
void RemoveFile(FileSystem& fs, Ui& ui, const QString& path);
// Waits while the window stays responsive; copes with midnight passing during the wait.
void WaitSeconds(Ui& ui, double seconds);

QString GetSpecialFolderPath(Shell& shell, int folderId);
// The desktop folder with a trailing backslash; raises invalid procedure call when the shell
// gives no desktop folder.
QString DesktopFolder(Shell& shell);
