#pragma once

#include "widgets/MessageDialog.h"

#include <QList>
#include <functional>

namespace TestSupport {

// Answers message boxes instead of a person and keeps what would have been
// shown, for as long as it lives. Boxes with only OK are answered OK; every
// other box takes the next of Answers, or No when none is left (the program
// acts on a question only when it is answered Yes).
class TMessageRecorder
{
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TMessageRecorder(const TMessageRecorder &) = delete;
    TMessageRecorder &operator=(const TMessageRecorder &) = delete;

    QList<QMessageBox::StandardButton> Answers;
    QList<TMessageRequest> Shown;
    // Runs while a box is "shown", e.g. to look at the dialog under it.
    std::function<void(const TMessageRequest &)> OnShown;

private:
    TBoxReports FReports;
    TMessageHook FPrevious;
};

}   // namespace TestSupport
