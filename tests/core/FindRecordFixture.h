#pragma once
// The record finder over a few goods: a keyboard the test holds keys on, and a user service that keeps
// the titles and proposals of its input boxes.
#include "CoreDataFixture.h"

#include "core/RecordLookups.h"
#include "platform/Recordset.h"

namespace kv::test {

class FakeKeyboard : public KeyboardState
{
public:
    std::optional<std::array<std::uint8_t, 256>> read() const override
    {
        if (broken)
            return std::nullopt;
        return keys;
    }
    std::array<std::uint8_t, 256> keys{};
    bool broken = false;
};

// Keeps the titles of the input boxes too.
class TitledUserService : public ScriptedUserService
{
public:
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        titles << title;
        defaults << defaultText;
        return ScriptedUserService::inputBox(prompt, title, defaultText);
    }
    QStringList titles, defaults;
};

class CoreFindRecord : public CoreDataFixture
{
protected:
    void SetUp() override
    {
        CoreDataFixture::SetUp();
        // In ID order: A01, B01, A02, C01, A03.
        for (const char *code : {"A01", "B01", "A02", "C01", "A03"})
            addGoods(QString::fromLatin1(code), QStringLiteral("五金"), QString::fromLatin1(code));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=12.5 WHERE 货品编码='C01'"));
        open(QStringLiteral("SELECT * FROM 货品信息表 ORDER BY ID"));
    }
    void open(const QString &sql)
    {
        target.reset();
        records = std::make_unique<Recordset>(*db, sql);
        target = std::make_unique<RecordsetFindTarget>(*db, *records, sql);
    }
    void find(bool again, const QString &field = QStringLiteral("货品编码"), const QString &caption = {},
              const QString &prefix = {})
    {
        FindRecord(prefix, *target, field, caption, again, backward, last, findUi, keyboard);
    }
    QString current(const QString &field = QStringLiteral("货品编码")) const { return records->text(field); }

    std::unique_ptr<Recordset> records;
    std::unique_ptr<RecordsetFindTarget> target;
    LastSearch last;
    TitledUserService findUi;
    FakeKeyboard keyboard;
    bool backward = false;
};

} // namespace kv::test
