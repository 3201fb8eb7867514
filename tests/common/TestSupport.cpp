#include "TestSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdlib>

namespace TestSupport {

void waitForIdle(int Milliseconds)
{
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}

QString binaryDir()
{
    return QString::fromLocal8Bit(qgetenv("QUORIN_TEST_BINARY_DIR"));
}

} // namespace TestSupport
