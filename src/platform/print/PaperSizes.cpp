#include "platform/print/PaperSizes.h"

#include <QList>
#include <utility>

namespace kv {

namespace {

// The codes of the old print drivers that have a standard size in Qt.
const QList<std::pair<int, QPageSize::PageSizeId>> &paperTable()
{
    static const QList<std::pair<int, QPageSize::PageSizeId>> table = {
        {1, QPageSize::Letter},      {2, QPageSize::Letter},   {3, QPageSize::Tabloid},
        {4, QPageSize::Ledger},      {5, QPageSize::Legal},    {6, QPageSize::Statement},
        {7, QPageSize::Executive},   {8, QPageSize::A3},       {9, QPageSize::A4},
        {10, QPageSize::A4Small},    {11, QPageSize::A5},      {12, QPageSize::JisB4},
        {13, QPageSize::JisB5},         {14, QPageSize::Folio},   {15, QPageSize::Quarto},
        {16, QPageSize::Imperial10x14}, {17, QPageSize::Ledger}, {18, QPageSize::Note},
        {19, QPageSize::Envelope9},  {20, QPageSize::Comm10E}, {21, QPageSize::Envelope11},
        {22, QPageSize::Envelope12}, {23, QPageSize::Envelope14}, {24, QPageSize::ArchC},
        {25, QPageSize::ArchD},      {26, QPageSize::ArchE},   {27, QPageSize::DLE},
        {28, QPageSize::C5E},        {29, QPageSize::EnvelopeC3}, {30, QPageSize::EnvelopeC4},
        {31, QPageSize::EnvelopeC6}, {32, QPageSize::EnvelopeC65}, {33, QPageSize::EnvelopeB4},
        {34, QPageSize::EnvelopeB5}, {35, QPageSize::EnvelopeB6}, {36, QPageSize::EnvelopeItalian},
        {37, QPageSize::EnvelopeMonarch}, {38, QPageSize::EnvelopePersonal},
        {39, QPageSize::FanFoldUS},  {40, QPageSize::FanFoldGerman},
        {41, QPageSize::FanFoldGermanLegal}, {42, QPageSize::B4},
        {43, QPageSize::Postcard},   {66, QPageSize::A2},      {67, QPageSize::A3Extra},
        {68, QPageSize::A4Extra},    {70, QPageSize::A6},      {82, QPageSize::DoublePostcard},
        {88, QPageSize::JisB6},         {118, QPageSize::Prc16K},  {119, QPageSize::Prc32K},
        {120, QPageSize::Prc32KBig}, {121, QPageSize::EnvelopePrc1}, {122, QPageSize::EnvelopePrc2},
        {123, QPageSize::EnvelopePrc3}, {124, QPageSize::EnvelopePrc4},
        {125, QPageSize::EnvelopePrc5}, {126, QPageSize::EnvelopePrc6},
        {127, QPageSize::EnvelopePrc7}, {128, QPageSize::EnvelopePrc8},
        {129, QPageSize::EnvelopePrc9}, {130, QPageSize::EnvelopePrc10},
    };
    return table;
}

} // namespace

QPageSize pageSizeForCode(int code, const QSizeF &userSize)
{
    if (code == kPaperUser) {
        if (userSize.width() <= 0 || userSize.height() <= 0)
            return QPageSize();
        return QPageSize(userSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    for (const auto &[c, id] : paperTable())
        if (c == code)
            return QPageSize(id);
    return QPageSize();
}

int paperCodeFor(const QPageSize &size)
{
    // The first code of a size is its own; later ones (2 Letter Small, 17 11×17) are aliases.
    for (const auto &[c, id] : paperTable())
        if (id == size.id() && id != QPageSize::Custom)
            return c;
    return kPaperUser;
}

QList<int> knownPaperCodes()
{
    QList<int> codes;
    for (const auto &[c, id] : paperTable())
        if (paperCodeFor(QPageSize(id)) == c)
            codes.append(c);
    return codes;
}

} // namespace kv
