#include "platform/DbError.h"
#include "platform/LegacySupport.h"
#include "platform/SqlDialect.h"

#include <QChar>

namespace kv {

namespace legacy {

namespace {

// A character that stands for one other character in another width or form (a full-width letter
// or digit typed in the Chinese input mode, the full-width blank, a half-width katakana, a circled
// digit) is that character, as the account set's text comparison takes it: a code found by "=" is
// found by LIKE with the same text as well.
char32_t plainForm(char32_t c)
{
    if (c == U'\u3000')
        return U' ';
    if (c >= U'\uFF01' && c <= U'\uFF5E')
        return c - 0xFEE0;
    for (int depth = 0; depth < 4; ++depth) {
        const QChar::Decomposition tag = QChar::decompositionTag(c);
        // A canonical decomposition into one character is found among the compatibility ideographs
        // alone; accented letters and Hangul syllables decompose into several and stay as they are.
        const bool compatibilityIdeograph = (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
        if (tag == QChar::NoDecomposition || (tag == QChar::Canonical && !compatibilityIdeograph))
            break;
        const QList<uint> parts = QChar::decomposition(c).toUcs4();
        if (parts.size() != 1)
            break;
        c = parts.front();
    }
    return c;
}

char32_t fold(char32_t c)
{
    return QChar::toCaseFolded(plainForm(c));
}

} // namespace

std::optional<WildcardPattern> WildcardPattern::compile(const QString &pattern, QString *error,
                                                        char32_t escape)
{
    const QList<uint> chars = pattern.toUcs4();
    WildcardPattern compiled;
    const qsizetype n = chars.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = chars[i];
        Item item;
        if (escape != 0 && c == escape) {
            if (i + 1 >= n) {
                if (error)
                    *error = QStringLiteral("模式字符串无效: 转义字符后缺少字符");
                return std::nullopt;
            }
            item.kind = Item::Literal;
            item.ch = fold(chars[++i]);
        } else if (c == U'*') {
            // Runs of stars match what one star matches.
            if (!compiled.m_items.empty() && compiled.m_items.back().kind == Item::Star)
                continue;
            item.kind = Item::Star;
        } else if (c == U'?') {
            item.kind = Item::Any;
        } else if (c == U'#') {
            item.kind = Item::Digit;
        } else if (c == U'[') {
            qsizetype j = i + 1;
            item.kind = Item::Set;
            if (j < n && chars[j] == U'!') {
                item.negated = true;
                ++j;
            }
            bool closed = false;
            while (j < n) {
                const char32_t d = chars[j];
                if (d == U']') {
                    closed = true;
                    break;
                }
                if (j + 2 < n && chars[j + 1] == U'-' && chars[j + 2] != U']') {
                    const char32_t hi = chars[j + 2];
                    if (hi < d) {
                        if (error)
                            *error = QStringLiteral("模式字符串无效: 字符范围 [%1-%2] 不是升序")
                                         .arg(QString::fromUcs4(&d, 1), QString::fromUcs4(&hi, 1));
                        return std::nullopt;
                    }
                    item.ranges.append({d, hi});
                    // [Ａ-Ｚ] typed in the Chinese input mode is [A-Z] as well.
                    const char32_t plainLo = plainForm(d), plainHi = plainForm(hi);
                    if ((plainLo != d || plainHi != hi) && plainLo <= plainHi)
                        item.ranges.append({plainLo, plainHi});
                    j += 3;
                } else {
                    item.ranges.append({d, d});
                    if (plainForm(d) != d)
                        item.ranges.append({plainForm(d), plainForm(d)});
                    ++j;
                }
            }
            if (!closed) {
                if (error)
                    *error = QStringLiteral("模式字符串无效: 缺少与 \"[\" 配对的 \"]\"");
                return std::nullopt;
            }
            i = j;
            // "[]" stands for the empty text: it matches without taking a character.
            if (item.ranges.isEmpty() && !item.negated)
                continue;
        } else {
            item.kind = Item::Literal;
            item.ch = fold(c);
        }
        compiled.m_items.push_back(std::move(item));
    }
    return compiled;
}

bool WildcardPattern::itemMatches(const Item &item, char32_t c) const
{
    switch (item.kind) {
    case Item::Literal:
        return fold(c) == item.ch;
    case Item::Any:
        return true;
    case Item::Digit: {
        const char32_t plain = plainForm(c);
        return plain >= U'0' && plain <= U'9';
    }
    case Item::Set: {
        const char32_t plain = plainForm(c);
        const char32_t variants[5] = {c, QChar::toLower(c), QChar::toUpper(c), QChar::toLower(plain),
                                      QChar::toUpper(plain)};
        bool inSet = false;
        for (const auto &range : item.ranges) {
            for (const char32_t v : variants) {
                if (v >= range.first && v <= range.second) {
                    inSet = true;
                    break;
                }
            }
            if (inSet)
                break;
        }
        return inSet != item.negated;
    }
    case Item::Star:
        break;
    }
    return false;
}

bool WildcardPattern::matches(const QString &text) const
{
    const QList<uint> chars = text.toUcs4();
    const std::size_t m = m_items.size();
    const qsizetype n = chars.size();
    std::size_t p = 0;
    qsizetype i = 0;
    std::size_t starP = m;
    qsizetype starI = 0;
    // Every item but the star takes exactly one character, so backing up to the last star suffices.
    while (i < n) {
        if (p < m && m_items[p].kind == Item::Star) {
            starP = p++;
            starI = i;
        } else if (p < m && itemMatches(m_items[p], chars[i])) {
            ++p;
            ++i;
        } else if (starP < m) {
            p = starP + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (p < m && m_items[p].kind == Item::Star)
        ++p;
    return p == m;
}

} // namespace legacy

bool wildcardMatch(const QString &text, const QString &pattern)
{
    QString error;
    const auto compiled = legacy::WildcardPattern::compile(pattern, &error);
    if (!compiled)
        throw DbError(DbErr::SyntaxError, error);
    return compiled->matches(text);
}

} // namespace kv
