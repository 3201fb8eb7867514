#pragma once

#include <QByteArray>

#include <functional>

class QWidget;

// The moment a start-up counts as finished, shared by the application probe
// and the floor program so that both stop their clocks at the same point: once
// the event loop runs after the window was shown (the lists are loaded inside
// the show event), print the monotonic clock in nanoseconds on standard output
// and quit the event loop. Details, when given, adds what the window shows
// (such as row counts) to that line so the benchmark can check it.
void markShownAndQuit(QWidget &Window, std::function<QByteArray()> Details = {});
