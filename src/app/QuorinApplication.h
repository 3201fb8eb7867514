#pragma once

#include <QApplication>

// The application object. Its general error handler: an exception that leaves
// an event handler or slot is shown in an "Error" box and the program carries
// on, since Qt itself cannot let exceptions pass through its event loop.
class TQuorinApplication : public QApplication
{
    Q_OBJECT

public:
    TQuorinApplication(int &argc, char **argv);

    bool notify(QObject *Receiver, QEvent *Event) override;

    // Makes the C library's character type UTF-8 when the environment left
    // it at something else; false when no UTF-8 locale is available.
    static bool EnsureUTF8CharacterType();

    // Shows Message as the general error handler does.
    static void ShowError(const QString &Message);
};
