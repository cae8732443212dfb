// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CopyingPrinters.h"
#include "platform/Engine.h"
#include "platform/RunTimeError.h"
#include "platform/uno/UnoEngine.h"
#include "support/TestEnvironment.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// One real engine for all tests of a test program: starting the office is what costs, and a
// shared engine is also what the program itself uses. It runs in a private environment (home,
// cache, temp) and prints through CopyingPrinters.
class EngineFixture : public ::testing::Test
{
  protected:
    static TestEnvironment& env();
    static CopyingPrinters& printers();
    static UnoEngine& engine();

    // Windows path text of a fixture workbook.
    static QString fixture(const QString& fileName);
    // Copies a fixture workbook to a path below the test folder; returns its Windows path.
    static QString copyFixture(const QString& fileName, const QString& relativeTarget);

    // The host path where the next print job lands.
    static QString expectJobAt(const QString& name);

    // Runs fn, which must raise a RunTimeError; returns it (a failure is recorded otherwise).
    static RunTimeError raised(const std::function<void()>& fn);

    void SetUp() override;
};

// A small flat-ODF workbook written by the test itself, so that a test can hold exactly the
// sheets (visible, hidden, empty, long) and the print ranges it needs.
struct FlatSheet
{
    QString name;
    QStringList cells; // column A, one row each; "" leaves a row empty
    bool hidden = false;
    QString printRange; // e.g. "A1:A2"; empty for none
};
QByteArray flatWorkbook(const std::vector<FlatSheet>& sheets);

// Runs the gtest main with the engine environment; a missing or broken engine fails the tests.
