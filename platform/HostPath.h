// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <optional>

// Paths inside the program are Windows path text ("C:\Data\Q1.xlsx"). The drive C: is the
// host's root; drive letters are case-insensitive. Other drives and network paths name nothing
// on this host. As in Win32, "/" separates as "\" does, and a path rooted without a drive
// ("\tmp\out", "/tmp/out") is on the current drive, C:.
namespace HostPath {

// The host path for Windows path text, or nothing when the text names no host location
// (another drive, a network path, a relative path). "C:" and "C:\" both give "/".
std::optional<QString> toHost(const QString& windowsPath);

// Windows path text for an absolute host path: "/home/ann/Q1.xlsx" gives "C:\home\ann\Q1.xlsx",
// "/" gives "C:\". A trailing slash is kept as a trailing backslash.
QString fromHost(const QString& hostPath);

// Why a host name cannot be written as Windows path text that names it and nothing else: a "\"
// in it would read as a separator (so "a\b.xlsx" would name "b.xlsx" in the folder "a"), and
// bytes that are not UTF-8 have no exact text.
enum class Inexpressible
{
    No,
    Backslash,
    NotText,
};
// For host bytes (a listing's name, a dropped file's path).
Inexpressible inexpressible(const QByteArray& hostBytes);
// For an absolute host path that a Qt class decoded from the system's bytes: a byte that is
// not UTF-8 reads as U+FFFD there, which is taken for one unless a path of that text exists.
Inexpressible inexpressibleDecoded(const QString& hostPath);

// fromHost() for an absolute host path that a Qt class decoded from the system's bytes (a
// dialog's answer, a standard location). Qt shows each byte that is not UTF-8 as U+FFFD, a
// valid character that would name another file; such a path has no exact text, and shows '?'
// for it, as the ANSI code page does. A "\" in a name shows as '?' too, for the same reason.
// A path that exists as it reads is kept exactly.
QString fromDecodedHost(const QString& hostPath);

} // namespace HostPath
