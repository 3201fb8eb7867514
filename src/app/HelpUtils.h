#pragma once

#include <QString>
#include <functional>

// Opens URL in the user's default application; "http://" is put in front of
// anything that does not already start with "http".
void OpenURL(const QString &URL);
// Opens a new message to Address in the user's mail program.
void MailTo(const QString &Address);
// Hands URL to the desktop's URL service as it is; a failure is ignored.
void UnixOpenURL(const QString &URL);

// Test seam: while set, UnixOpenURL passes its URL here instead of to the
// desktop. Returns the previous opener; an empty one restores the desktop.
using TURLOpener = std::function<void(const QString &URL)>;
TURLOpener SetURLOpenerForTesting(TURLOpener Opener);
