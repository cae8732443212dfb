// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <memory>

class EngineProcess;

// Workbooks protected with a password to open, made by the engine itself: a workbook is loaded
// and stored again through the format's export filter with the password. An office process of
// its own does it, so that the engine under test never saw the password before it is asked to
// open the workbook.
class ProtectedWorkbooks
{
  public:
    // Profiles for the writer's office go below profileRoot.
    explicit ProtectedWorkbooks(const QString& profileRoot);
    ~ProtectedWorkbooks();

    // Stores the workbook at sourceHostPath as targetHostPath in the format of its extension
    // (xls or ods: the office's .xlsx export fails to encrypt when headless, and it
    // writes no .xlsb), with the password to open; an empty password stores it without one.
    // Fails the current test when the office does not.
    void save(const QString& sourceHostPath, const QString& targetHostPath, const QString& password);

  private:
    std::unique_ptr<EngineProcess> m_process;
};
