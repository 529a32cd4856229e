#pragma once
// Edits a drawing file behind the database's back, to make the damage a test reads.
// Only suites that link SQLite include it.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace fwtest {

inline void sql(const std::string& path, const std::string& statement)
{
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &s), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(s, statement.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(s);
}

} // namespace fwtest
