#pragma once
// The answer of every poster, stock move and cost-layer routine: 0 done, −1 declined by the user,
// every other code one failure with one message that only the dispatcher shows.
#include "platform/Currency.h"
#include "platform/UserService.h"

#include <QString>
#include <stdexcept>

namespace kv {

enum class PostResult : int {
    Declined = -1,
    Done = 0,
    Failed = 1,
    NotRegistered = 2,
    QuantityShort = 3,
    PositionHasGoods = 4,
    NotAtPosition = 5,
    CodeDiffers = 6,
    CodeExists = 7,
    ValueTooLong = 9,
    SamePosition = 10,
    CancelUnavailable = 11,
    SharingConflict = 12,
    RelatedMissing = 13,
    OffsetQuantityShort = 14,
    OffsetValueShort = 15,
    SeriesShort = 16,
    LaterRelated = 17,
    KitInProcessing = 18,
};

inline int code(PostResult r) { return static_cast<int>(r); }

// The message of a result code; empty for 0 and −1. Code 3 needs the quantity found at the position
// (LastStockQty) and the unit of the line; codes outside the table read as the general failure.
QString postResultMessage(PostResult result, Currency lastStockQty = {}, const QString &unit = {});
// Warning for the general failure (1, 8 and unknown codes), information for the others.
MsgIcon postResultIcon(PostResult result);
// The question asked instead of the message of code 2 when the line would bring goods in.
QString notRegisteredQuestion();

// A failure of the engine's own, carrying the number, source and text the old run time gave it
// (object errors use the object-error base −2147221504 plus the number).
class EngineError : public std::runtime_error
{
public:
    static constexpr int ObjectErrorBase = -2147221504;

    EngineError(int number, const QString &source, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_source(source),
          m_description(description) {}
    int number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }

private:
    int m_number;
    QString m_source;
    QString m_description;
};

// Turns whatever a poster's own step raised into its result: a value too long for its field or an
// amount beyond the range is 9, another workstation holding the file past the bound 12, everything
// else 1. Call only inside a catch block.
PostResult resultOfCurrentException();
// The text of the exception being handled, for a message. Call only inside a catch block.
QString currentExceptionText();

} // namespace kv
