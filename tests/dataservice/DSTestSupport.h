#pragma once

#include "MessageRecorder.h"
#include "TestSupport.h"

#include <QString>
#include <QStringList>

// Helpers shared by the data-service tests.
namespace DSTest {

using TMessageRecorder = TestSupport::TMessageRecorder;
using TScopedEnv = TestSupport::TScopedEnv;

// The lines of a text file, without the last empty one.
QStringList ReadLines(const QString &Path);

// Whether a library of that file name is loaded in this process now.
bool IsLoaded(const QString &LibraryName);

// A text with embedded NULs made readable for failure messages.
QString ShowNuls(const QString &Text);

}   // namespace DSTest
