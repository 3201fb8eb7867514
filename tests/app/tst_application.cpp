#include "odbc/Exception.h"
#include "dataservice/MessageDialog.h"
#include "app/QuorinApplication.h"

#include <QTest>
#include <QTimer>

#include <clocale>
#include <langinfo.h>

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // The driver manager converts wide text for ANSI drivers with the C
    // library's character type; a "C" locale left by the environment would cut
    // connection strings at their first non-ASCII character.
    void characterTypeBecomesUTF8();

    // An exception that leaves an event handler is shown in an "Error" box and
    // the event loop carries on with the next event.
    void exceptionLeavingAnEventHandlerIsShownAndTheLoopGoesOn();
};

void TestApplication::characterTypeBecomesUTF8()
{
    QVERIFY(std::setlocale(LC_CTYPE, "C"));
    QVERIFY(QByteArray(nl_langinfo(CODESET)) != "UTF-8");
    QVERIFY(TQuorinApplication::EnsureUTF8CharacterType());
    QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
}

void TestApplication::exceptionLeavingAnEventHandlerIsShownAndTheLoopGoesOn()
{
    QList<TMessageRequest> Shown;
    const TMessageHook Previous = SetMessageHook([&](const TMessageRequest &Request) {
        Shown.append(Request);
        return QMessageBox::Ok;
    });
    bool LaterEventRan = false;
    QTimer::singleShot(0, this, [] { throw Exception(QStringLiteral("libiodbc.so.2 can't be loaded")); });
    QTimer::singleShot(5, this, [&] { LaterEventRan = true; });
    QTRY_VERIFY(LaterEventRan);
    SetMessageHook(Previous);

    QCOMPARE(Shown.size(), 1);
    QCOMPARE(Shown.first().Caption, QStringLiteral("Error"));
    QCOMPARE(Shown.first().Text, QStringLiteral("libiodbc.so.2 can't be loaded"));
    QCOMPARE(Shown.first().Icon, QMessageBox::Critical);
    QCOMPARE(Shown.first().Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    TestApplication Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_application.moc"
