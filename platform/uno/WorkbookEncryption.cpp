// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/WorkbookEncryption.h"

#include <QFile>
#include <QtEndian>

#include <optional>
#include <vector>

namespace WorkbookEncryption {

namespace {

// Chain values above kLastRegularSector are markers rather than sector numbers; chain stops at any
// of them, so kEndOfChain from entryStart yields an empty stream.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastRegularSector = 0xFFFFFFFA;
// Enough of a stream to read the records or header that name the method.
constexpr qsizetype kStartBytes = 512;

// The parts of a compound file (the container of .xls files and of encrypted Office Open XML
// files) that reading the start of a stream needs. Every offset and chain is checked against
// the file, so a damaged file gives nothing rather than a crash or a loop.
class CompoundFile
{
  public:
    // m_data is held by reference, so the array passed in must outlive this object; in of it is a
    // view of the mapped file.
    explicit CompoundFile(const QByteArray& data) : m_data(data) {}

    bool open()
    {
        static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        // Anything shorter than one 512-byte header or without the signature is rejected first,
        // which keeps every fixed header read below in bounds.
        if (m_data.size() < 512 || !m_data.startsWith(QByteArray::fromRawData(signature, 8)))
            return false;
        const quint16 sectorShift = u16(0x1E);
        const quint16 miniShift = u16(0x20);
        // Only 512- or 4096-byte sectors are accepted, and only 64-byte mini sectors, the unit
        // chain assumes for the small-stream area.
        if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
            return false;
        m_sectorSize = qsizetype(1) << sectorShift;
        m_miniCutoff = u32(0x38);
        // The allocation table, from the sector list in the header and its continuation.
        std::vector<quint32> fatSectors;
        // The header lists up to 109 allocation-table sectors from offset 0x4C; marker entries are
        // skipped.
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(0x4C + i * 4);
            if (s <= kLastRegularSector)
                fatSectors.push_back(s);
        }
        quint32 dif = u32(0x44);
        // The continuation count at 0x48 bounds this walk, so a looping continuation chain still
        // ends. With 512-byte sectors each continuation sector holds 127 table sector numbers and,
        // at offset 508, the next continuation sector.
        for (quint32 n = u32(0x48); n > 0 && dif <= kLastRegularSector; --n) {
            const qsizetype at = sectorOffset(dif);
            if (at < 0)
                return false;
            const qsizetype perSector = m_sectorSize / 4 - 1;
            for (qsizetype i = 0; i < perSector; ++i) {
                const quint32 s = u32(at + i * 4);
                if (s <= kLastRegularSector)
                    fatSectors.push_back(s);
            }
            dif = u32(at + perSector * 4);
        }
        for (quint32 s : fatSectors) {
            const qsizetype at = sectorOffset(s);
            if (at < 0)
                return false;
            // Each table sector adds sectorSize / 4 entries, e.g. 128 for 512-byte sectors.
            for (qsizetype i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(u32(at + i * 4));
        }
        m_directory = chain(u32(0x30), m_fat, -1, false);
        // Fewer than 128 bytes cannot hold even the root entry, so the file is refused.
        if (m_directory.size() < 128)
            return false;
        m_miniFat.clear();
        const QByteArray miniFatBytes = chain(u32(0x3C), m_fat, -1, false);
        // The mini table is read as 32-bit entries; a trailing partial entry is dropped.
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            m_miniFat.push_back(qFromLittleEndian<quint32>(miniFatBytes.constData() + i));
        // The root entry's stream holds the small streams.
        m_miniStream = chain(entryStart(0), m_fat, -1, false);
        // streamStart relies on open having succeeded, since the directory and small-stream area
        // stay empty until then.
        return true;
    }

