// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Ansi.h"

#include <algorithm>

namespace {

// Converts between QString and UTF-8 bytes by hand. encode walks UTF-16 units, joins surrogate
// pairs and writes 1 to 4 bytes for each code point. decode asks sequenceLength whether a
// well-formed sequence starts at each byte, rebuilds that code point, and turns each byte that
// starts no such sequence into '?'. Pure-ASCII input takes a Latin-1 shortcut in both directions.
bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at bytes[i], 0 when there is none. Overlong
// forms, encoded surrogates and code points beyond U+10FFFF are not well formed: decoding them
// would let two byte strings, that is two different host names, read as the same text.
int sequenceLength(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes.at(k)); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    // E0 needs A0..BF next (no overlong forms) and ED needs 80..9F (no surrogates). F0 needs
    // 90..BF, and F4 needs 80..8F to stay within U+10FFFF. Leads C0, C1 and F5..FF are never
    // valid.
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end is rejected, and its continuation bytes then fail as leads, so
    // each byte becomes '?'.
    if (i + length > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (!isContinuation(at(i + k)))
            return 0;
    }
    return length;
}

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

namespace Ansi {

QByteArray encode(const QString& text)
{
    // ASCII is byte-for-byte the same in Latin-1 and UTF-8.
    if (isAscii(text))
        return text.toLatin1(); // the common case, one byte a character
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // The pair forms one code point above U+FFFF, and ++i consumes the low half. For
            // example, U+1F600 becomes F0 9F 98 80.
            u = QChar::surrogateToUcs4(char16_t(u), text.at(++i).unicode());
        } else if (QChar::isSurrogate(u)) {
            // A surrogate without its partner has no code point and becomes a single '?'.
            out.append('?');
            continue;
        }
        if (u < 0x80) {
            out.append(char(u));
        } else if (u < 0x800) {
            out.append(char(0xC0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out.append(char(0xE0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        } else {
            out.append(char(0xF0 | (u >> 18)));
            out.append(char(0x80 | ((u >> 12) & 0x3F)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

QString decode(const QByteArray& bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
        return QString::fromLatin1(bytes); // the common case, one character a byte
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = sequenceLength(bytes, i);
        // One '?' stands for each rejected byte, and decoding resumes at the next byte: C3 28
        // decodes to "?(".
        if (length == 0) {
            out.append(u'?');
            ++i;
            continue;
        }
        const auto byte = [&](int k) { return char32_t(static_cast<unsigned char>(bytes.at(i + k))); };
        char32_t u = 0;
        switch (length) {
        case 1:
            u = byte(0);
            break;
        case 2:
            // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            u = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
            break;
        case 3:
            u = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
            break;
        default:
            u = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                (byte(3) & 0x3F);
            break;
        }
        if (QChar::requiresSurrogates(u)) {
            out.append(QChar(QChar::highSurrogate(u)));
            out.append(QChar(QChar::lowSurrogate(u)));
        } else {
            out.append(QChar(char16_t(u)));
        }
        i += length;
    }
    return out;
}

QString roundTrip(const QString& text)
{
    // ASCII text comes back unchanged, so it is returned without conversion.
    return isAscii(text) ? text : decode(encode(text));
}

} // namespace Ansi
