#pragma once

#include <QString>

// "SIGSEGV" for 11 and so on; empty for a signal without a known name.
QString SignalName(int Signal);
