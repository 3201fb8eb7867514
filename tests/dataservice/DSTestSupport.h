#pragma once

#include "TestSupport.h"

#include "dataservice/MessageDialog.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Helpers shared by the data-service tests.
namespace DSTest {

// Answers every message box with OK and keeps what would have been shown.
class TMessageRecorder
{
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TMessageRecorder(const TMessageRecorder &) = delete;
    TMessageRecorder &operator=(const TMessageRecorder &) = delete;

    QList<TMessageRequest> Shown;

private:
    TMessageHook FPrevious;
};

using TScopedEnv = TestSupport::TScopedEnv;

// The lines of a text file, without the last empty one.
QStringList ReadLines(const QString &Path);

// Whether a library of that file name is loaded in this process now.
bool IsLoaded(const QString &LibraryName);

// A text with embedded NULs made readable for failure messages.
QString ShowNuls(const QString &Text);

} // namespace DSTest
