// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/RunTimeError.h"

#include <QString>

class Registry;

// The virtual printer "Kestrane PDF Writer": the device behind its port "CPW2:".
namespace PdfWriter {

inline const QString kName = QStringLiteral("Kestrane PDF Writer");
inline const QString kPort = QStringLiteral("CPW2:");
// Below HKEY_CURRENT_USER: where the program tells the printer where to save the next job.
inline const QString kRegistryKey = QStringLiteral("Software\\Kestrane PDF Writer");
inline const QString kOutputFileValue = QStringLiteral("OutputFile");
inline const QString kBypassSaveAsValue = QStringLiteral("BypassSaveAs");
// The system's run-time error for a failing printer.
constexpr int kPrinterError = ErrorNumber::PrinterError;

// Writes one job, a PDF file at jobFile (a host path), where the registry says at this moment:
// "OutputFile" (Windows path text), provided "BypassSaveAs" is "1", since this printer has no
// way to ask the user. The target is replaced in one rename, so a reader never sees a partial
// PDF and a failed job leaves an older file of that name untouched. The job file is removed
// once written. Raises RunTimeError: 76 when the target's folder does not exist, 75 when the
// target cannot be written or its path holds "?" or "*" (nothing is written then), 482 for
// any other failure of the job.
void printJob(Registry& registry, const QString& jobFile, const QString& documentName);

} // namespace PdfWriter
