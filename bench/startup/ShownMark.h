#pragma once

class QWidget;

// The moment a start-up counts as finished, shared by the application probe
// and the floor program so that both stop their clocks at the same point: once
// the event loop runs after the window was shown (the lists are loaded inside
// the show event), print the monotonic clock in nanoseconds on standard output
// and quit the event loop.
void markShownAndQuit(QWidget &Window);
