#pragma once

#include <type_traits>
#include <utility>

// Ends one user action of a frame: the data service's clients are released,
// which closes both iODBC libraries, on whatever way the action is left.
//
// Releasing can fail too (an entry point missing from a broken library). After
// an action that succeeded that failure goes on to the caller; while the
// action is already failing, the action's own error is the one the user must
// see, so a second one from the release is dropped rather than ending the
// program.
void ReleaseDataService();
void ReleaseDataServiceQuietly() noexcept;

namespace DataServiceReleaseDetail {

// Releases quietly when the action leaves by an exception.
class TReleaseOnFailure
{
public:
    TReleaseOnFailure() = default;
    ~TReleaseOnFailure()
    {
        if (FArmed)
            ReleaseDataServiceQuietly();
    }
    TReleaseOnFailure(const TReleaseOnFailure &) = delete;
    TReleaseOnFailure &operator=(const TReleaseOnFailure &) = delete;
    void Dismiss() { FArmed = false; }

private:
    bool FArmed = true;
};

}   // namespace DataServiceReleaseDetail

// Runs Action, then releases the data service; returns what Action returned.
template <class TAction>
decltype(auto) WithRelease(TAction &&Action)
{
    DataServiceReleaseDetail::TReleaseOnFailure Guard;
    if constexpr (std::is_void_v<std::invoke_result_t<TAction &>>) {
        Action();
        Guard.Dismiss();
        ReleaseDataService();
    } else {
        auto Result = Action();
        Guard.Dismiss();
        ReleaseDataService();
        return Result;
    }
}
