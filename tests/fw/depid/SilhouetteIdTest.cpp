// The silhouette ids of a drilled hole seen from the side: the curve id found
// again after the hole widens, filed, and refused for an unusable view; the
// edge id found again after the hole widens and, when a pocket splits its
// line, through its end points; the point id's end, equality and fallback
// to the outline curve.
#include "NamingTestSupport.h"

#include "depid/FwSilhouetteSearch.h"
#include "depid/TsFwSilhouetteCurveId.h"
#include "depid/TsFwSilhouetteEdgeId.h"
#include "depid/TsFwSilhouettePointId.h"

#include <gkr/silhouette.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeSilhouette.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const TsFwVersion kCurrent(7, 0, 0, 5);
// Seen from +x: the view's x axis is the model's y axis.
const transf kSide = coordinate_transf(position(0, 0, 0), unit_vector(0, 1, 0), unit_vector(0, 0, 1));

class SilhouetteIds : public ::testing::Test, public NamingFixture {};

TEST_F(SilhouetteIds, TheOutlineOfAHoleIsFoundAgainAfterItWidens)
{
    const TsDbObjectId block = addBlock(10, 10, 10);
    const TsDbObjectId hole = addCut(5, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    FACE* wall = cylinderFaces().at(0);
    ENTITY_LIST outline;
    ASSERT_EQ(FwDepId::silhouetteList(kSide, wall, outline), Fw::eOk);
    ASSERT_GE(outline.count(), 1);
    // The outline line on the low-y side of the hole.
    EDGE* picked = nullptr;
    for (int i = 0; i < outline.count(); ++i)
        if (static_cast<EDGE*>(outline[i])->start_pos().y() < 5)
            picked = static_cast<EDGE*>(outline[i]);
    ASSERT_NE(picked, nullptr);
    auto* id = new TsFwSilhouetteCurveId(DbRef__TsFwBodyId(bodyId), kSide, wall, picked, outline);
    FwDepId::releaseSilhouetteEdges(outline, nullptr);
    ASSERT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
    const TsDbObjectId idRef = id->objectId();
    id->close();

    edit<FwTestCutFeature>(hole, [](FwTestCutFeature& c) { c.r = 3; });
    ASSERT_EQ(update(), Fw::eOk);
    const auto* curveId = TsFwSilhouetteCurveId::cast(tsmePeekObject(idRef));
    EDGE* found = nullptr;
    ASSERT_EQ(curveId->getTarget(kSide, found), Fw::eOk);
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->start_pos().y(), 2, 1e-6);
    EXPECT_NEAR(found->end_pos().y(), 2, 1e-6);
    loseSilhouetteEdge(found);

    // Filed and read back: the same outline.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(curveId->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    TsFwSilhouetteCurveId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_TRUE(back.curveRecord() == curveId->curveRecord());

    // A view that is not finite or flattens everything is refused before the kernel is asked.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const transf broken(vector(nan, 0, 0), vector(0, 1, 0), vector(0, 0, 1), vector());
    const transf flat(vector(1, 0, 0), vector(1, 0, 0), vector(0, 0, 1), vector());
    for (const transf& view : {broken, flat}) {
        EXPECT_FALSE(FwDepId::isUsableView(view));
        EXPECT_EQ(curveId->getTarget(view, found), FwDepId::eNotFound);
        EXPECT_EQ(found, nullptr);
    }
}

// The outline edges of the face in the side view whose start lies at y.
std::vector<EDGE*> outlineAt(const ENTITY_LIST& outline, double y)
{
    std::vector<EDGE*> out;
    for (int i = 0; i < outline.count(); ++i)
        if (std::fabs(static_cast<EDGE*>(outline[i])->start_pos().y() - y) < 1e-6)
            out.push_back(static_cast<EDGE*>(outline[i]));
    return out;
}

// Cuts a window from z = 4 to 6 into the low-y side of the hole's wall,
// straight on the kernel body: the wall stays one face, its outline line
// there falls into two pieces.
void cutWindow(BODY* body)
{
    BODY* tool = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 5, 2, tool).ok());
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(vector(5, 1.5, 5))).ok());
    ASSERT_TRUE(api_change_body_trans(tool, nullptr).ok());
    ASSERT_TRUE(api_subtract(tool, body).ok());
}

double edgeLength(EDGE* e) { return (e->end_pos() - e->start_pos()).len(); }

