// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/PathHelpers.h"
#include "platform/RunTimeError.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace {

// One input and its expected output, as UTF-16 literals.
struct TextCase
{
    const char16_t* input;
    const char16_t* expected;
};

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The name is the text after the last backslash: a path ending in one gives an empty name, and a
// path without one gives the whole text.
TEST(PathHelpers, FileNameOfPath)
{
    const TextCase cases[] = {
        {u"C:\\dir\\", u""}, {u"book.xls", u"book.xls"}, {u"C:\\Data\\Q1.xlsx", u"Q1.xlsx"}, {u"", u""}};
    for (const auto& c : cases)
        EXPECT_EQ(FileNameOfPath(s(c.input)), s(c.expected)) << s(c.input).toStdString();
}

// The folder keeps everything up to and including the last backslash; without one it is empty.
TEST(PathHelpers, FolderOfPath)
{
    const TextCase cases[] = {{u"book.xls", u""},
                              {u"C:\\", u"C:\\"},
                              {u"C:\\Data\\Q1.xlsx", u"C:\\Data\\"},
                              {u"\\\\srv\\s\\a.xls", u"\\\\srv\\s\\"}};
    for (const auto& c : cases)
        EXPECT_EQ(FolderOfPath(s(c.input)), s(c.expected)) << s(c.input).toStdString();
}

// The cut is at the last dot anywhere in the path, even inside a folder name, so "C:\my.dir\book"
// gives "C:\my"; a dot in the first position is not cut.
TEST(PathHelpers, StripExtension)
{
    const TextCase cases[] = {{u".xls", u".xls"},
                              {u"a.b.c", u"a.b"},
                              {u"C:\\my.dir\\book", u"C:\\my"},
                              {u"Q1.report.xlsx", u"Q1.report"},
                              {u"noext", u"noext"},
                              {u"", u""}};
    for (const auto& c : cases)
        EXPECT_EQ(StripExtension(s(c.input)), s(c.expected)) << s(c.input).toStdString();
}

// As the cases show, each adjacent pair of backslashes becomes one, scanning left to right, so 3
// give 2, 4 give 2 and 5 give 3. A result that starts with a single backslash gets a second one,
// as "\x" shows.
TEST(PathHelpers, CollapseBackslashes)
{
    const TextCase cases[] = {
        {u"C:\\a\\\\b.xls", u"C:\\a\\b.xls"},
        {u"\\\\\\srv\\share\\\\x", u"\\\\srv\\share\\x"},
        {u"\\x", u"\\\\x"},
        {u"C:\\a\\\\\\b", u"C:\\a\\\\b"},         // three become two
        {u"C:\\a\\\\\\\\b", u"C:\\a\\\\b"},       // four become two
        {u"C:\\a\\\\\\\\\\b", u"C:\\a\\\\\\b"},   // five become three
        {u"\\\\\\\\", u"\\\\"},                   // all backslashes
        {u"C:\\\\Book1.xlsx", u"C:\\Book1.xlsx"}, // drive root joined with "\"
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollapseBackslashes(s(c.input)), s(c.expected)) << s(c.input).toStdString();
}

// The backslash lands at position 32768, one past the largest position, so the error is Overflow.
TEST(PathHelpers, PositionsBeyond32767Overflow)
{
    const QString longName = QString(32767, u'a') + QStringLiteral("\\b.x");
    try {
        FolderOfPath(longName);
        FAIL() << "no overflow";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::Overflow);
    }
    EXPECT_THROW(StripExtension(longName), RunTimeError);
    // The last position that fits still works.
    const QString fits = QString(32766, u'a') + QStringLiteral("\\");
    EXPECT_EQ(FolderOfPath(fits), fits);
    EXPECT_EQ(StripExtension(QString(32766, u'a') + QStringLiteral(".x")), QString(32766, u'a'));
}

} // namespace
