// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class ErrorReporter;
class FileSystem;
class ListViewControl;
class Ui;
struct ExportRequest;

// The list a command-line run exports, made the way the window's adding paths make it, with
// every file or folder not taken named on a line of the console: the run fails for each.
namespace CommandLineList {

// Appends the files given as given, and the files of the folders given as the folder scan finds
// them (errors of the search reported to reporter, under the scan's location and line tags).
// Gives how many files and folders were not taken.
int fill(const ExportRequest& request, FileSystem& fs, Ui& console, ErrorReporter& reporter,
         ListViewControl& list);

// For --beside: takes off the workbooks whose folder cannot be written to, so that such a
// folder costs only its own workbooks. Gives how many were taken off.
int takeOffUnwritableFolders(FileSystem& fs, Ui& console, ListViewControl& list);

} // namespace CommandLineList
