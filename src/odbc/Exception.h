#pragma once

#include <QString>
#include <stdexcept>

// The program's one general error class: a failure that carries nothing but a
// message for the user. The access layer raises it, the connection test raises
// it, and the application's general handler shows its text.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString &Message) : std::runtime_error(Message.toStdString()), FMessage(Message) { }

    QString Message() const { return FMessage; }

private:
    QString FMessage;
};
