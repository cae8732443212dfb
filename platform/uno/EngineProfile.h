// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/RunTimeError.h"

#include <QByteArray>
#include <QString>

// The engine's private profile: one of a few numbered slots under the profile root, held by a
// lock for as long as this program runs (two office processes must never share a profile), and
// seeded so that the office never asks the absent user anything.
class EngineProfile
{
  public:
    explicit EngineProfile(QString root);
    ~EngineProfile();
    EngineProfile(const EngineProfile&) = delete;
    EngineProfile& operator=(const EngineProfile&) = delete;

    // Claims a free slot, once. Raises RunTimeError.
    void claim();
    // Adds the settings that spare the office its first-start work and its questions.
    void seed(const QString& officeProgramDir);
    // Ends any office still running on this profile (one that outlived an earlier run of ours):
    // a second office on the same profile would only hand its arguments over to it and end.
    void endStrays() const;

    QString dir() const { return m_dir; }
    // The office's command-line argument that selects this profile.
    QByteArray argument() const;

  private:
    QString m_root;
    QString m_dir;
    int m_lock = -1;
};

// True when path is a folder of this user that only this user can reach (it is made so when it
// can be).
bool ownedPrivateFolder(const QString& path);

// The failure to start the engine, for the reason why.
RunTimeError engineStartError(const QString& why);
