// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/WorkbookFormat.h"

#include <QList>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace WorkbookFormat {

namespace {

// The first bytes read to tell the kind; a text file's markup is looked for in them.
constexpr qint64 kHead = 256 * 1024;
// A ZIP package's directory, and the one part read from it, are small; a file that claims
// otherwise is no package worth loading.
constexpr qint64 kMaxDirectory = 16 * 1024 * 1024;
// zipPart refuses any entry whose compressed or stated size exceeds this, which also bounds the
// buffer allocated for inflating it.
constexpr qint64 kMaxPart = 4 * 1024 * 1024;
// The end-of-central-directory record is 22 bytes and may be followed by a comment of up to 0xFFFF
// bytes, since its length is a 16-bit field. So the record begins within the file's last 22 +
// 65535 bytes.
constexpr qint64 kEndRecord = 22;
constexpr qint64 kMaxComment = 0xFFFF;

// Little-endian reads. Callers keep at + 1 (for le32, at + 3) inside b. For example, bytes 01 02
// 03 04 read by le32 give 0x04030201.
quint32 le16(const QByteArray& b, qint64 at)
{
    return quint32(quint8(b.at(at))) | quint32(quint8(b.at(at + 1))) << 8;
}

quint32 le32(const QByteArray& b, qint64 at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

// ---- compound documents --------------------------------------------------------------------

const QByteArray kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// An encrypted .xlsx is a compound document with the streams "EncryptionInfo" and
// "EncryptedPackage"; their names stand in the first sector of its directory.
bool holdsEncryptedPackage(const QByteArray& header, const Reader& read)
{
    // 0x34 bytes cover every header field read below, up to the 32-bit first-directory-sector
    // number at 0x30.
    if (header.size() < 0x34)
        return false;
    const quint32 shift = le16(header, 0x1E);
    // The sector shift at 0x1E is limited to 7..16, that is sectors of 128 bytes to 64 KiB, so a
    // damaged header cannot ask for a huge read.
    if (shift < 7 || shift > 16)
        return false;
    const qint64 sectorSize = qint64(1) << shift;
    const qint64 firstDirectorySector = le32(header, 0x30);
    // Sector N starts at (N + 1) sector sizes, because the header fills the first sector-sized
    // block. For example, shift 9 and sector 0 read the 512 bytes at offset 512.
    const QByteArray directory = read((firstDirectorySector + 1) * sectorSize, sectorSize);
    const QString name = QStringLiteral("EncryptedPackage");
    // Directory entry names are stored as 16-bit code units, so the name is searched for as its
    // raw code units.
    const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    return directory.contains(utf16);
}

// A bare BIFF2 to BIFF8 stream starts with its BOF record: 0x0009, 0x0209, 0x0409 or 0x0809,
// then a short length.
bool isBareBiff(const QByteArray& head)
{
    // The first two bytes are the BOF record type: 0x09 and then the version byte.
    if (head.size() < 8 || head.at(0) != '\x09')
        return false;
    const char version = head.at(1);
    if (version != '\x00' && version != '\x02' && version != '\x04' && version != '\x08')
        return false;
    // The record length is in bytes 2..3. For example, 09 08 10 00 is a BIFF8 BOF of length 16 and
    // is accepted.
    const quint32 length = le16(head, 2);
    return length >= 4 && length <= 20;
}

// ---- ZIP packages --------------------------------------------------------------------------

struct ZipEntry
{
    QByteArray name;
    // 0 means stored and 8 means deflated; zipPart reads no other method.
    quint32 method = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    // The offset of the entry's local file header, where its data begins after a variable-length
    // prefix.
    qint64 localHeader = 0;
};

// Finds the end record, reads the directory size (at +12) and offset (at +16) from it, then lists
// the entries. The result may be an empty list.
std::optional<QList<ZipEntry>> zipDirectory(qint64 fileSize, const Reader& read)
{
    // In a file smaller than the tail window, the whole file is the tail. For example, a 100-byte
    // file reads offsets 0..99.
    const qint64 tailSize = std::min(fileSize, kEndRecord + kMaxComment);
    const QByteArray tail = read(fileSize - tailSize, tailSize);
    qint64 end = -1;
    // The scan runs backwards from the last place a full record could begin, so the match nearest
    // the end wins. A tail shorter than 22 bytes runs no iteration.
    for (qint64 at = tail.size() - kEndRecord; at >= 0; --at) {
        if (tail.at(at) == 'P' && tail.at(at + 1) == 'K' && tail.at(at + 2) == '\x05' &&
            tail.at(at + 3) == '\x06') {
            end = at;
            break;
        }
    }
    if (end < 0)
        return std::nullopt; // no directory: a truncated or damaged package
    const qint64 directorySize = le32(tail, end + 12);
    const qint64 directoryOffset = le32(tail, end + 16);
    // Rejects directories over 16 MiB and any directory that would run past the end of the file.
    if (directorySize > kMaxDirectory || directoryOffset + directorySize > fileSize)
        return std::nullopt;
    const QByteArray directory = read(directoryOffset, directorySize);
    // A short read means the reader could not supply what the record promised.
    if (directory.size() != directorySize)
        return std::nullopt;
    QList<ZipEntry> entries;
    qint64 at = 0;
    // Each entry has 46 fixed bytes, then its name, extra field and comment. Fields used: method
    // at 10, sizes at 20 and 24, lengths at 28/30/32, local header offset at 42. Listing stops at
    // the first record without the central-directory signature.
    while (at + 46 <= directory.size() && le32(directory, at) == 0x02014b50) {
        ZipEntry e;
        e.method = le16(directory, at + 10);
        e.compressedSize = le32(directory, at + 20);
        e.size = le32(directory, at + 24);
        const qint64 nameLength = le16(directory, at + 28);
        const qint64 extraLength = le16(directory, at + 30);
        const qint64 commentLength = le16(directory, at + 32);
        e.localHeader = le32(directory, at + 42);
        // A name that runs past the directory discards the whole directory, not just that entry.
        if (at + 46 + nameLength > directory.size())
            return std::nullopt;
        e.name = directory.mid(at + 46, nameLength);
        entries.append(e);
        // For example, a 19-byte name with no extra field or comment puts the next entry at at +
        // 65.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

// The contents of one small part of the package, stored or deflated; nothing when it cannot be
// read.
std::optional<QByteArray> zipPart(const ZipEntry& e, const Reader& read)
{
    // The size caps are checked before anything is read.
    if (e.compressedSize > kMaxPart || e.size > kMaxPart)
        return std::nullopt;
    const QByteArray local = read(e.localHeader, 30);
    if (local.size() != 30 || le32(local, 0) != 0x04034b50)
        return std::nullopt;
    // The data offset comes from the local header's own name and extra lengths (at 26 and 28),
    // which may differ from the central directory's.
    const qint64 dataAt = e.localHeader + 30 + le16(local, 26) + le16(local, 28);
    const QByteArray data = read(dataAt, e.compressedSize);
    if (data.size() != e.compressedSize)
        return std::nullopt;
    if (e.method == 0)
        return data;
    if (e.method != 8)
        return std::nullopt;
    // The output buffer is sized from the stated uncompressed size. Data that inflates to more
    // than this does not reach Z_STREAM_END and yields nothing.
    QByteArray out(qsizetype(e.size), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, which is how ZIP stores
    // entries.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    // The zlib state is released on both outcomes, before the result is examined.
    inflateEnd(&z);
    if (result != Z_STREAM_END)
        return std::nullopt;
    // Keeps only the bytes actually produced, if fewer than stated.
    out.truncate(qsizetype(z.total_out));
    return out;
}

// The kind is decided by whichever comes first in directory order, "[Content_Types].xml" (Office
// Open XML) or "mimetype" (OpenDocument). An unreadable part or an unknown type gives None without
// looking further.
Kind zipKind(qint64 fileSize, const Reader& read)
{
    const std::optional<QList<ZipEntry>> entries = zipDirectory(fileSize, read);
    if (!entries)
        return Kind::None;
    for (const ZipEntry& e : *entries) {
        if (e.name == "[Content_Types].xml") {
            const std::optional<QByteArray> types = zipPart(e, read);
            if (!types)
                return Kind::None;
            // The main part's content type says what the package is; a document or a
            // presentation is no workbook.
            if (types->contains("application/vnd.ms-excel.sheet.binary.macroEnabled.main"))
                return Kind::OfficeOpenXmlBinary;
            for (const char* type :
                 {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
                  "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
                  "application/vnd.ms-excel.template.macroEnabled.main+xml"}) {
                // A plain substring search over the whole content-types part, so any mention of a
                // workbook main type qualifies.
                if (types->contains(type))
                    return Kind::OfficeOpenXml;
            }
            return Kind::None;
        }
        if (e.name == "mimetype") {
            const std::optional<QByteArray> type = zipPart(e, read);
            if (!type)
                return Kind::None;
            // Trimming tolerates surrounding whitespace. The match is exact, so a template's type
            // never passes as a spreadsheet.
            const QByteArray t = type->trimmed();
            if (t == "application/vnd.oasis.opendocument.spreadsheet")
                return Kind::OpenDocument;
            if (t == "application/vnd.oasis.opendocument.spreadsheet-template")
                return Kind::OpenDocumentTemplate;
            return Kind::None;
        }
    }
    // A package with neither part, such as an ordinary archive.
    return Kind::None;
}

// ---- text ----------------------------------------------------------------------------------

// The head as lower-case text, or nothing when it is no text: a NUL, or other control bytes
// than tab, line breaks and form feed.
std::optional<QByteArray> textOf(const QByteArray& head)
{
    QByteArray text = head;
    // A UTF-16 head is re-encoded as UTF-8 so the byte checks below see ASCII markup; a UTF-8
    // byte-order mark is simply dropped.
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF")) {
        const bool little = text.at(0) == '\xFF';
        QString decoded;
        // The loop stops at the last whole pair, so an odd trailing byte is ignored.
        for (qsizetype i = 2; i + 1 < text.size(); i += 2) {
            // For example, FF FE 3C 00 decodes to "<".
            const char16_t u = little ? char16_t(quint8(text.at(i)) | quint8(text.at(i + 1)) << 8)
                                      : char16_t(quint8(text.at(i)) << 8 | quint8(text.at(i + 1)));
            decoded.append(QChar(u));
        }
        text = decoded.toUtf8();
    } else if (text.startsWith("\xEF\xBB\xBF")) {
        text.remove(0, 3);
    }
    for (const char c : std::as_const(text)) {
        const auto u = quint8(c);
        // Bytes of 0x80 and above pass, so both UTF-8 and single-byte text count as text. A file
        // of zeros fails on its first byte.
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            return std::nullopt;
    }
    return text.toLower();
}

Kind textKind(const QByteArray& head)
{
    const std::optional<QByteArray> lower = textOf(head);
    if (!lower)
        return Kind::None;
    // The starts-with tests look at the first 1024 bytes after leading whitespace; "<html" found
    // anywhere still marks HTML.
    const QByteArray start = lower->trimmed().left(1024);
    const bool html = start.startsWith("<!doctype html") || start.startsWith("<html") ||
                      start.startsWith("<table") || lower->contains("<html");
    // XML Spreadsheet and flat OpenDocument are recognised only when the head is not HTML, so a
    // page that merely quotes those names stays HTML.
    if (!html && lower->contains("urn:schemas-microsoft-com:office:spreadsheet") &&
        lower->contains("<workbook"))
        return Kind::Xml2003;
    if (!html && lower->contains("<office:document") &&
        lower->contains("office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet"))
        return Kind::FlatOpenDocument;
    if (html && lower->contains("<table"))
        return Kind::Html;
    // For example, an XML document of another schema, or an HTML page without a table.
    if (start.startsWith('<'))
        return Kind::None; // markup of another kind: neither a table nor plain text
    // Anything else that passed the text check, such as "a,b,c\n1,2,3".
    return Kind::Text;
}

} // namespace

Kind sniff(qint64 size, const Reader& read)
{
    // An empty or negative size reads nothing.
    if (size <= 0)
        return Kind::None;
    // At most 256 KiB are read here.
    const QByteArray head = read(0, std::min(size, kHead));
    if (head.startsWith(kCompoundMagic))
        return holdsEncryptedPackage(head, read) ? Kind::EncryptedPackage : Kind::BinaryExcel;
    if (isBareBiff(head))
        return Kind::BinaryExcel;
    // The ZIP local-header signature only opens the test; the kind itself comes from the central
    // directory at the end of the file.
    if (head.startsWith("PK\x03\x04"))
        return zipKind(size, read);
    return textKind(head);
}

Kind sniff(const QByteArray& bytes)
{
    // Adapts the bytes to the Reader contract. An offset outside them gives an empty result, and
    // mid clips the length, so a read near the end returns fewer bytes.
    return sniff(bytes.size(), [&bytes](qint64 offset, qint64 length) {
        if (offset < 0 || offset >= bytes.size())
            return QByteArray();
        return bytes.mid(offset, length);
    });
}

} // namespace WorkbookFormat
