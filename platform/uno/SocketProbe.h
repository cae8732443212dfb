// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Whether anybody listens on a Unix socket of this user: how a live office is told from the
// file that a dead one left behind.
namespace SocketProbe {

enum class Result
{
    Live,    // a listener accepted the connection
    Dead,    // a socket file of this user that nobody accepts on any more
    Unknown, // no socket of this user there, or it could not be tried
};

// Whether to take the greeting that an office sends every caller before hanging up, so that its
// write never meets a closed connection; not waiting for it makes the probe quicker.
enum class Greeting
{
    Take,
    Skip
};

// Connecting is all; nothing is ever sent.
Result probe(const QString& path, Greeting greeting);

inline bool answers(const QString& path, Greeting greeting)
{
    return probe(path, greeting) == Result::Live;
}

} // namespace SocketProbe
