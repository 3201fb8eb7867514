#pragma once

#include <string>
#include <string_view>

// Shared by the fake libraries of the data-service tests: both write the
// calls they receive, one line each, into the file named by
// QUORIN_FAKE_RECORD, so a test sees the driver manager's and the
// installer's calls in the order the service made them.
namespace FakeRecord {

void Write(const std::string &Line);

// The environment variable's text, empty when unset.
std::string Env(const char *Name);

// Items of Text separated by Separator, empty items kept.
template <typename TCallback>
void ForEachItem(std::string_view Text, char Separator, TCallback Callback)
{
    if (Text.empty())
        return;
    size_t Start = 0;
    for (;;) {
        const size_t End = Text.find(Separator, Start);
        Callback(Text.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start));
        if (End == std::string_view::npos)
            return;
        Start = End + 1;
    }
}

} // namespace FakeRecord
