#include "TestSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdlib>

namespace TestSupport {

TScopedEnv::TScopedEnv(const char *Name, const QByteArray &Value)
    : FName(Name), FOld(qgetenv(Name)), FWasSet(qEnvironmentVariableIsSet(Name))
{
    if (Value.isEmpty())
        qunsetenv(Name);
    else
        qputenv(Name, Value);
}

TScopedEnv::~TScopedEnv()
{
    if (FWasSet)
        qputenv(FName.constData(), FOld);
    else
        qunsetenv(FName.constData());
}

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
