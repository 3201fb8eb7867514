#pragma once

#include "dialogs/SelectDriverForm.h"
#include "frames/DriverListFrame.h"

// Header only: for the tests that link both the dialogs and the frames.
namespace TestSupport {

// The driver list frame inside a driver chooser the frames opened.
inline TDriverListFrame *ChooserFrame(const TSelectDriverForm &Chooser)
{
    return qobject_cast<TDriverListFrame *>(Chooser.DriverListWidget());
}

} // namespace TestSupport
