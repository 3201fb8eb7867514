/*
 * Installs a message hook for the recorder's lifetime, records and answers every request through
 * it, and puts the earlier hook back in the destructor.
 */
#include "MessageRecorder.h"

namespace TestSupport {

TMessageRecorder::TMessageRecorder()
{
    FPrevious = SetMessageHook([this](const TMessageRequest &Request) {
        Shown.append(Request);
        if (OnShown)
            OnShown(Request);
        if (Request.Buttons == QMessageBox::Ok)
            return QMessageBox::Ok;
        return Answers.isEmpty() ? QMessageBox::No : Answers.takeFirst();
    });
}

TMessageRecorder::~TMessageRecorder()
{
    SetMessageHook(std::move(FPrevious));
}

}   // namespace TestSupport
