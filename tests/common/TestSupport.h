#pragma once

#include <QString>

namespace TestSupport {

// Runs the event loop until it is about to wait at least once, so that
// idle-time work (action updates) has happened.
void waitForIdle(int Milliseconds = 20);

// The build tree, where the tests' own fake libraries are built.
QString binaryDir();

} // namespace TestSupport
