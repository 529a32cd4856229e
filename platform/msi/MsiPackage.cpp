/*
 * Reads installer packages stored as SQLite files. Opening checks the file and restricts the
 * connection before the first query; prepare admits one read-only statement, and step holds its
 * execution to the row and time limits. The table readers go through select, while views use
 * prepare and step directly. The deadline is kept in the package and the connection has no mutex,
 * so two threads must not step statements of one package at once.
 */
#include "MsiPackage.h"

#include <fileio/FileIoCheck.h>
#include <win/WinFile.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Tells leftovers from a second statement: after "SELECT 1; " the rest is blank, after "SELECT 1;
// SELECT 2" it is not.
bool isBlank(const char* s)
{
    for (; s && *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r' && *s != ';')
            return false;
    return true;
}

} // namespace

MsiPackage::~MsiPackage()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

UINT MsiPackage::open(const std::string& fileName, std::shared_ptr<MsiPackage>& out)
{
    const std::string path = winFilePath(fileName.c_str());
    if (path.empty() || FileIoCheck::check(path, kMsiMaxPackageBytes) != FileIoCheck::kOk)
        return ERROR_INSTALL_PACKAGE_OPEN_FAILED;
    char header[16] = {};
    std::ifstream in(path, std::ios::binary);
    // The 16 bytes compared include the closing NUL of the literal, which is part of the SQLite
    // header. A file shorter than that fails the read.
    if (!in.read(header, sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
        return ERROR_INSTALL_PACKAGE_INVALID;
    // The constructor is private, which rules out make_shared. From here on each early return
    // closes the database through the destructor, also when sqlite3_open_v2 fails but leaves a
    // handle.
    std::shared_ptr<MsiPackage> p(new MsiPackage(path));
    if (sqlite3_open_v2(path.c_str(), &p->m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return ERROR_INSTALL_PACKAGE_INVALID;
    // A package is outside input: no schema code runs, no attached files, bounded work.
    sqlite3_db_config(p->m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(p->m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(p->m_db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_busy_timeout(p->m_db, 1000);
    // SQLite calls this about every 10000 virtual machine steps, and a result of 1 ends the
    // statement with SQLITE_INTERRUPT. The raw pointer stays valid because the package cannot be
    // copied and closes the database when it is destroyed.
    sqlite3_progress_handler(
        p->m_db, 10000,
        [](void* self) {
            return std::chrono::steady_clock::now() >= static_cast<MsiPackage*>(self)->m_deadline ? 1 : 0;
        },
        p.get());
    std::vector<std::vector<MsiValue>> rows;
    // SQLite reads a file lazily. This query forces it to load the schema, so a damaged file fails
    // here and not in some later call.
    if (!p->select("SELECT count(*) FROM sqlite_master", rows))
        return ERROR_INSTALL_PACKAGE_INVALID;
    out = std::move(p);
    return ERROR_SUCCESS;
}

sqlite3_stmt* MsiPackage::prepare(const std::string& query, UINT& status) const
{
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    status = ERROR_BAD_QUERY_SYNTAX;
    // An empty query or a lone comment compiles without error to a null statement, so that is
    // tested too.
    if (sqlite3_prepare_v2(m_db, query.c_str(), static_cast<int>(query.size()), &stmt, &tail) != SQLITE_OK ||
        stmt == nullptr)
        return nullptr;
    if (!sqlite3_stmt_readonly(stmt) || !isBlank(tail)) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    status = ERROR_SUCCESS;
    return stmt;
}

MsiValue MsiPackage::column(sqlite3_stmt* stmt, int i)
{
    MsiValue v;
    // The type has to be read before sqlite3_column_text, which may convert the value. Floats and
    // blobs take the default branch and come out as text.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        v.kind = MsiValue::kInt;
        v.number = sqlite3_column_int64(stmt, i);
        break;
    default: {
        v.kind = MsiValue::kText;
        const unsigned char* t = sqlite3_column_text(stmt, i);
        v.text = t ? reinterpret_cast<const char*>(t) : "";
    }
    }
    return v;
}

int MsiPackage::step(sqlite3_stmt* stmt, QueryBudget& budget) const
{
    const auto limit = std::chrono::seconds(kMsiMaxQuerySeconds);
    if (budget.spent >= limit)
        return SQLITE_INTERRUPT; // reported when it was stopped
    if (budget.rows >= kMsiMaxQueryRows) {
        std::fprintf(stderr, "installer: %s: query stopped at its limit of %lu rows\n", m_path.c_str(),
                     kMsiMaxQueryRows);
        return SQLITE_ABORT;
    }
    const auto start = std::chrono::steady_clock::now();
    // Grants what is left of the time: with a limit of 10 s and 4 s already spent, this step may
    // take 6 s. Time the caller spends between steps is not counted.
    m_deadline = start + (limit - budget.spent);
    const int rc = sqlite3_step(stmt);
    budget.spent += std::chrono::steady_clock::now() - start;
    if (rc == SQLITE_INTERRUPT) {
        std::fprintf(stderr, "installer: %s: query stopped at its limit of %u s\n", m_path.c_str(),
                     kMsiMaxQuerySeconds);
        // Marks the budget as used up, so a further step returns at once without a second message.
        budget.spent = limit;
    } else if (rc == SQLITE_ROW) {
        ++budget.rows;
    }
    return rc;
}

bool MsiPackage::select(const std::string& query, std::vector<std::vector<MsiValue>>& rows) const
{
    UINT status = 0;
    sqlite3_stmt* stmt = prepare(query, status);
    if (stmt == nullptr)
        return false;
    int rc;
    QueryBudget budget;
    // Rows are appended to what the caller passed in, and those read before a failure stay there,
    // so use them only when the result is true.
    while ((rc = step(stmt, budget)) == SQLITE_ROW) {
        std::vector<MsiValue> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            row.push_back(column(stmt, i));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool MsiPackage::hasTable(const std::string& name) const
{
    std::vector<std::vector<MsiValue>> rows;
    sqlite3_stmt* stmt = nullptr;
    // The name is bound, not pasted into the SQL, so it needs no quoting. It is compared with its
    // case, and a view of that name does not count.
    if (sqlite3_prepare_v2(m_db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    QueryBudget budget;
    const bool found = step(stmt, budget) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

std::map<std::string, std::string> MsiPackage::properties() const
{
    std::map<std::string, std::string> out;
    std::vector<std::vector<MsiValue>> rows;
    // A missing table and a failed query both give an empty map. An integer such as 1033 becomes
    // "1033", a null value becomes empty text, and the last row wins for a repeated name.
    if (hasTable("Property") && select("SELECT Property, Value FROM Property", rows))
        for (const auto& r : rows)
            if (r[0].kind == MsiValue::kText)
                out[r[0].text] = r[1].kind == MsiValue::kInt ? std::to_string(r[1].number) : r[1].text;
    return out;
}

std::map<int, MsiValue> MsiPackage::summary() const
{
    std::map<int, MsiValue> out;
    std::vector<std::vector<MsiValue>> rows;
    if (hasTable("_SummaryInformation") && select("SELECT PropertyId, Value FROM _SummaryInformation", rows))
        for (const auto& r : rows)
            if (r[0].kind == MsiValue::kInt && r[0].number >= 0 && r[0].number < 256)
                out[static_cast<int>(r[0].number)] = r[1];
    return out;
}

std::vector<std::string> MsiPackage::features() const
{
    std::vector<std::string> out;
    std::vector<std::vector<MsiValue>> rows;
    if (hasTable("Feature") && select("SELECT Feature FROM Feature", rows))
        for (const auto& r : rows)
            if (r[0].kind == MsiValue::kText && !r[0].text.empty())
                out.push_back(r[0].text);
    return out;
}
