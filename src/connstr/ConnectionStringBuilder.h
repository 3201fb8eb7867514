#pragma once

#include <QString>
#include <array>
#include <cstdint>

// 256 bits, bit c standing for the 8-bit character with code c.
using TCharSet = std::array<uint8_t, 32>;

bool CharInSet(char C, const TCharSet &Set);

// Quoting of values placed into key=value items of a connection string or an
// attribute list. Values are treated as their UTF-8 bytes. The operations are
// class-level; a derived builder may change what counts as already quoted and
// which characters force quoting, and QuoteValue/NeedQuoteValue of that class
// then follow (call them through an instance of it).
class TConnectionStringBuilder
{
public:
    virtual ~TConnectionStringBuilder() = default;

    virtual bool IsQuotedValue(const QString &Value) const;
    virtual TCharSet SpecCharsForQuotation() const;
    bool NeedQuoteValue(const QString &Value) const;
    QString QuoteValue(const QString &Value) const;

    // The base builder's rules, as the application uses them.
    static QString Quote(const QString &Value);
};
