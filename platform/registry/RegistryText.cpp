// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/registry/RegistryText.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Turns a RegistryHive into its line-based UTF-8 text and back, and loads or replaces the file
// that holds it. write emits one bracketed section per key, followed by quoted, escaped name=value
// lines. read undoes the escaping line by line, skips whatever it cannot parse, and merges
// repeated sections and values through findOrAdd and setValue. load and store wrap these with
// QFile and QSaveFile, so a replacement lands in one rename.
QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    // Backslash, quote, CR, LF and tab get letter escapes; other control characters and DEL become
    // \xHH. For example, character 0x01 is written as \x01.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'"')
            out += QStringLiteral("\\\"");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x") + hex2(u);
        else
            out += c;
    }
    out += u'"';
    return out;
}

// Reads a quoted text starting at pos; on success pos is just past the closing quote.
std::optional<QString> unquote(const QString& line, qsizetype& pos)
{
    // Fails unless pos sits on an opening quote.
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    // A quote ends the text only when unescaped, because the escape branch below consumes the
    // character after each backslash; \" therefore stays inside the text.
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            pos = i + 1;
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the very end of the line leaves nothing to decode, so the whole text is
        // rejected.
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i].unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u'"':
            out += u'"';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'x': {
            bool ok = false;
            // Exactly two hex digits must follow. mid clamps at the line's end, so a trailing \x4
            // yields one digit and fails the size check. \x1F gives code 31, and i then skips both
            // digits.
            const int code = line.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok || line.mid(i + 1, 2).size() != 2)
                return std::nullopt;
            out += QChar(char16_t(code));
            i += 2;
            break;
        }
        // Any other escaped character makes the whole text invalid.
        default:
            return std::nullopt;
        }
    }
    // Running off the line's end without a closing quote is a failure.
    return std::nullopt;
}

QString sectionName(const QString& path)
{
    QString out;
    for (QChar c : path) {
        const char16_t u = c.unicode();
        // % is escaped so sectionPath can tell an escape from a literal percent sign. ] and [ are
        // escaped because read ends a name at the line's last ']'.
        if (u == u'%' || u == u']' || u == u'[' || u < 0x20 || u == 0x7F)
            out += u'%' + hex2(u);
        else
            out += c;
    }
    return out;
}

std::optional<QString> sectionPath(const QString& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != u'%') {
            out += name[i];
            continue;
        }
        // Every % needs two hex digits after it: %5D gives ']', while a name ending in %5 is
        // rejected.
        bool ok = false;
        const QString digits = name.mid(i + 1, 2);
        const int code = digits.toInt(&ok, 16);
        if (!ok || digits.size() != 2)
            return std::nullopt;
        out += QChar(char16_t(code));
        i += 2;
    }
    return out;
}

} // namespace

QByteArray RegistryText::write(const RegistryHive& hive)
{
    // The leading comment line is skipped by read, like any line starting with ';'.
    QString text = QStringLiteral("; HKEY_CURRENT_USER\n");
    for (const RegistryHive::Key& key : hive.keys) {
        // Sections follow the hive's key order, each after a blank line, and values keep their
        // order within their key.
        text += u'\n' + (u'[' + sectionName(key.path) + u']') + u'\n';
        for (const RegistryHive::Value& v : key.values)
            text += quoted(v.name) + u'=' + quoted(v.text) + u'\n';
    }
    return text.toUtf8();
}

RegistryHive RegistryText::read(const QByteArray& content)
{
    RegistryHive hive;
    RegistryHive::Key* current = nullptr;
    // Splitting on \n and chopping a trailing \r below accepts both LF and CRLF line endings.
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // The last ']' closes the name, so anything after it is ignored. close > 0 holds
            // whenever a ']' exists, and "[]" yields the root path "".
            const qsizetype close = line.lastIndexOf(u']');
            const auto path = close > 0 ? sectionPath(line.mid(1, close - 1)) : std::nullopt;
            // current is cleared before decoding, so values under a section whose name fails to
            // decode are dropped rather than added to the previous key.
            current = nullptr;
            if (!path)
                continue;
            current = &hive.findOrAdd(*path);
            continue;
        }
        // Value lines before any valid section have no key to go into.
        if (!current)
            continue;
        qsizetype pos = 0;
        const auto name = unquote(line, pos);
        // A value line must be a quoted name, '=', then quoted text with nothing after it, as in
        // "BypassSaveAs"="1". A space around '=' makes the line unparseable.
        if (!name || pos >= line.size() || line[pos] != u'=')
            continue;
        ++pos;
        const auto text = unquote(line, pos);
        if (!text || pos != line.size())
            continue;
        // A repeated name merges into the first spelling, and the later text wins.
        current->setValue(*name, *text);
    }
    return hive;
}

std::optional<RegistryHive> RegistryText::load(const QString& filePath)
{
    QFile file(filePath);
    // A missing file reads as an empty hive, not an error, so the first write starts from nothing.
    if (!file.exists())
        return RegistryHive();
    // A file that exists but cannot be opened gives nothing, which callers can tell apart from an
    // empty registry.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read(file.readAll());
}

bool RegistryText::store(const QString& filePath, const RegistryHive& hive, QString* errorText)
{
    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit, so the printer reading concurrently never sees a truncated file, and a full disk
    // leaves the previous values in place.
    QSaveFile file(filePath);
    const auto failed = [&] {
        if (errorText)
            *errorText = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    const QByteArray content = write(hive);
    // On a short write the error text is taken first, then the temporary file is discarded,
    // leaving the target's old content untouched.
    if (file.write(content) != content.size()) {
        failed();
        file.cancelWriting();
        return false;
    }
    // commit does the rename. When it fails, failed() records the reason and supplies the false
    // result.
    return file.commit() || failed();
}
