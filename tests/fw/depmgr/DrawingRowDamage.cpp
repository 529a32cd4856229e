/*
 * Edits saved drawing files directly through SQLite: damageRow reads one object's row, lets the
 * caller change its bytes and writes them back, while execSql runs whatever statement it is given.
 */
#include "DrawingRowDamage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

void damageRow(const std::string& path, const TsDbHandle& handle, const std::function<void(std::string&)>& edit)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string where = " WHERE handle=" + std::to_string(handle.value());
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT data FROM objects" + where).c_str(), -1, &read, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    // The blob belongs to the statement and is gone after sqlite3_finalize, so it is copied first,
    // by length because it may hold zero bytes.
    std::string data(static_cast<const char*>(sqlite3_column_blob(read, 0)),
                     std::size_t(sqlite3_column_bytes(read, 0)));
    sqlite3_finalize(read);
    edit(data);
    sqlite3_stmt* write = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("UPDATE objects SET data=?1" + where).c_str(), -1, &write, nullptr), SQLITE_OK);
    sqlite3_bind_blob(write, 1, data.data(), int(data.size()), SQLITE_TRANSIENT);
    // An UPDATE that matches no row also ends in SQLITE_DONE; the read above has already shown
    // that the row exists.
    EXPECT_EQ(sqlite3_step(write), SQLITE_DONE);
    sqlite3_finalize(write);
    sqlite3_close(db);
}

void execSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}
