// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "support/TestEnvironment.h"

#include <QString>
#include <functional>

// Builds real folder trees below a test's temporary root: files, folders, symbolic links,
// permission bits and the user.DOSATTRIB values through which Windows attributes are stored.
class FileTree
{
  public:
    explicit FileTree(const TestEnvironment& env) : m_env(env) {}

    QString host(const QString& relative) const;
    // Windows path text of a path below the root; "" gives the root itself.
    QString win(const QString& relative) const;

    QString dir(const QString& relative) const;
    QString file(const QString& relative, const QByteArray& content = QByteArrayLiteral("x")) const;
    // Stores a Windows attribute value as Samba does, e.g. "0x16".
    void setDosAttrib(const QString& relative, const QByteArray& value) const;
    void symlink(const QString& relative, const QString& target) const;
    void chmod(const QString& relative, unsigned mode) const;

  private:
    const TestEnvironment& m_env;
};

// Runs body so that permission bits apply: when the tests run as root, whom they do not stop,
// in a child process that has given up the capabilities to override them; directly otherwise.
// Returns the text that body returned.
QString runUnprivileged(const std::function<QString()>& body);
