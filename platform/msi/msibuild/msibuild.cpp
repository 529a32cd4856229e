// Package builder: runs a SQL script into a new installer package file.
//
//   msibuild <script.sql> <package>
//
// The package is written to a temporary file beside the target and renamed, so a failed
// run never leaves a half-written package.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: msibuild <script.sql> <package>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream script;
    script << in.rdbuf();
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    const std::string out = argv[2], tmp = out + ".tmp";
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    if (std::filesystem::path(out).has_parent_path())
        std::filesystem::create_directories(std::filesystem::path(out).parent_path(), ec);
    sqlite3* db = nullptr;
    char* error = nullptr;
    bool ok = sqlite3_open(tmp.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, script.str().c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        std::cerr << argv[1] << ": " << (error ? error : sqlite3_errmsg(db)) << "\n";
    sqlite3_free(error);
    sqlite3_close(db);
    if (ok)
        std::filesystem::rename(tmp, out, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return 1;
    }
    return 0;
}
