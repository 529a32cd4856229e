#pragma once
// Host sessions on saved drawings: the host program runs a script with the
// modeller, its assembly service and front end loaded; the drawing's rows are
// counted and damaged with SQL in between.
#include "AnchorsTestSupport.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A 40 x 20 plate with a hole of diameter 10 (part 1E), its width, height and hole
// dimensioned (d0, d1, d2) and extruded 10: 7214.6018.
inline const char* kDimensionedPlateScript = "LINE 0,0 40,0 40,20 0,20 C\n"
                                             "CIRCLE 20,10 5\n"
                                             "KVNEW\n\n"
                                             "KVSKETCH ALL \"\"\n"
                                             "KVPARDIM 0,10 40,10 20,-5 \"\"\n"
                                             "20,0 20,20 -5,10 \"\"\n"
                                             "25,10 \"\" 30,15 \"\"\n"
                                             "\"\"\n"
                                             "KVEXTRUDE \"\" Join Blind 10 0 No\n";

class HostSessionFixture : public AnchorsFixture {
protected:
    // Runs the host on the script's lines; the command line it printed. A
    // script that is to end early (a refusal ends it) need not end well.
    std::string host(const std::string& lines, bool mustEnd = true)
    {
        const std::string script = file("session.scr"), out = file("session.txt");
        std::ofstream(script) << lines;
        const std::string cmd = std::string("\"") + TSRN_PROGRAM + "\" --module \"" + ASM_MODULE + "\" --module \"" +
                                FW_MODULE + "\" --module \"" + FWUI_MODULE + "\" --script \"" + script + "\" > \"" +
                                out + "\" 2>&1";
        const int rc = std::system(cmd.c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        if (mustEnd)
            EXPECT_EQ(rc, 0) << text.str();
        return text.str();
    }
    // The first column of the first row the query answers; -1 when none.
    static int count(const std::string& path, const char* sql)
    {
        sqlite3* db = nullptr;
        int n = -1;
        if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return n;
    }
    // Replaces the first `from` in the data of each row of the class with `to`;
    // the number of rows changed.
    static int patch(const std::string& path, const char* cls, const std::string& from, const std::string& to)
    {
        sqlite3* db = nullptr;
        int n = 0;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            return -1;
        sqlite3_stmt* st = nullptr;
        std::vector<std::pair<sqlite3_int64, std::string>> rows;
        if (sqlite3_prepare_v2(db, "SELECT rowid, data FROM objects WHERE class=?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, cls, -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                rows.emplace_back(sqlite3_column_int64(st, 0),
                                  std::string(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                                              static_cast<std::size_t>(sqlite3_column_bytes(st, 1))));
        }
        sqlite3_finalize(st);
        for (auto& [rowid, data] : rows) {
            const std::size_t at = data.find(from);
            if (at == std::string::npos)
                continue;
            data.replace(at, from.size(), to);
            if (sqlite3_prepare_v2(db, "UPDATE objects SET data=? WHERE rowid=?", -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_blob(st, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(st, 2, rowid);
                if (sqlite3_step(st) == SQLITE_DONE)
                    ++n;
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return n;
    }
    // A string as the drawing files it: its length in four bytes, then its bytes.
    static std::string filed(const std::string& text)
    {
        const auto n = static_cast<std::uint32_t>(text.size());
        std::string out{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
        return out + text;
    }
    static void damage(const std::string& path, const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
};
