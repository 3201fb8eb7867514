/*
 * Appends one line per call to the file that QUORIN_FAKE_RECORD names, and reads environment
 * variables as text, empty when unset.
 */
#include "FakeRecord.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace FakeRecord {

void Write(const std::string &Line)
{
    const std::string Path = Env("QUORIN_FAKE_RECORD");
    if (Path.empty())
        return;
    // The file is opened in append mode and closed after each line, so every line is flushed
    // before the next call is recorded.
    const std::unique_ptr<FILE, int (*)(FILE *)> File(std::fopen(Path.c_str(), "a"), &std::fclose);
    if (File)
        std::fprintf(File.get(), "%s\n", Line.c_str());
}

std::string Env(const char *Name)
{
    const char *Value = std::getenv(Name);
    return Value ? std::string(Value) : std::string();
}

} // namespace FakeRecord
