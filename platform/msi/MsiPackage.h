#pragma once
// An installer package file: a SQLite database opened read-only and defensively. Tables
// read by the stand-in: _SummaryInformation (PropertyId, Value), Property (Property, Value),
// Feature (Feature), CustomAction (Action, Source, Target) and whatever views select.
#include <msi/Msi.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One field of a row: null, integer or text.
struct MsiValue {
    enum Kind {
        kNull,
        kInt,
        kText
    } kind = kNull;
    long long number = 0;
    std::string text;
};

class MsiPackage {
public:
    ~MsiPackage();
    MsiPackage(const MsiPackage&) = delete;
    MsiPackage& operator=(const MsiPackage&) = delete;

    // ERROR_SUCCESS, ERROR_INSTALL_PACKAGE_OPEN_FAILED (missing, not a regular file, too
    // large) or ERROR_INSTALL_PACKAGE_INVALID (not a package database).
    static UINT open(const std::string& path, std::shared_ptr<MsiPackage>& out);

    const std::string& path() const { return m_path; }
    bool hasTable(const std::string& name) const;
    // Rows of a read-only single-statement query; false when it cannot run.
    bool select(const std::string& query, std::vector<std::vector<MsiValue>>& rows) const;
    // Prepares a read-only single statement; null with ERROR_BAD_QUERY_SYNTAX otherwise.
    sqlite3_stmt* prepare(const std::string& query, UINT& status) const;
    // Property table, summary information and the features of the Feature table.
    std::map<std::string, std::string> properties() const;
    std::map<int, MsiValue> summary() const;
    std::vector<std::string> features() const;

    static MsiValue column(sqlite3_stmt* stmt, int index);

    // One query's share of the limits: the rows it gave and the time spent stepping it.
    struct QueryBudget {
        unsigned long rows = 0;
        std::chrono::steady_clock::duration spent{};
    };
    // Steps stmt to its next row within the budget: SQLITE_ROW, SQLITE_DONE, or another
    // code when the query fails or passes a limit (the reason then goes to standard error).
    int step(sqlite3_stmt* stmt, QueryBudget& budget) const;

private:
    explicit MsiPackage(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
    sqlite3* m_db = nullptr;
    // The moment the statement being stepped must stop (checked by SQLite's progress callback).
    mutable std::chrono::steady_clock::time_point m_deadline{};
};