TEST_F(SilhouetteIds, TheOutlineEdgeIsFoundAgainByItsPlaceAndThroughItsEnds)
{
    const TsDbObjectId block = addBlock(10, 10, 10);
    const TsDbObjectId hole = addCut(5, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    FACE* wall = cylinderFaces().at(0);
    ENTITY_LIST outline;
    ASSERT_EQ(FwDepId::silhouetteList(kSide, wall, outline), Fw::eOk);
    const std::vector<EDGE*> low = outlineAt(outline, 3);
    ASSERT_EQ(low.size(), 1u);
    auto* id = new TsFwSilhouetteEdgeId(DbRef__TsFwBodyId(bodyId), kSide, wall, low[0], outline);
    FwDepId::releaseSilhouetteEdges(outline, nullptr);
    // Both ends lie on the hole's rims: each crossing is the only one.
    for (const SilhouettePointResolver* end : {&id->edgeRecord().startRecord(), &id->edgeRecord().endRecord()}) {
        EXPECT_FALSE(end->edgeRecord().isEmptyDescriptor());
        EXPECT_TRUE(end->vertexRecord().isEmpty());
        EXPECT_EQ(end->index(), 0);
        EXPECT_EQ(end->count(), 1);
    }
    EXPECT_EQ(id->edgeRecord().total(), 1);
    ASSERT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
    const TsDbObjectId idRef = id->objectId();
    id->close();
    const auto* edgeId = TsFwSilhouetteEdgeId::cast(tsmePeekObject(idRef));

    // Wider: the line on the low side moves to y = 2.
    edit<FwTestCutFeature>(hole, [](FwTestCutFeature& c) { c.r = 3; });
    ASSERT_EQ(update(), Fw::eOk);
    EDGE* found = nullptr;
    ASSERT_EQ(edgeId->getTarget(kSide, found), Fw::eOk);
    EXPECT_NEAR(found->start_pos().y(), 2, 1e-6);
    EXPECT_NEAR(edgeLength(found), 10, 1e-6);
    loseSilhouetteEdge(found);

    // A window splits the line: no piece is numbered as recorded with one
    // piece on the curve, so the line is rebuilt between the two rims.
    cutWindow(body);
    ASSERT_EQ(FwDepId::silhouetteList(kSide, cylinderFaces().at(0), outline), Fw::eOk);
    EXPECT_EQ(outlineAt(outline, 2).size(), 2u);
    FwDepId::releaseSilhouetteEdges(outline, nullptr);
    ASSERT_EQ(edgeId->getTarget(kSide, found), Fw::eOk);
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->start_pos().y(), 2, 1e-6);
    EXPECT_NEAR(found->end_pos().y(), 2, 1e-6);
    EXPECT_NEAR(edgeLength(found), 10, 1e-6);
    EXPECT_NEAR(std::fabs(found->start_pos().z() - found->end_pos().z()), 10, 1e-6);
    loseSilhouetteEdge(found);

    // Filed and read back: the same record; cut short: refused, nothing changed.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(edgeId->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    TsFwSilhouetteEdgeId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_TRUE(back.edgeRecord() == edgeId->edgeRecord());
    std::vector<std::uint8_t> bytes = out.buffer();
    bytes.resize(bytes.size() - 3);
    TsDbDwgFiler cut(TsDb::kFileFiler);
    cut.setBuffer(bytes);
    TsFwSilhouetteEdgeId damaged;
    EXPECT_NE(damaged.dwgInFields(&cut, kCurrent), Tsrn::eOk);
    EXPECT_TRUE(damaged.edgeRecord() == TsFwSilhouetteEdgeId().edgeRecord());
}

