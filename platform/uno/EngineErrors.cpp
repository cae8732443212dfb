// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/EngineErrors.h"

// Builds the RunTimeError values the engine reports to users, with the workbook and sheet named in
// single quotes. Each builder is a fixed wording except naming, which appends the file name to an
// engine failure that does not already mention it. naming passes other error numbers through
// unchanged.
RunTimeError EngineErrors::disconnected()
{
    return RunTimeError::remoteServerUnavailable();
}

QString EngineErrors::placeOf(const QString& fileName, const QString& sheetName)
{
    // placeOf("Q1.xlsx", "Sales") gives "the sheet 'Sales' of 'Q1.xlsx'"; with no sheet it gives
    // just "'Q1.xlsx'".
    return sheetName.isEmpty() ? QStringLiteral("'%1'").arg(fileName)
                               : QStringLiteral("the sheet '%1' of '%2'").arg(sheetName, fileName);
}

RunTimeError EngineErrors::objectDefinedError(const QString& place)
{
    const QString text = QStringLiteral("Application-defined or object-defined error");
    return RunTimeError::engineError(place.isEmpty() ? text : QStringLiteral("%1 in %2").arg(text, place));
}

RunTimeError EngineErrors::nothingToPrint(const QString& place, const QString& what)
{
    return RunTimeError::engineError(QStringLiteral("Nothing to print in %1: %2.").arg(place, what));
}

RunTimeError EngineErrors::passwordProtected(const QString& fileName, bool asked, int attempts)
{
    const QString text = QStringLiteral("The file '%1' is password-protected. ").arg(fileName);
    if (!asked)
        return RunTimeError::engineError(text + QStringLiteral("Remove the password, then try again."));
    // Zero attempts means the user was asked but gave no password; one failed attempt and several
    // failed attempts get different wording.
    if (attempts == 0)
        return RunTimeError::engineError(text + QStringLiteral("No password was given to open it."));
    return RunTimeError::engineError(text + (attempts == 1
                                                 ? QStringLiteral("The password given does not open it.")
                                                 : QStringLiteral("No password given opens it.")));
}

RunTimeError EngineErrors::naming(const RunTimeError& error, const QString& fileName)
{
    // The check looks for the file name in single quotes, the form placeOf writes, so a place
    // already given is not named twice. "Timed out" for Q1.xlsx becomes "Timed out (workbook
    // 'Q1.xlsx')".
    if (error.number() != ErrorNumber::EngineMethodFailed || fileName.isEmpty() ||
        error.description().contains(QStringLiteral("'%1'").arg(fileName)))
        return error;
    return RunTimeError::engineError(QStringLiteral("%1 (workbook '%2')").arg(error.description(), fileName));
}
