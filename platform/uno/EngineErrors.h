// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/RunTimeError.h"

#include <QString>

// The failures that the engine's objects report, in the wording a client of the spreadsheet
// application expects, and with the place in the workbook that they concern.
namespace EngineErrors {

// What a client sees when it calls an object whose application has gone.
RunTimeError disconnected();

// Where a description points the user: the workbook by its file name, and the sheet where one
// is involved. After a run over many workbooks the report is all the user has to go on.
QString placeOf(const QString& fileName, const QString& sheetName = {});

RunTimeError objectDefinedError(const QString& place = {});
RunTimeError nothingToPrint(const QString& place, const QString& what);

// A workbook that needs a password to open did not open: there was nobody to ask (asked false),
// nobody gave one (attempts 0), or none of the attempts given opened it.
RunTimeError passwordProtected(const QString& fileName, bool asked, int attempts);

// The engine's own failures (its messages, a call that ran out of time, its death) know nothing
// of the workbook they happened to; the engine's descriptions that name it already pass as they
// are. Errors in the runtime's fixed wording keep it.
RunTimeError naming(const RunTimeError& error, const QString& fileName);

} // namespace EngineErrors