TEST_F(SilhouetteIds, ThePointIdKeepsTheNearerEndAndFallsBackOnTheOutlineCurve)
{
    const TsDbObjectId block = addBlock(10, 10, 10);
    const TsDbObjectId hole = addCut(5, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    cutWindow(body);
    FACE* wall = cylinderFaces().at(0);
    ENTITY_LIST outline;
    ASSERT_EQ(FwDepId::silhouetteList(kSide, wall, outline), Fw::eOk);
    // The piece of the split line numbered 1, and its end on a rim.
    EDGE* piece = nullptr;
    for (EDGE* e : outlineAt(outline, 3))
        if (getSilhEdgeNumber(e, outline) == 1)
            piece = e;
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(getTotalSilhEdgesOnCurve(piece, outline), 2);
    const bool startOnRim = std::fabs(piece->start_pos().z() - 5) > 1.5;
    const position rim = startOnRim ? piece->start_pos() : piece->end_pos();
    const position middle = piece->start_pos() + 0.5 * (piece->end_pos() - piece->start_pos());

    const DbRef__TsFwBodyId bodyRef(bodyId);
    auto* id = new TsFwSilhouettePointId(bodyRef, kSide, wall, piece, outline, rim);
    TsFwSilhouettePointId halfway(bodyRef, kSide, wall, piece, outline, middle);
    TsFwSilhouettePointId otherEnd(bodyRef, kSide, wall, piece, outline, startOnRim ? piece->end_pos()
                                                                                    : piece->start_pos());
    FwDepId::releaseSilhouetteEdges(outline, nullptr);
    EXPECT_EQ(id->endSelector(), startOnRim ? 0 : 1);
    EXPECT_EQ(halfway.endSelector(), 1); // a tie takes the end
    EXPECT_FALSE(id->pointRecord().isEmpty());
    EXPECT_TRUE(otherEnd.pointRecord().isEmpty()); // the window's edges carry no names
    ASSERT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
    const TsDbObjectId idRef = id->objectId();
    id->close();
    ASSERT_NE(otherEnd.addToDatabase(1, db, 1, nullptr), nullptr);
    const TsDbObjectId otherRef = otherEnd.objectId();
    otherEnd.close();
    const auto* pointId = TsFwSilhouettePointId::cast(tsmePeekObject(idRef));
    EXPECT_EQ(pointId->isEqual(DbRef__TsFwDepId(otherRef)), 0);
    EXPECT_EQ(pointId->isEqual(DbRef__TsFwDepId(idRef)), 1);

    // As picked: the edge itself and its end on the rim.
    EDGE* found = nullptr;
    position at;
    ASSERT_EQ(pointId->getTarget(kSide, found, &at), Fw::eOk);
    EXPECT_TRUE(same_point(at, rim, 1e-6));
    loseSilhouetteEdge(found);

    // Without the window the line is one piece: the edge numbered 1 is gone,
    // the outline curve gives the line and the rim record the point.
    edit<FwTestCutFeature>(hole, [](FwTestCutFeature&) {});
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(pointId->getTarget(kSide, found), Fw::eOk);
    EXPECT_NEAR(edgeLength(found), 10, 1e-6);
    loseSilhouetteEdge(found);
    ASSERT_EQ(pointId->getTarget(kSide, found, &at), Fw::eOk);
    EXPECT_TRUE(same_point(at, rim, 1e-6));
    loseSilhouetteEdge(found);
    // The other end has no record to fall back on: no point, nothing handed out.
    const auto* other = TsFwSilhouettePointId::cast(tsmePeekObject(otherRef));
    EXPECT_EQ(other->getTarget(kSide, found, &at), FwDepId::eNotFound);
    EXPECT_EQ(found, nullptr);

    // Filed and read back with its end.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(pointId->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    TsFwSilhouettePointId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.endSelector(), pointId->endSelector());
    EXPECT_TRUE(back.pointRecord() == pointId->pointRecord());
    EXPECT_TRUE(back.edgeRecord() == pointId->edgeRecord());
}

TEST_F(SilhouetteIds, AnOlderEdgeRecordEndsAfterItsCurveTypeAndNumber)
{
    // A record as files before 1.0.0.11 hold it: the face record (no loops,
    // the old feature id layout), the curve type and the edge number; the
    // owner's next field follows at once.
    const TsFwVersion kOlder(1, 0, 0, 10);
    const std::int16_t kNextField = 0x5a5a;
    TsDbDwgFiler out(TsDb::kFileFiler);
    out.writeUInt32(0);
    DbRef__TsFwFeature().dwgOutFields(&out);
    DbRef__TsFwFeature().dwgOutFields(&out);
    out.writeInt32(3);
    out.writeInt32(-1);
    out.writeUInt16(2);
    out.writeInt16(1);
    out.writeInt16(kNextField);

    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    SilhouetteEdgeResolver read;
    ASSERT_EQ(read.dwgInFields(&in, kOlder), Tsrn::eOk);
    EXPECT_EQ(read.faceRecord().id().surfaceId(), 3);
    EXPECT_EQ(read.curveType(), 2);
    EXPECT_EQ(read.edgeNumber(), 1);
    EXPECT_EQ(read.total(), 0);
    EXPECT_TRUE(read.startRecord() == SilhouettePointResolver());
    EXPECT_TRUE(read.endRecord() == SilhouettePointResolver());
    std::int16_t next = 0;
    in.readInt16(&next);
    EXPECT_EQ(next, kNextField);

    // The same bytes as a 1.0.0.11 record lack the total and the ends:
    // refused, and the record read before stays as it was.
    TsDbDwgFiler newer(TsDb::kFileFiler);
    newer.setBuffer(out.buffer());
    SilhouetteEdgeResolver kept = read;
    EXPECT_NE(kept.dwgInFields(&newer, TsFwVersion(1, 0, 0, 11)), Tsrn::eOk);
    EXPECT_TRUE(kept == read);
}

} // namespace
