// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <exception>

// A run-time error as the program's handlers see it: a number and a description in the
// wording of the original runtime. Every platform implementation turns its foreign failures
// (errno, UNO exceptions, Qt status codes) into one of these at its boundary.
class RunTimeError : public std::exception
{
  public:
    RunTimeError(int number, QString description);

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

    static RunTimeError invalidProcedureCall(); // 5
    static RunTimeError overflow();             // 6
    static RunTimeError subscriptOutOfRange();  // 9
    static RunTimeError divisionByZero();       // 11
    static RunTimeError typeMismatch();         // 13
    static RunTimeError fileNotFound();         // 53
    static RunTimeError diskFull();             // 61
    static RunTimeError permissionDenied();     // 70
    static RunTimeError pathFileAccessError();  // 75
    static RunTimeError pathNotFound();         // 76
    static RunTimeError objectNotSet();         // 91
    // 92: what a For loop's Next raises when its head never ran to completion.
    static RunTimeError forLoopNotInitialized();
    static RunTimeError cannotCreateObject();      // 429, an engine that cannot be started
    static RunTimeError remoteServerUnavailable(); // 462, an engine that went away
    // 482: the printer failed; detail says how.
    static RunTimeError printerError(const QString& detail);
    static RunTimeError listIndexOutOfBounds();   // 35600, the list control's own
    static RunTimeError fileNameBufferTooSmall(); // 20476, the open-file dialog's full buffer
    // 1004: a spreadsheet-engine method failed; the description is the engine's message.
    static RunTimeError engineError(const QString& message);
    // Whether a failed write's errno (or the error text it left) says the disk is full, which
    // the runtime reports as its own error 61 rather than as an access error.
    static bool isDiskFull(int error, const QString& errorText = {});

  private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

namespace ErrorNumber {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;
constexpr int ForLoopNotInitialized = 92;
constexpr int CannotCreateObject = 429;
constexpr int RemoteServerUnavailable = 462;
constexpr int PrinterError = 482;
constexpr int EngineMethodFailed = 1004;
constexpr int FileNameBufferTooSmall = 20476;
constexpr int ListIndexOutOfBounds = 35600;
} // namespace ErrorNumber
