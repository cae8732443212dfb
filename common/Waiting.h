#pragma once

class Ui;

// Waits while the window stays responsive; copes with midnight passing during the wait.
void WaitSeconds(Ui& ui, double seconds);