    // The first bytes of the stream named name (any storage), or nothing when there is none.
    std::optional<QByteArray> streamStart(const QString& name, qsizetype bytes) const
    {
        // Entries are 128 bytes each; a partial entry at the end is ignored.
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const char* entry = m_directory.constData() + at;
            const quint16 nameBytes = qFromLittleEndian<quint16>(entry + 0x40);
            // Only entries of type 2 (streams) are considered. The name length counts bytes
            // including the terminating null, so at most 64 bytes, or 32 UTF-16 units.
            if (entry[0x42] != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entryName =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(entry), nameBytes / 2 - 1);
            if (entryName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = qFromLittleEndian<quint32>(entry + 0x74);
            const quint32 size = qFromLittleEndian<quint32>(entry + 0x78);
            // The caller gets at most bytes, and fewer when the stream itself is shorter.
            const qsizetype want = std::min<qsizetype>(bytes, size);
            // Streams smaller than the cutoff read from header offset 0x38 live in the
            // small-stream area and are found through the mini table.
            if (size < m_miniCutoff)
                return chain(start, m_miniFat, want, true);
            return chain(start, m_fat, want, false);
        }
        return std::nullopt;
    }

  private:
    quint16 u16(qsizetype at) const { return qFromLittleEndian<quint16>(m_data.constData() + at); }
    quint32 u32(qsizetype at) const { return qFromLittleEndian<quint32>(m_data.constData() + at); }

    qsizetype sectorOffset(quint32 sector) const
    {
        // Sector n lies at (n + 1) * size because the header takes the first slot; sector 0 of a
        // 512-byte-sector file starts at 512. A sector that does not fit wholly in the file gives
        // -1.
        const qsizetype at = (qsizetype(sector) + 1) * m_sectorSize;
        return at + m_sectorSize <= m_data.size() ? at : -1;
    }

    quint32 entryStart(int index) const
    {
        // The start sector of an entry is at offset 0x74 within it.
        const qsizetype at = qsizetype(index) * 128 + 0x74;
        return at + 4 <= m_directory.size() ? qFromLittleEndian<quint32>(m_directory.constData() + at)
                                            : kEndOfChain;
    }

    // The bytes of a chain of sectors (mini sectors of the small-stream area when mini), up to
    // limit bytes (all when negative). A chain that loops or leaves the file ends there.
    QByteArray chain(quint32 sector, const std::vector<quint32>& table, qsizetype limit, bool mini) const
    {
        QByteArray out;
        const qsizetype unit = mini ? 64 : m_sectorSize;
        size_t steps = 0;
        // A chain cannot be longer than its table, so a loop stops after at most table.size() + 1
        // sectors. The limit is checked before each sector, so reading ends once enough bytes are
        // held.
        while (sector <= kLastRegularSector && steps++ <= table.size() && (limit < 0 || out.size() < limit)) {
            if (mini) {
                // Mini sectors are plain 64-byte offsets into the small-stream area, with no
                // header slot to skip.
                const qsizetype at = qsizetype(sector) * unit;
                if (at + unit > m_miniStream.size())
                    break;
                out.append(m_miniStream.constData() + at, unit);
            } else {
                const qsizetype at = sectorOffset(sector);
                if (at < 0)
                    break;
                out.append(m_data.constData() + at, unit);
            }
            // A next-sector index past the table ends the chain after this sector's bytes.
            if (sector >= table.size())
                break;
            sector = table[sector];
        }
        // Whole units are appended, so the result is cut back: a 100-byte limit over 64-byte mini
        // sectors reads two units, 128 bytes, and keeps 100.
        if (limit >= 0 && out.size() > limit)
            out.truncate(limit);
        return out;
    }

