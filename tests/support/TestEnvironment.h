// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QTemporaryDir>

// A private home for one test: XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_DIRS,
// HOME and TMPDIR point into a fresh temporary folder, so no test touches the real user's
// settings, registry file or printer list, nor sees the printers a package installed for everyone. The
// previous values come back when it goes.
class TestEnvironment
{
  public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    // The host path of the temporary root, and a folder below it (created).
    QString root() const;
    QString mkdir(const QString& relative) const;
    // Writes a file below the root (folders created); returns its host path.
    QString writeFile(const QString& relative, const QByteArray& content = {}) const;
    // Windows path text for a host path below the root.
    static QString windowsPath(const QString& hostPath);
    // A file or folder below the root whose relative host path is these bytes, which need not
    // be UTF-8 (a name written by a system with another code page); its folder must exist.
    // Removed with the root, children first, since Qt cannot name it to remove it.
    void writeRawFile(const QByteArray& relative, const QByteArray& content = QByteArrayLiteral("x"));
    void mkdirRaw(const QByteArray& relative);

  private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, bool>> m_raw; // host path, is a folder
    QList<QPair<QByteArray, QByteArray>> m_saved;
};
