// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class Ui;

// Waits while the window stays responsive; copes with midnight passing during the wait.
void WaitSeconds(Ui& ui, double seconds);