    const QByteArray& m_data;
    qsizetype m_sectorSize = 512;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

// The FILEPASS record among the first records of a BIFF workbook stream.
Method xlsMethod(const QByteArray& stream)
{
    qsizetype at = 0;
    // Each record is a 16-bit id, a 16-bit body length and the body; only the first eight records
    // are examined.
    for (int record = 0; record < 8 && at + 4 <= stream.size(); ++record) {
        const quint16 id = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        const char* body = stream.constData() + at + 4;
        if (id == 0x002F) {
            if (length == 4) // BIFF5 and earlier: key and hash only
                return Method::XlsXor;
            // The 16-bit encryption type must lie wholly within the read bytes.
            if (at + 4 + 2 > stream.size())
                return Method::XlsUnknown;
            const quint16 type = qFromLittleEndian<quint16>(body);
            if (type == 0)
                return Method::XlsXor;
            // Type 1 carries a major and minor version in the next four body bytes, which must
            // also be present.
            if (type != 1 || at + 4 + 6 > stream.size())
                return Method::XlsUnknown;
            const quint16 major = qFromLittleEndian<quint16>(body + 2);
            const quint16 minor = qFromLittleEndian<quint16>(body + 4);
            if (major == 1 && minor == 1)
                return Method::XlsRc4;
            if (major >= 2 && major <= 4 && minor == 2)
                return Method::XlsCryptoApi;
            return Method::XlsUnknown;
        }
        if (id == 0x00E1) // INTERFACEHDR: past the place where FILEPASS stands
            break;
        // Skipping the header and body: a record of length 10 moves at forward by 14.
        at += 4 + length;
    }
    return Method::None;
}

Method ooxmlMethod(const QByteArray& info)
{
    // EncryptionInfo opens with a 16-bit major and minor version; version 4.4 is agile, 2 to 4
    // with minor 2 is standard, and any other version or a stream too short to hold both is
    // OoxmlOther.
    if (info.size() < 4)
        return Method::OoxmlOther;
    const quint16 major = qFromLittleEndian<quint16>(info.constData());
    const quint16 minor = qFromLittleEndian<quint16>(info.constData() + 2);
    if (major == 4 && minor == 4)
        return Method::OoxmlAgile;
    if (major >= 2 && major <= 4 && minor == 2)
        return Method::OoxmlStandard;
    return Method::OoxmlOther;
}

} // namespace

Method of(const QString& hostPath)
{
    QFile file(hostPath);
    // A file that cannot be opened, is shorter than 512 bytes or cannot be mapped gives None, as
    // does a non-compound file or a compound file with none of the three streams.
    if (!file.open(QIODevice::ReadOnly))
        return Method::None;
    // Mapped, not read: only the few sectors that name the method are touched.
    const qint64 size = file.size();
    uchar* mapped = size >= 512 ? file.map(0, size) : nullptr;
    if (!mapped)
        return Method::None;
    // fromRawData does not copy, so data and compound are only valid until the unmap below; each
    // result is a Method value, which outlives the mapping.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
    Method method = Method::None;
    CompoundFile compound(data);
    if (compound.open()) {
        // EncryptionInfo is looked for first, then the BIFF8 stream name Workbook, then the older
        // name Book.
        if (const auto info = compound.streamStart(QStringLiteral("EncryptionInfo"), kStartBytes))
            method = ooxmlMethod(*info);
        else if (const auto book = compound.streamStart(QStringLiteral("Workbook"), kStartBytes))
            method = xlsMethod(*book);
        else if (const auto book5 = compound.streamStart(QStringLiteral("Book"), kStartBytes))
            method = xlsMethod(*book5);
    }
    file.unmap(mapped);
    return method;
}

QString nameOf(Method method)
{
    switch (method) {
    case Method::None:
        // None gives an empty name; both unknown kinds share the same text.
        return {};
    case Method::XlsXor:
        return QStringLiteral("XOR obfuscation");
    case Method::XlsRc4:
        return QStringLiteral("RC4");
    case Method::XlsCryptoApi:
        return QStringLiteral("CryptoAPI RC4");
    case Method::XlsUnknown:
        return QStringLiteral("an unknown method");
    case Method::OoxmlStandard:
        return QStringLiteral("standard encryption");
    case Method::OoxmlAgile:
        return QStringLiteral("agile encryption");
    case Method::OoxmlOther:
        return QStringLiteral("an unknown method");
    }
    return {};
}

bool engineDecrypts(Method method)
{
    switch (method) {
    case Method::XlsXor:
    case Method::XlsRc4:
    case Method::XlsCryptoApi:
    case Method::OoxmlStandard:
    case Method::OoxmlAgile:
        return true;
    // None, XlsUnknown and OoxmlOther fall here, so load refuses an encrypted file of either
    // unknown kind before asking for any password.
    default:
        return false;
    }
}

} // namespace WorkbookEncryption
