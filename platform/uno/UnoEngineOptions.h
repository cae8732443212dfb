// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

// How the engine runs: its office, its profiles, its window system, the deadlines of its calls and
// when its office process is replaced.
struct UnoEngineOptions
{
    // LibreOffice's program folder; empty means the one this program was built against.
    QString officeProgramDir;
    // Folder for the engine's private profiles; empty means "orvelle" in the user's cache folder.
    QString profileRoot;
    // Empty means: with a window system when a display exists, headless otherwise.
    std::optional<bool> headless;
    // Every call into the engine gets a deadline; when it passes the engine is killed and
    // the call fails with a run-time error.
    std::chrono::milliseconds callDeadline{std::chrono::seconds(30)};
    std::chrono::milliseconds openDeadline{std::chrono::seconds(120)};
    std::chrono::milliseconds printDeadline{std::chrono::seconds(600)};
    // The engine process is replaced after this many documents, between two instances, to
    // bound its memory.
    int recycleAfterDocuments = 200;
    // It is also replaced, between two instances, once its resident memory has grown past this
    // (KiB; 0: never): the office keeps much of what its documents used after they close, and
    // the work ahead adds a document of its own on top. Past it, nothing is loaded ahead, since
    // the replacement would throw it away.
    qint64 recycleAboveResidentKiB = 220 * 1024;
};
