#pragma once

#include <QString>

// How an operation of the data service ended: done, or failed with the
// message for the user and the file it concerns (empty when it concerns
// several or none). The frame shows a failure in the one error box.
class [[nodiscard]] TOutcome
{
public:
    TOutcome() = default;
    static TOutcome Failed(const QString &Message, const QString &File = QString())
    {
        TOutcome Outcome;
        Outcome.FFailed = true;
        Outcome.FMessage = Message;
        Outcome.FFile = File;
        return Outcome;
    }
    // Done unless Done is false; then failed with Message.
    static TOutcome From(bool Done, const QString &Message, const QString &File = QString())
    {
        return Done ? TOutcome() : Failed(Message, File);
    }

    explicit operator bool() const { return !FFailed; }
    const QString &Message() const { return FMessage; }
    const QString &File() const { return FFile; }

private:
    bool FFailed = false;
    QString FMessage;
    QString FFile;
};
