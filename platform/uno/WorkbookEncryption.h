// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// How a workbook file is encrypted, read from the file itself: an .xls says it in the FILEPASS
// record at the start of its workbook stream, an encrypted Office Open XML workbook is a
// compound file whose EncryptionInfo stream starts with the method's version. The engine tells
// a file it cannot decrypt from a damaged one by this, so that a user learns which it is.
namespace WorkbookEncryption {

enum class Method
{
    None,          // not encrypted, or not a compound file we can read
    XlsXor,        // BIFF obfuscation with a 16-bit key
    XlsRc4,        // BIFF8 RC4
    XlsCryptoApi,  // BIFF8 CryptoAPI RC4
    XlsUnknown,    // a FILEPASS record of a kind we do not know
    OoxmlStandard, // ECMA-376 standard encryption
    OoxmlAgile,    // ECMA-376 agile encryption
    OoxmlOther,    // extensible encryption, or a version we do not know
};

// Reads the start of the file at hostPath; never raises (a file it cannot read is None).
Method of(const QString& hostPath);

// The method's name as a user may know it, e.g. "CryptoAPI RC4".
QString nameOf(Method method);

// Whether the engine decrypts workbooks of this method when it is given the right password.
bool engineDecrypts(Method method);

} // namespace WorkbookEncryption
