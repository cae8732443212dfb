// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class ExcelEngine;
class Printers;
class Ui;

// The start-up checks for what the program needs outside itself.

// Returns only when an engine instance can be created; otherwise tells the user how to set the
// engine up and ends the program.
void CheckExcelInstalled(ExcelEngine& engine, Ui& ui);
// Shows how to install the PDF printer when no printer of exactly its name is installed.
// Errors while listing the printers reach the caller.
void CheckPdfPrinterInstalled(Printers& printers, Ui& ui);
