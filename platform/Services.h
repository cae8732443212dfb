// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class Ui;
class FileSystem;
class Shell;
class OpenFileDialog;
class FolderDialog;
class SettingsBackend;
class Registry;
class Printers;
class ExcelEngine;

// Everything outside the program, as one bundle handed to the window's logic. main() wires
// the real implementations; tests wire fakes or real ones on temporary folders.
struct Services
{
    Ui& ui;
    FileSystem& fileSystem;
    Shell& shell;
    OpenFileDialog& openFileDialog;
    FolderDialog& folderDialog;
    SettingsBackend& settings;
    Registry& registry;
    Printers& printers;
    ExcelEngine& engine;
};
