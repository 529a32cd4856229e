/*
 * Checks how the schema version of a drawing is stored and read back. The version travels with the
 * views dictionary: a database without one reads as 0, opening the dictionary creates it with the
 * current version, and saving and reading the file keeps it. A plain dictionary already under the
 * same key stays at 0. The second test works below the database, passing single dictionary records
 * through a filer to see which numbers survive.
 */
#include <kd/TsKdSchema.h>
#include <kd/TsKdViewDictionary.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace {

TEST(SchemaVersion, FiledWithTheViewsDictionaryAndKeptThroughTheFile)
{
    TsDbDatabase db;
    // A drawing without views reads as the oldest.
    EXPECT_EQ(tskdSchemaVersion(&db), 0);
    EXPECT_EQ(tskdSchemaVersion(nullptr), 0);
    TsDbDictionary* views = tskdOpenViewsDictionary(&db);
    ASSERT_NE(views, nullptr);
    // The dictionary comes back open, so it is closed before the version is read and the drawing
    // saved.
    views->close();
    EXPECT_EQ(tskdSchemaVersion(&db), kTskdSchemaVersion);

    // The process id in the name keeps test runs going on at the same time from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kd_schema_" + std::to_string(getpid()) + ".tsd")).string();
    ASSERT_EQ(db.saveAs(path.c_str()), Tsrn::eOk);
    TsDbDatabase read(false, true);
    ASSERT_EQ(read.readDwgFile(path.c_str()), Tsrn::eOk);
    std::filesystem::remove(path);
    EXPECT_EQ(tskdSchemaVersion(&read), kTskdSchemaVersion);

    // An older drawing manager's views dictionary is a plain one.
    TsDbDatabase older;
    {
        TsDbDictionary* nod = nullptr;
        ASSERT_EQ(tsdbOpenObject(nod, older.namedObjectsDictionaryId(), TsDb::kForWrite), Tsrn::eOk);
        auto* plain = new TsDbDictionary;
        TsDbObjectId id;
        ASSERT_EQ(nod->setAt("TSKD_VIEWS", plain, id), Tsrn::eOk);
        plain->close();
        nod->close();
    }
    EXPECT_EQ(tskdSchemaVersion(&older), 0);
    // Unlike the empty database above, where this call raised the version from 0 to the current
    // one, here it finds an existing entry.
    TsDbDictionary* found = tskdOpenViewsDictionary(&older);
    ASSERT_NE(found, nullptr);
    found->close();
    EXPECT_EQ(tskdSchemaVersion(&older), 0) << "the older dictionary is kept, not replaced";
}

TEST(SchemaVersion, ANumberThatIsNoSchemaReadsAsTheOldest)
{
    TsDbDatabase db;
    const std::int32_t values[] = {-1, 0, 1000001, std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
    for (const std::int32_t v : values) {
        SCOPED_TRACE(v);
        TsKdViewsDictionary written(static_cast<int>(v));
        TsDbDwgFiler out(TsDb::kFileFiler, &db);
        ASSERT_EQ(written.dwgOutFields(&out), Tsrn::eOk);
        // The same filer is written and then read, so it must go back to the start first.
        out.seek(0);
        TsKdViewsDictionary read;
        ASSERT_EQ(read.dwgInFields(&out), Tsrn::eOk);
        EXPECT_EQ(read.schema(), 0);
    }
    // The counterpart to the loop: 48 comes back as 48, so the zeros above come from the values
    // and not from a reader that yields 0 for everything.
    TsKdViewsDictionary written(48);
    TsDbDwgFiler out(TsDb::kFileFiler, &db);
    ASSERT_EQ(written.dwgOutFields(&out), Tsrn::eOk);
    out.seek(0);
    TsKdViewsDictionary read;
    ASSERT_EQ(read.dwgInFields(&out), Tsrn::eOk);
    EXPECT_EQ(read.schema(), 48);
    // A record cut short is refused, not read as a schema.
    TsDbDwgFiler empty(TsDb::kFileFiler, &db);
    EXPECT_NE(read.dwgInFields(&empty), Tsrn::eOk);
}

} // namespace
