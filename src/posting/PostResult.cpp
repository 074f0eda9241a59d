/*
 * Turns result codes into the text and icon the user sees, and exceptions into result codes or
 * texts. The text and the icon come from two separate switches over the same enum, so a new code
 * needs a case in both. The exception half rethrows whatever is being handled and sorts it by type
 * in its catch clauses. Nothing is kept between calls.
 */
#include "posting/PostResult.h"

#include "platform/DbError.h"

#include <exception>
#include <stdexcept>

namespace kv {

QString postResultMessage(PostResult result, Currency lastStockQty, const QString &unit)
{
    switch (result) {
    case PostResult::Declined:
    case PostResult::Done:
        return {};
    case PostResult::NotRegistered:
        return QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!");
    case PostResult::QuantityShort:
        // The quantity and unit come from the caller. With an empty unit the space stays in front
        // of the closing full stop.
        return QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:") + lastStockQty.toString()
               + QLatin1Char(' ') + unit + QLatin1Char('.');
    case PostResult::PositionHasGoods:
        return QStringLiteral("对不起!该货位已经存在该类货品！");
    case PostResult::NotAtPosition:
        return QStringLiteral("对不起,您所选择的货位中,没有该类货品!");
    case PostResult::CodeDiffers:
        return QStringLiteral("对不起!相同的货品信息已存在,但货品编码与您指定的不一致!");
    case PostResult::CodeExists:
        return QStringLiteral("对不起!您指定的货品编码已经存在!");
    case PostResult::ValueTooLong:
        return QStringLiteral("对不起!您输入的某个信息字数太多,或者数字格式不合法!");
    case PostResult::SamePosition:
        return QStringLiteral("对不起!原货位与目的货位相同!");
    case PostResult::CancelUnavailable:
        return QStringLiteral("对不起,取消操作无法完成!原因可能是后续的操作次数太多.");
    case PostResult::SharingConflict:
        return QStringLiteral("对不起,发生共享冲突!请稍候再试!");
    case PostResult::RelatedMissing:
        return QStringLiteral("对不起!找不到指定的相关记录!");
    case PostResult::OffsetQuantityShort:
        return QStringLiteral("对不起!指定相关记录的待销抵数量小于指定值!");
    case PostResult::OffsetValueShort:
        return QStringLiteral("对不起!指定相关记录的待销抵价值小于指定值!");
    case PostResult::SeriesShort:
        return QStringLiteral("对不起!您的入库序列表数量与库存数量不一致!");
    case PostResult::LaterRelated:
        return QStringLiteral("对不起!您指定的记录有后续的相关记录,请先撤消后续相关记录后再试!");
    case PostResult::KitInProcessing:
        return QStringLiteral("对不起,系统不支持处理登记的套件处理!");
    case PostResult::Failed:
    default:
        return QStringLiteral("对不起!数据处理过程中出现异常错误.处理过程被安全撤消!");
    }
}

MsgIcon postResultIcon(PostResult result)
{
    switch (result) {
    case PostResult::Declined:
    case PostResult::Done:
        return MsgIcon::None;
    case PostResult::NotRegistered:
    case PostResult::QuantityShort:
    case PostResult::PositionHasGoods:
    case PostResult::NotAtPosition:
    case PostResult::CodeDiffers:
    case PostResult::CodeExists:
    case PostResult::ValueTooLong:
    case PostResult::SamePosition:
    case PostResult::CancelUnavailable:
    case PostResult::SharingConflict:
    case PostResult::RelatedMissing:
    case PostResult::OffsetQuantityShort:
    case PostResult::OffsetValueShort:
    case PostResult::SeriesShort:
    case PostResult::LaterRelated:
    case PostResult::KitInProcessing:
        return MsgIcon::Information;
    // Failed ends here, and so does a number without an enumerator, such as 8. A newly added code
    // would also show as a warning until it is listed above.
    default:
        return MsgIcon::Warning;
    }
}

QString notRegisteredQuestion()
{
    return QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!现在创建吗?");
}

PostResult resultOfCurrentException()
{
    try {
        // Raises the exception being handled again so that the clauses below can sort it. Outside
        // a catch block there is none, and a bare throw then ends the program through
        // std::terminate.
        throw;
    } catch (const DbError &e) {
        // A locked record gets its own code because its message asks the user to try again
        // shortly.
        if (e.number() == DbErr::RecordLocked)
            return PostResult::SharingConflict;
        return e.number() == DbErr::ValueTooLong ? PostResult::ValueTooLong : PostResult::Failed;
    } catch (const std::overflow_error &) {
        // A quantity, price or total that an amount cannot hold.
        return PostResult::ValueTooLong;
    } catch (...) {
        // EngineError ends here too: it derives from std::runtime_error, not from
        // std::overflow_error, so the clause above does not take it.
        return PostResult::Failed;
    }
}

QString currentExceptionText()
{
    try {
        throw;
    } catch (const DbError &e) {
        return e.message();
    } catch (const EngineError &e) {
        // This clause has to stand before the one for std::exception, a base of EngineError that
        // would otherwise catch it first.
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // A thrown object outside the std::exception family has no text to ask for, so the caller
        // must expect a null string.
        return QString();
    }
}

} // namespace kv
