#pragma once

#include "fakes/TestEnvironment.h"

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
    // Lets an unprivileged user reach the tree (the temporary folder is private to its owner).
    void openToEveryone() const;

private:
    const TestEnvironment& m_env;
};

// Runs body without root's privileges when the tests run as root (permission bits do not
// stop root), in a child process as the user nobody; runs it directly otherwise. Returns
// the text that body returned.
QString runUnprivileged(const std::function<QString()>& body);
