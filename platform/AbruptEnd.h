// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

// How the program ends when it must end at once (a second interrupt from the terminal): no
// clean-up that could block, but nothing half-done left where a user looks. Everything here may
// be called from a signal handler.
namespace AbruptEnd {

// Ends the process with this exit status now, or, while a Hold lives, as soon as the last one
// goes. The process groups registered are killed first.
void request(int exitStatus) noexcept;

// While one lives, a file is being put in place (written beside its final name and renamed): an
// abrupt end waits for it, so that neither a partial file nor its temporary copy is left.
class Hold
{
  public:
    Hold() noexcept;
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// A child process group (the spreadsheet engine and what it started) that must not outlive an
// abrupt end. Forget it once it has ended.
void killOnAbruptEnd(pid_t processGroup) noexcept;
void forget(pid_t processGroup) noexcept;

} // namespace AbruptEnd
