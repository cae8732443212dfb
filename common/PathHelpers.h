// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class FileSystem;
class Ui;

// Stateless path and file helpers, on Windows path text. Comparisons are exact.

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
