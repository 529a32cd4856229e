// Saves and opens a drawing of N lines and compares the times with a raw SQLite insert
// and read of the same rows (same table, same bytes, same settings): the reference is
// what the file container costs on its own, the ratio what the database adds. Both
// writers write durably the same way: a temporary flushed to disk, renamed over the
// target, the folder flushed.
//
//   bench_tsdb [N]        (default 10000 and 100000 lines; best of 5 runs)
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbLine.h>
#include <fileio/FileIoReplace.h>

#include <sqlite3.h>
#include <stdlib.h>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Row {
    sqlite3_int64 handle, owner;
    std::string cls;
    std::vector<unsigned char> data;
};

bool readRows(const std::string& path, std::vector<Row>& rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT handle, class, owner, data FROM objects", -1, &st, nullptr) == SQLITE_OK;
    rows.clear();
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        Row r;
        r.handle = sqlite3_column_int64(st, 0);
        r.cls = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        r.owner = sqlite3_column_int64(st, 2);
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, 3));
        r.data.assign(p, p + sqlite3_column_bytes(st, 3));
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

// The rows written as the drawing writes them: one transaction, no journal, no sync
// inside SQLite; the file made durable by the same replace the drawing goes through.
bool insertRows(const std::string& path, const std::vector<Row>& rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok =
        sqlite3_exec(db,
                     "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
                     "CREATE TABLE objects(handle INTEGER PRIMARY KEY, class TEXT NOT NULL, owner INTEGER NOT NULL,"
                     " data BLOB NOT NULL);",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO objects VALUES(?1, ?2, ?3, ?4)", -1, &st, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < rows.size(); ++i) {
        const Row& r = rows[i];
        sqlite3_bind_int64(st, 1, r.handle);
        sqlite3_bind_text(st, 2, r.cls.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 3, r.owner);
        sqlite3_bind_blob(st, 4, r.data.data(), int(r.data.size()), SQLITE_STATIC);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// Seconds, or a negative number when the write failed.
double rawInsert(const std::string& path, const std::vector<Row>& rows)
{
    fs::remove(path);
    const auto t = Clock::now();
    const bool ok =
        FileIoReplace::write(path, [&](const std::string& temp, std::string*) { return insertRows(temp, rows); });
    return ok ? since(t) : -1;
}

double rawRead(const std::string& path, std::size_t& count)
{
    std::vector<Row> rows;
    const auto t = Clock::now();
    readRows(path, rows);
    count = rows.size();
    return since(t);
}

// Saves and opens a drawing of count lines against the raw rows; prints two table rows.
bool bench(int count, const fs::path& folder)
{
    constexpr int kRuns = 5;
    const std::string path = (folder / "bench.dwg").string();
    const std::string raw = (folder / "raw.db").string();

    TsDbDatabase db;
    db.setUndoRecording(false);
    TsDbBlockTableRecord* ms = nullptr;
    tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite);
    for (int i = 0; i < count; ++i) {
        auto* line = new TsDbLine(TsGePoint3d(i, 0, 0), TsGePoint3d(i, 1, 0));
        if (ms->appendTsDbEntity(line) != Tsrn::eOk) {
            std::fprintf(stderr, "append failed\n");
            return false;
        }
        line->close();
    }
    ms->close();
    const std::size_t objects = db.numObjects();

    double save = 1e30, open = 1e30, insert = 1e30, read = 1e30;
    std::size_t opened = 0, readCount = 0;
    std::vector<Row> rows;
    for (int run = 0; run < kRuns; ++run) {
        // Both writers make a new file: the raw insert removes its file before it is
        // timed, so the drawing of the run before is removed here too.
        fs::remove(path);
        auto t = Clock::now();
        if (db.saveAs(path.c_str()) != Tsrn::eOk) {
            std::fprintf(stderr, "save failed: %s\n", db.lastErrorMessage().c_str());
            return false;
        }
        save = std::min(save, since(t));
        TsDbDatabase back(false);
        t = Clock::now();
        if (back.readDwgFile(path.c_str()) != Tsrn::eOk) {
            std::fprintf(stderr, "open failed: %s\n", back.lastErrorMessage().c_str());
            return false;
        }
        open = std::min(open, since(t));
        opened = back.numObjects();
        if (rows.empty() && !readRows(path, rows)) {
            std::fprintf(stderr, "cannot read the saved rows\n");
            return false;
        }
        const double inserted = rawInsert(raw, rows);
        if (inserted < 0) {
            std::fprintf(stderr, "raw insert failed\n");
            return false;
        }
        insert = std::min(insert, inserted);
        read = std::min(read, rawRead(raw, readCount));
    }
    std::printf("%8zu | %-18s | %9.3f | %9.3f | %6.2f\n", rows.size(), "save / insert", save, insert, save / insert);
    std::printf("%8zu | %-18s | %9.3f | %9.3f | %6.2f\n", rows.size(), "open / read", open, read, open / read);
    return opened == objects && readCount == rows.size();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts = {10000, 100000};
    if (argc > 1) {
        char* end = nullptr;
        const long n = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || n < 1 || n > 10000000) {
            std::fprintf(stderr, "usage: bench_tsdb [N]   (N lines, 1 to 10000000)\n");
            return 2;
        }
        counts = {int(n)};
    }
    char pattern[] = "/tmp/bench_tsdb.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    std::printf("lines saved and opened, best of 5 runs; N counts the drawing's objects\n");
    std::printf("%8s | %-18s | %9s | %9s | %6s\n", "N", "case", "ours (s)", "sqlite (s)", "ratio");
    bool ok = true;
    for (int count : counts)
        ok = bench(count, folder) && ok;
    fs::remove_all(folder);
    return ok ? 0 : 1;
}
