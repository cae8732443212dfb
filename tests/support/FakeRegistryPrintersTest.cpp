// SPDX-License-Identifier: GPL-3.0-or-later

// The registry and printers fakes stand in for the real ones in the program's unit tests: these
// pin what the tests rely on (values readable after the hand-over, calls that fail on cue
// changing nothing, jobs kept as handed over).

#include "support/FakePrinters.h"
#include "support/FakeRegistry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The same sub-key as bytes, as createKeyEx takes it, and as text, as queryString looks it up.
const QByteArray kKey = QByteArrayLiteral("Software\\Kestrane PDF Writer");
const QString kKeyText = QStringLiteral("Software\\Kestrane PDF Writer");

TEST(FakeRegistryTest, WhatIsWrittenUnderAnOpenKeyIsReadBack)
{
    FakeRegistry registry;
    RegKey key = 0;
    ASSERT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, kKey, 0, 0x3F, &key), 0);
    // The length 8 cuts off the trailing "XX", which the read below must not show.
    EXPECT_EQ(registry.setValueEx(key, "OutputFile", REG_SZ_TYPE, "C:\\a.pdfXX", 8), 0);
    EXPECT_EQ(registry.closeKey(key), 0);
    // Read after closeKey: the value outlives the handle.
    EXPECT_EQ(registry.queryString(kKeyText, QStringLiteral("OutputFile")), QStringLiteral("C:\\a.pdf"));
    EXPECT_EQ(registry.queryString(kKeyText, QStringLiteral("BypassSaveAs")), std::nullopt);
    // This set still appears in calls although it answers 6.
    EXPECT_EQ(registry.setValueEx(key, "BypassSaveAs", REG_SZ_TYPE, "1", 1), 6) << "the key is closed";
    RegKey other = 0;
    // Any root but the current user's answers 2 and opens nothing.
    EXPECT_EQ(registry.createKeyEx(0x80000002u, kKey, 0, 0x3F, &other), 2) << "only the user's keys";
    // Failed calls are recorded in order with the rest, and handle and access print in lowercase
    // hexadecimal.
    EXPECT_EQ(registry.calls,
              (QStringList{QStringLiteral("create 80000001 Software\\Kestrane PDF Writer 0 3f"),
                           QStringLiteral("set 2a OutputFile 1 8"), QStringLiteral("close 2a"),
                           QStringLiteral("set 2a BypassSaveAs 1 1"),
                           QStringLiteral("create 80000002 Software\\Kestrane PDF Writer 0 3f")}));
}

TEST(FakeRegistryTest, ACallThatFailsHereAnswersItsCodeAndChangesNothing)
{
    FakeRegistry registry;
    // A prefix that matches only the OutputFile set, so the BypassSaveAs set on the same handle
    // still succeeds.
    registry.failing = QStringLiteral("set 2a OutputFile");
    RegKey key = 0;
    ASSERT_EQ(registry.createKeyEx(HKEY_CURRENT_USER_KEY, kKey, 0, 0x3F, &key), 0);
    // 33 is the default failingAnswer.
    EXPECT_EQ(registry.setValueEx(key, "OutputFile", REG_SZ_TYPE, "C:\\a.pdf", 8), 33);
    EXPECT_EQ(registry.setValueEx(key, "BypassSaveAs", REG_SZ_TYPE, "1", 1), 0);
    EXPECT_EQ(registry.queryString(kKeyText, QStringLiteral("OutputFile")), std::nullopt);
    EXPECT_EQ(registry.queryString(kKeyText, QStringLiteral("BypassSaveAs")), QStringLiteral("1"));

    FakeRegistry unused = FakeRegistry::unused();
    RegKey none = 0;
    EXPECT_EQ(unused.createKeyEx(HKEY_CURRENT_USER_KEY, kKey, 0, 0x3F, &none), 5);
    // A refused open leaves the caller's handle untouched.
    EXPECT_EQ(none, 0u);
    // Handle 0x2A is passed without any open: the answer 5 comes before the handle check that
    // would give 6.
    EXPECT_EQ(unused.setValueEx(0x2A, "OutputFile", REG_SZ_TYPE, "C:\\a.pdf", 8), 5);
    EXPECT_EQ(unused.closeKey(0x2A), 5);
    EXPECT_TRUE(unused.keys.isEmpty());
}

TEST(FakePrintersTest, JobsAreKeptAsHandedOverUnlessPrintingFailsHere)
{
    TestEnvironment env;
    FakePrinters printers;
    printers.list = {FakePrinters::pdfWriter()};
    // A real file on disk, because print reads the job file's content at hand-over.
    const QString job = env.writeFile(QStringLiteral("job.pdf"), QByteArrayLiteral("%PDF-1.4"));
    printers.print(QStringLiteral("Kestrane PDF Writer"), job, QStringLiteral("Q1.xlsx"));
    ASSERT_EQ(printers.received.size(), 1);
    EXPECT_EQ(printers.received[0].device, QStringLiteral("Kestrane PDF Writer"));
    EXPECT_EQ(printers.received[0].document, QStringLiteral("Q1.xlsx"));
    EXPECT_EQ(printers.received[0].content, QByteArrayLiteral("%PDF-1.4"));

    // With printFails set, print throws before keeping anything, so received stays at one job.
    printers.printFails = RunTimeError::pathFileAccessError();
    EXPECT_THROW(printers.print(QStringLiteral("Kestrane PDF Writer"), job, QStringLiteral("Q2.xlsx")),
                 RunTimeError);
    EXPECT_EQ(printers.received.size(), 1);
    printers.listFails = RunTimeError::permissionDenied();
    EXPECT_THROW(printers.installed(), RunTimeError);

    // listOnly lists the given printers but turns every print into a failure.
    FakePrinters listOnly = FakePrinters::listOnly({FakePrinters::pdfWriter()});
    ASSERT_EQ(listOnly.installed().size(), 1);
    EXPECT_EQ(listOnly.installed()[0].port, QStringLiteral("CPW2:"));
    // A try block rather than EXPECT_THROW, so that the error's description can be checked too.
    try {
        listOnly.print(QStringLiteral("Kestrane PDF Writer"), job, QStringLiteral("Q1.xlsx"));
        ADD_FAILURE() << "printed";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("printers not available in this test"));
    }
    // The failed print kept nothing.
    EXPECT_TRUE(listOnly.received.isEmpty());
}

} // namespace
