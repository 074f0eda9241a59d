#pragma once
// The one owner of the open account set. Opening another account set replaces it; nobody else keeps
// a pointer past the operation that asked for it.
#include "platform/Database.h"
#include <memory>

namespace kv {

class CurrentDB
{
public:
    bool isOpen() const { return m_db != nullptr; }
    // The open account set; DbError(ObjectNotFound) when none is open.
    Database &get() const
    {
        if (!m_db)
            throw DbError(DbErr::ObjectNotFound, QStringLiteral("没有打开的帐套."));
        return *m_db;
    }
    Database *operator->() const { return &get(); }
    void replace(std::unique_ptr<Database> db) { m_db = std::move(db); }
    void close() { m_db.reset(); }

private:
    std::unique_ptr<Database> m_db;
};

} // namespace kv
