// Display properties of host entities captured, filed and restored.
#include "PartTestSupport.h"
#include "part/TsFwEntityInfo.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

namespace {

// Model space owns the line once it is appended. It is returned still open for write, so each
// caller has to close it.
TsDbLine* addLine(TsDbDatabase& db)
{
    TsDbBlockTableRecord* ms = nullptr;
    tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite);
    auto* line = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
    ms->appendTsDbEntity(line);
    ms->close();
    return line; // open for write
}

TsDbObjectId addLayer(TsDbDatabase& db, const char* name)
{
    return addSymbolRecord<TsDbLayerTableRecord>(db, &TsDbDatabase::getLayerTable, name);
}

} // namespace

// The source is made invisible on purpose: capture does not take that over, so the info holds 0
// and the restored line is visible.
TEST(EntityInfo, CaptureAndRestoreMakeTheOtherEntityLookTheSameButVisible)
{
    TsDbDatabase db;
    const TsDbObjectId red = addLayer(db, "RED");
    TsDbLine* from = addLine(db);
    from->setColorIndex(3);
    from->setLayer(red);
    from->setLinetypeScale(2.5);
    from->setVisibility(TsDb::kInvisible);
    TsFwEntityInfo info;
    // The line already lives in the database passed here, so its layer id can be kept as it is.
    EXPECT_EQ(info.capture(from, &db), 0);
    from->close();
    EXPECT_EQ(info.entVisibility(), 0);

    TsDbLine* to = addLine(db);
    EXPECT_EQ(info.restore(to), 0);
    EXPECT_EQ(to->colorIndex(), 3);
    EXPECT_EQ(to->layerId(), red);
    EXPECT_DOUBLE_EQ(to->linetypeScale(), 2.5);
    EXPECT_EQ(to->visibility(), TsDb::kVisible);
    to->close();
}

// RED exists in both drawings and is matched by name to the target's own id. BLUE has no
// counterpart, so the target's current layer stands in. The linetype must also end up as an id of
// the target.
TEST(EntityInfo, AnotherDrawingGetsLayersByNameOrItsCurrentLayer)
{
    TsDbDatabase source, target;
    const TsDbObjectId srcRed = addLayer(source, "RED");
    const TsDbObjectId srcBlue = addLayer(source, "BLUE");
    const TsDbObjectId dstRed = addLayer(target, "RED");
    for (const auto& [layer, expected] : {std::pair{srcRed, dstRed}, std::pair{srcBlue, target.clayer()}}) {
        TsDbLine* line = addLine(source);
        line->setLayer(layer);
        TsFwEntityInfo info;
        info.capture(line, &target);
        line->close();
        EXPECT_EQ(info.entLayerId(), expected);
        EXPECT_EQ(info.entLinetypeId().database(), &target);
    }
}

TEST(EntityInfo, RecordFilesItsFieldsAndReadsAnyVisibilityByteAsInvisible)
{
    TsFwEntityInfo blank;
    TsDbDwgFiler f(TsDb::kFileFiler);
    blank.dwgOutFields(&f);
    f.seek(0);
    // Colour and visibility start at 9 and the scale at 0, values a blank record does not hold, so
    // a read that leaves one untouched is noticed.
    std::uint16_t color = 9;
    TsDbHardPointerId layer, linetype;
    double scale = 0;
    std::uint8_t vis = 9;
    f.readUInt16(&color);
    f.readHardPointerId(&layer);
    f.readHardPointerId(&linetype);
    f.readDouble(&scale);
    f.readUInt8(&vis);
    // Nothing is left over, so the record is exactly these five fields in this order.
    EXPECT_TRUE(f.atEnd());
    EXPECT_EQ(color, 0);
    EXPECT_TRUE(layer.isNull() && linetype.isNull());
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_EQ(vis, 0);

    TsDbDwgFiler g(TsDb::kFileFiler);
    g.writeUInt16(5);
    g.writeHardPointerId(TsDbObjectId());
    g.writeHardPointerId(TsDbObjectId());
    g.writeDouble(0.5);
    // The byte 7 has to come back as 1, and restoring it below makes the line invisible.
    g.writeUInt8(7);
    g.seek(0);
    TsFwEntityInfo read;
    ASSERT_EQ(read.dwgInFields(&g, TsFwVersion(7, 0, 0, 5)), Tsrn::eOk);
    EXPECT_EQ(read.entVisibility(), 1);
    EXPECT_EQ(read.entColorIndex(), 5);

    // Null ids restore colour, scale and visibility only.
    TsDbDatabase db;
    TsDbLine* line = addLine(db);
    const TsDbObjectId layerBefore = line->layerId();
    // Both ids were filed as null, so the line must keep the layer it was created on.
    EXPECT_EQ(read.restore(line), 0);
    EXPECT_EQ(line->layerId(), layerBefore);
    EXPECT_EQ(line->visibility(), TsDb::kInvisible);
    line->close();

    std::vector<TsDbObjectId> ids;
    read.getHardPointersForWblockClone(ids);
    // Null ids are not passed on for cloning.
    EXPECT_TRUE(ids.empty());
}
