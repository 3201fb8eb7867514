/*
 * Encode writes the layout the header describes; Decode reads it back and refuses the input at the
 * first check that fails, so what it returns always has the field count its kind demands and no
 * bytes left over.
 */
#include "isolation/ConnectionWire.h"

namespace ConnectionWire {

namespace {

constexpr char Magic[] = {'Q', 'C', 'T', 'P'};
// Eight bytes: four of magic, the version, the kind and the two-byte field count. A Failed message
// with the field "ab" encodes to these 8, then 4 length bytes, then 2 text bytes: 14 in all.
constexpr qsizetype HeaderSize = sizeof(Magic) + 1 + 1 + 2;

void AppendLittleEndian(QByteArray &Out, uint32_t Value, int Bytes)
{
    for (int I = 0; I < Bytes; ++I)
        Out.append(char((Value >> (8 * I)) & 0xFF));
}

uint32_t ReadLittleEndian(const QByteArray &Data, qsizetype At, int Bytes)
{
    uint32_t Value = 0;
    for (int I = 0; I < Bytes; ++I)
        Value |= uint32_t(uint8_t(Data[At + I])) << (8 * I);
    return Value;
}

int FieldCountOf(TKind Kind)
{
    switch (Kind) {
    case TKind::Request:
        return 3;
    case TKind::Connected:
        return 5;
    case TKind::Failed:
        return 1;
    case TKind::CheckLibrary:
        return 2;
    case TKind::LibraryReport:
        return 3;
    }
    // Reached when Decode casts a byte that names no kind; -1 matches no count, so such input is
    // refused.
    return -1;
}

}   // namespace

QByteArray Encode(const TMessage &Message)
{
    QByteArray Out(Magic, sizeof(Magic));
    Out.append(char(Version));
    Out.append(char(Message.Kind));
    AppendLittleEndian(Out, uint32_t(Message.Fields.size()), 2);
    for (const QString &Field : Message.Fields) {
        const QByteArray Bytes = Field.toUtf8();
        AppendLittleEndian(Out, uint32_t(Bytes.size()), 4);
        Out.append(Bytes);
    }
    return Out;
}

std::optional<TMessage> Decode(const QByteArray &Data)
{
    if (Data.size() < HeaderSize || Data.size() > MaxMessageSize)
        return std::nullopt;
    if (!Data.startsWith(QByteArray(Magic, sizeof(Magic))) || uint8_t(Data[4]) != Version)
        return std::nullopt;
    TMessage Message;
    Message.Kind = TKind(uint8_t(Data[5]));
    const uint32_t Count = ReadLittleEndian(Data, 6, 2);
    if (FieldCountOf(Message.Kind) != int(Count))
        return std::nullopt;
    qsizetype At = HeaderSize;
    for (uint32_t I = 0; I < Count; ++I) {
        if (Data.size() - At < 4)
            return std::nullopt;
        const uint32_t Length = ReadLittleEndian(Data, At, 4);
        At += 4;
        // Compared with the bytes left rather than At + Length, so a length near the 32-bit limit
        // cannot wrap around and pass.
        if (Length > uint32_t(Data.size() - At))
            return std::nullopt;
        Message.Fields.append(QString::fromUtf8(Data.constData() + At, qsizetype(Length)));
        At += Length;
    }
    if (At != Data.size())
        return std::nullopt;
    return Message;
}

}   // namespace ConnectionWire
