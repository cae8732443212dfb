// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <memory>

class ExcelApplication;
class ExcelRange;
class ExcelEngine;
class ErrorReporter;
class Printers;
class Registry;
class Ui;
class WindowControl;

// The spreadsheet-engine and printer work of an export.
namespace Excel1 {

inline const QString kPdfPrinterName = QStringLiteral("Kestrane PDF Writer");

// A new instance with the workbook open; errors reach the caller.
std::shared_ptr<ExcelApplication> OpenWorkbookInExcel(ExcelEngine& engine, WindowControl& window,
                                                      const QString& path);
// Whether the user already runs an instance; never raises.
bool IsExcelRunning(ExcelEngine& engine);
// True when the run must not go on (an instance runs and the user did not answer Yes).
bool ExcelRunningWarning(ExcelEngine& engine, Ui& ui);

// Prints the whole workbook (wholeWorkbook) or the selected sheets to the PDF printer, after
// handing it the output path through the registry. The job is rendered first; the hand-over and
// the print of what was rendered happen in this process's turn at the printer.
// When the turn does not come or a registry write fails, the job is not printed. Reports its
// own errors, one for a failed hand-over; never raises.
void Print_PDF(Registry& registry, Printers& printers, ErrorReporter& reporter, ExcelApplication& application,
               const QString& outputPath, bool wholeWorkbook);
// The same for a cell block; the first error (a failed hand-over included) ends it and reaches
// the caller.
void Print_PDF_Range(Registry& registry, Printers& printers, ExcelApplication& application,
                     const QString& outputPath, ExcelRange& block);
// "<device name> on <port>" of the last installed printer whose device name contains name.
QString PrinterNameWithPort(Printers& printers, const QString& name);
// The block the user picks in the engine's input box, or nullptr; raises only
// EngineInstanceLost, when the engine died or hung meanwhile.
std::shared_ptr<ExcelRange> SelectCellBlock(ExcelApplication& application);

} // namespace Excel1
