// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/RunTimeError.h"

#include <cerrno>
#include <cstring>

// Builds the what() text once, as UTF-8, so what() can return a pointer that lives as long as the
// error. It formats from m_description, not from the parameter, because the parameter has already
// been moved into m_description; this relies on m_description being declared before m_what. For
// example, number 6 with "Overflow" gives "Run-time error 6: Overflow".
RunTimeError::RunTimeError(int number, QString description)
    : m_number(number), m_description(std::move(description)),
      m_what(QStringLiteral("Run-time error %1: %2").arg(number).arg(m_description).toUtf8())
{
}

// Each factory pairs a number from ErrorNumber with its fixed description, so the number and the
// wording always agree.
RunTimeError RunTimeError::invalidProcedureCall()
{
    return {ErrorNumber::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument")};
}
RunTimeError RunTimeError::overflow()
{
    return {ErrorNumber::Overflow, QStringLiteral("Overflow")};
}
RunTimeError RunTimeError::subscriptOutOfRange()
{
    return {ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range")};
}
RunTimeError RunTimeError::divisionByZero()
{
    return {ErrorNumber::DivisionByZero, QStringLiteral("Division by zero")};
}
RunTimeError RunTimeError::typeMismatch()
{
    return {ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch")};
}
RunTimeError RunTimeError::fileNotFound()
{
    return {ErrorNumber::FileNotFound, QStringLiteral("File not found")};
}
RunTimeError RunTimeError::diskFull()
{
    return {ErrorNumber::DiskFull, QStringLiteral("Disk full")};
}
bool RunTimeError::isDiskFull(int error, const QString& errorText)
{
    // ENOSPC (no space left on device) and EDQUOT (disk quota exceeded) both count as a full disk.
    if (error == ENOSPC || error == EDQUOT)
        return true;
    // Callers that only have error text are matched against the C library's message for the same
    // two errors, decoded from the local 8-bit encoding. An empty text never matches.
    return !errorText.isEmpty() && (errorText == QString::fromLocal8Bit(std::strerror(ENOSPC)) ||
                                    errorText == QString::fromLocal8Bit(std::strerror(EDQUOT)));
}
RunTimeError RunTimeError::permissionDenied()
{
    return {ErrorNumber::PermissionDenied, QStringLiteral("Permission denied")};
}
RunTimeError RunTimeError::pathFileAccessError()
{
    return {ErrorNumber::PathFileAccessError, QStringLiteral("Path/File access error")};
}
RunTimeError RunTimeError::pathNotFound()
{
    return {ErrorNumber::PathNotFound, QStringLiteral("Path not found")};
}
RunTimeError RunTimeError::objectNotSet()
{
    return {ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set")};
}
RunTimeError RunTimeError::forLoopNotInitialized()
{
    return {ErrorNumber::ForLoopNotInitialized, QStringLiteral("For loop not initialized")};
}
RunTimeError RunTimeError::cannotCreateObject()
{
    return {ErrorNumber::CannotCreateObject, QStringLiteral("ActiveX component can't create object")};
}
RunTimeError RunTimeError::remoteServerUnavailable()
{
    return {ErrorNumber::RemoteServerUnavailable,
            QStringLiteral("The remote server machine does not exist or is unavailable")};
}
RunTimeError RunTimeError::printerError(const QString& detail)
{
    // The detail is appended as given. For example, "Out of paper" gives the description "Printer
    // error: Out of paper" and the what() text "Run-time error 482: Printer error: Out of paper".
    return {ErrorNumber::PrinterError, QStringLiteral("Printer error: ") + detail};
}
RunTimeError RunTimeError::listIndexOutOfBounds()
{
    return {ErrorNumber::ListIndexOutOfBounds, QStringLiteral("Index out of bounds")};
}
RunTimeError RunTimeError::fileNameBufferTooSmall()
{
    return {ErrorNumber::FileNameBufferTooSmall,
            QStringLiteral("The FileName buffer is too small to store the selected file name(s).")};
}
RunTimeError RunTimeError::engineError(const QString& message)
{
    // The engine's message becomes the whole description, with nothing added.
    return {ErrorNumber::EngineMethodFailed, message};
}
