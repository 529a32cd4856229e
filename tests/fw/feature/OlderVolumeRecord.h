#pragma once
// Records of volume features as drawings of older modeller versions filed
// them: the drawing's version, and the base fields as a reader of that
// version takes them.
#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwNamedAppl.h"
#include "app/TsFwVersion.h"
#include "feature/TsFwVolumeFeat.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline void setDrawingVersion(TsDbDatabase* db, const TsFwVersion& v)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    ASSERT_NE(info, nullptr);
    TsFwNamedAppl* record = nullptr;
    ASSERT_EQ(tsdbOpenObject(record, info->getNamedAppl(), TsDb::kForWrite), Tsrn::eOk);
    record->version = v;
    record->close();
    info->clearAppl();
    const TsFwVersion now = TsFwAppl::getDatabaseVersion(db);
    ASSERT_FALSE(now < v || v < now);
}

// The volume-feature fields of `from` as a drawing of db's version held them,
// read into `reader` on the way. The writers write today's layout: drawings
// before 2.0.0.17 had no byte for a failed compute after the node's manager
// (it is taken out again), and fields added later are left off.
inline std::vector<std::uint8_t> olderVolumeFields(TsDbDatabase* db, const TsFwVolumeFeat& from, TsFwVolumeFeat& reader)
{
    TsDbDwgFiler base(TsDb::kFileFiler, db);
    from.TsFwVolumeFeat::dwgOutFields(&base);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(base.tell()));
    base.seek(0);
    base.readBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (TsFwAppl::getDatabaseVersion(db) < TsFwVersion(2, 0, 0, 17)) {
        // The node's fields end with that byte (0: no failed compute).
        TsDbDwgFiler node(TsDb::kFileFiler, db);
        from.TsFwDepNode::dwgOutFields(&node);
        const auto at = static_cast<std::size_t>(node.tell()) - 1;
        EXPECT_EQ(bytes.at(at), 0u);
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // As far as a reader of the drawing's version takes them (later fields
    // came with later versions).
    TsDbDwgFiler held(TsDb::kFileFiler, db);
    held.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    held.seek(0);
    reader.TsFwVolumeFeat::dwgInFields(&held);
    EXPECT_FALSE(held.tell() > static_cast<std::int64_t>(bytes.size())) << "the reader ran off the base fields";
    bytes.resize(static_cast<std::size_t>(held.tell()));
    return bytes;
}
