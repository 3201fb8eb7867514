#include "MessageRecorder.h"
#include "app/QuorinApplication.h"
#include "odbc/Exception.h"

#include <QTest>
#include <QTimer>

#include <clocale>
#include <langinfo.h>
#include <stdexcept>

namespace {

// An object whose event handler fails the way a frame's load can.
class TThrowingObject : public QObject
{
public:
    TThrowingObject(bool GeneralError, const QString &Message) : FGeneralError(GeneralError), FMessage(Message) { }
    bool event(QEvent *Event) override
    {
        if (Event->type() != QEvent::User)
            return QObject::event(Event);
        Throw();
    }
    [[noreturn]] void Throw() const
    {
        if (FGeneralError)
            throw Exception(FMessage);
        throw std::runtime_error(FMessage.toStdString());
    }

private:
    bool FGeneralError;
    QString FMessage;
};

}   // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // The driver manager converts wide text for ANSI drivers with the C
    // library's character type; a "C" locale left by the environment would cut
    // connection strings at their first non-ASCII character.
    void characterTypeBecomesUTF8();

    // An exception that leaves an event handler (a posted event's or a timer's)
    // is shown in an "Error" box and the event loop carries on with the next
    // event.
    void exceptionLeavingAnEventHandlerIsShownAndTheLoopGoesOn_data();
    void exceptionLeavingAnEventHandlerIsShownAndTheLoopGoesOn();
};

void TestApplication::characterTypeBecomesUTF8()
{
    QVERIFY(std::setlocale(LC_CTYPE, "C"));
    QVERIFY(QByteArray(nl_langinfo(CODESET)) != "UTF-8");
    QVERIFY(TQuorinApplication::EnsureUTF8CharacterType());
    QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
}

void TestApplication::exceptionLeavingAnEventHandlerIsShownAndTheLoopGoesOn_data()
{
    QTest::addColumn<bool>("generalError");
    QTest::addColumn<bool>("fromTimer");
    QTest::addColumn<QString>("message");

    QTest::newRow("the program's error class, posted event") << true << false << "Cannot load the library";
    QTest::newRow("a standard exception, posted event") << false << false << "out of range";
    QTest::newRow("the program's error class, timer") << true << true << "libiodbc.so.2 can't be loaded";
}

void TestApplication::exceptionLeavingAnEventHandlerIsShownAndTheLoopGoesOn()
{
    QFETCH(bool, generalError);
    QFETCH(bool, fromTimer);
    QFETCH(QString, message);

    TestSupport::TMessageRecorder Messages;
    TThrowingObject Target(generalError, message);
    if (fromTimer) {
        QTimer::singleShot(0, &Target, [&Target] { Target.Throw(); });
    } else {
        QCoreApplication::postEvent(&Target, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&Target, QEvent::User);
    }
    bool LaterEventRan = false;
    QTimer::singleShot(5, &Target, [&] { LaterEventRan = true; });
    QTRY_VERIFY(LaterEventRan);

    QCOMPARE(Messages.Shown.size(), 1);
    QCOMPARE(Messages.Shown.first().Caption, QStringLiteral("Error"));
    QCOMPARE(Messages.Shown.first().Text, message);
    QCOMPARE(Messages.Shown.first().Icon, QMessageBox::Critical);
    QCOMPARE(Messages.Shown.first().Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    TestApplication Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_application.moc"
