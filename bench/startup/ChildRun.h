#pragma once

#include <string>
#include <vector>

// One start-up of a child program that prints the monotonic clock when its
// window is shown (ShownMark.h) and then quits.
struct TChildRun
{
    bool Succeeded = false;
    std::string Error;         // why the run does not count, when it failed
    long long SpawnedAt = 0;   // the monotonic clock just before the spawn, in nanoseconds
    double ShownSeconds = 0;   // from just before the spawn until the window was shown
    double ExitSeconds = 0;    // from just before the spawn until the child was reaped
    long PeakRssKiB = 0;       // the child's peak resident set (ru_maxrss)
    std::string Shows;         // what the child said its window shows
};

// Starts Program (with Arguments in front of it, e.g. a setpriv prefix) in
// Environment, its standard error going to ErrorFile, and waits for it.
TChildRun runChild(const std::vector<std::string> &Command, const std::vector<std::string> &Environment,
                   const std::string &ErrorFile);
