// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/SettingsStore.h"
#include "platform/ini/IniSettings.h"
#include "support/FakeServices.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

struct YesNoCase
{
    const char16_t* text;
    bool valid;
    bool on;
};

// The runtime's conversion: words in any case, any number; nothing else.
const YesNoCase kYesNoCases[] = {
    {u"True", true, true},  {u"False", true, false}, {u"TRUE", true, true},  {u"false", true, false},
    {u"tRuE", true, true},  {u"1", true, true},      {u"-1", true, true},    {u"0", true, false},
    {u"2", true, true},     {u"0.0", true, false},   {u"1.5", true, true},   {u" True ", true, true},
    {u" 0 ", true, false},  {u"abc", false, false},  {u"", false, false},    {u"Yes", false, false},
    {u"On", false, false},  {u"T", false, false},    {u"nan", false, false}, {u"inf", false, false},
    {u"1 0", false, false},
};

// Checks every row of the table. Accepted texts must convert to the expected value. Rejected texts
// must raise a type-mismatch run-time error and must not return.
TEST(SettingsStore, YesNoConversion)
{
    for (const YesNoCase& c : kYesNoCases) {
        const QString text = QString::fromUtf16(c.text);
        // All rows share one test, so each failure is labelled with the text of its row.
        SCOPED_TRACE(text.toStdString());
        if (c.valid) {
            EXPECT_EQ(SettingsStore::toYesNo(text), c.on);
        } else {
            try {
                SettingsStore::toYesNo(text);
                // Reached only when toYesNo returned normally for a text that should have been
                // rejected.
                ADD_FAILURE() << "no error raised";
            } catch (const RunTimeError& e) {
                EXPECT_EQ(e.number(), ErrorNumber::TypeMismatch);
            }
        }
    }
}

// Runs the same checks on the memory fake and on the real INI store.
class SettingsStoreOnBackend : public ::testing::TestWithParam<bool>
{
  protected:
    // A true parameter gives the INI store and false gives the memory fake. The cast gives both
    // branches of the conditional the same reference type.
    SettingsBackend& backend() { return GetParam() ? static_cast<SettingsBackend&>(m_ini) : m_memory; }

    // Declared first, so it is built before both stores and destroyed after them.
    TestEnvironment m_env;
    IniSettings m_ini;
    MemorySettings m_memory;
};

TEST_P(SettingsStoreOnBackend, AbsentKeyGivesTheDefaultAndStoredTextWins)
{
    SettingsStore store(backend());
    EXPECT_EQ(store.read(SettingsKey::Extension, QStringLiteral("xls")), QStringLiteral("xls"));
    EXPECT_FALSE(store.readIfPresent(SettingsKey::Extension).has_value());
    EXPECT_TRUE(store.readYesNo(QStringLiteral("Option6"), true));
    EXPECT_FALSE(store.readYesNo(QStringLiteral("Option2"), false));

    // An empty stored string still counts as present, so the read returns it and not the default.
    store.write(SettingsKey::Extension, QString());
    EXPECT_EQ(store.read(SettingsKey::Extension, QStringLiteral("xls")), QString());
    store.write(SettingsKey::Location, QStringLiteral("C:\\out\\"));
    EXPECT_EQ(store.read(SettingsKey::Location, QStringLiteral("C:\\desk\\")), QStringLiteral("C:\\out\\"));
}

TEST_P(SettingsStoreOnBackend, YesNoIsWrittenAsWordsUnderTheProgramsSection)
{
    SettingsStore store(backend());
    store.writeYesNo(QStringLiteral("Option9"), true);
    store.writeYesNo(QStringLiteral("Option8"), false);
    // Reads the raw backend text, so the stored words are checked and not only the round trip.
    EXPECT_EQ(
        backend().read(QStringLiteral("Kestrane"), QStringLiteral("Orvelle"), QStringLiteral("Option9")),
        QStringLiteral("True"));
    EXPECT_EQ(
        backend().read(QStringLiteral("Kestrane"), QStringLiteral("Orvelle"), QStringLiteral("Option8")),
        QStringLiteral("False"));
    EXPECT_TRUE(store.readYesNo(QStringLiteral("Option9"), false));
    EXPECT_FALSE(store.readYesNo(QStringLiteral("Option8"), true));
}

TEST_P(SettingsStoreOnBackend, StoredTextThatIsNoYesNoRaisesEvenWithADefault)
{
    SettingsStore store(backend());
    // Both a non-word and an empty text must raise even though readYesNo gets a default. The
    // default is used only when the key is absent.
    for (const QString& bad : {QStringLiteral("abc"), QString()}) {
        store.write(QStringLiteral("Option6"), bad);
        try {
            store.readYesNo(QStringLiteral("Option6"), true);
            ADD_FAILURE() << "no error raised for '" << bad.toStdString() << "'";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::TypeMismatch);
        }
    }
}

// Runs each TEST_P twice, on the memory fake and on the INI store, and names each run after its
// backend.
INSTANTIATE_TEST_SUITE_P(Backends, SettingsStoreOnBackend, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ini" : "Memory"; });

} // namespace
