// Paper-space cut lines: the vertices and segment kinds read from the host
// polyline, moving, and filing.
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "profile/TsFwPSCutline.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGePoint2d.h>
#include <tsge/TsGeVector3d.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Supplies a database with a cut line bound to a drawn polyline but to no section, so these tests
// cover what a cut line can do without any view behind it.
struct PsFixture : ProfileFixture {
    PsFixture()
    {
        static const bool registered = (TsFwPSCutline::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    // The polyline goes into the database first because the cut line is constructed from its id.
    // The cut line is closed before returning, so a test can open it in the mode it needs.
    TsDbObjectId cutline(const std::vector<TsGePoint2d>& points, TsDbObjectId& pline)
    {
        auto* p = new TsDbPolyline(0);
        for (unsigned i = 0; i < points.size(); ++i)
            EXPECT_EQ(p->addVertexAt(i, points[i]), Tsrn::eOk);
        pline = addToModelSpace(db, p);
        TsDbObjectId id;
        auto* c = new TsFwPSCutline(pline);
        EXPECT_EQ(db->addTsDbObject(id, c), Tsrn::eOk);
        c->close();
        return id;
    }
};

TEST(PaperSpaceCutline, ReadsItsVerticesFreeAndClassesSegmentsWithinThreeDegreesOfAnAxis)
{
    PsFixture f;
    // Over a run of 10 the offsets are about 0.349 and 0.699. The third segment then runs 9.651
    // across and 0.699 up, about 4.1 degrees, which is past the three-degree limit.
    const double t2 = std::tan(2.0 * 3.14159265358979323846 / 180), t4 = std::tan(4.0 * 3.14159265358979323846 / 180);
    TsDbObjectId pline;
    // Horizontal within 2 degrees, vertical within 2 degrees, 4 degrees off horizontal, diagonal.
    const TsDbObjectId id = f.cutline({{0, 0}, {10, 10 * t2}, {10 + 10 * t2, 20}, {20, 20 + 10 * t4}, {30, 30}}, pline);
    DbRef<TsFwPSCutline> c(id, TsDb::kForWrite);
    // The error status does not mean that nothing was read: without a view the vertices and
    // segment kinds are still taken over, and the checks below rely on that.
    EXPECT_EQ(c->polyline2PSCutline(TsDbObjectId()), static_cast<Fw::Status>(5000)) << "no parent view to bind to";
    ASSERT_EQ(c->vertices().size(), 5u);
    EXPECT_EQ(c->vertices()[2].x.coordinate, 10 + 10 * t2);
    for (const TsFwPSCutline::Vertex& v : c->vertices())
        EXPECT_TRUE(v.x.kind == TsFwPSCutline::kFree && v.y.kind == TsFwPSCutline::kFree);
    // Five vertices of an open polyline give four segments, so this list is one shorter than the
    // vertex list.
    const std::deque<std::int32_t> want{TsFwPSCutline::kHorizontal, TsFwPSCutline::kVertical, TsFwPSCutline::kOther,
                                        TsFwPSCutline::kOther};
    EXPECT_EQ(c->segmentKinds(), want);
    DbRef<TsDbPolyline> p(pline, TsDb::kForRead);
    EXPECT_EQ(p->visibility(), TsDb::kInvisible) << "the polyline hides while the cut line holds its shape";

    c->move(TsGeVector3d(1, -2, 0));
    EXPECT_EQ(c->vertices()[4].x.coordinate, 31);
    EXPECT_EQ(c->vertices()[4].y.coordinate, 28);
    EXPECT_FALSE(c->cutlineValid()) << "no owning section";
}

TEST(PaperSpaceCutline, FilesItsVerticesAndRefusesDamagedRecords)
{
    PsFixture f;
    TsDbObjectId pline;
    const TsDbObjectId id = f.cutline({{0, 0}, {10, 0}, {10, 5}}, pline);
    DbRef<TsFwPSCutline> c(id, TsDb::kForWrite);
    // The status is ignored because it reports the missing view. The call is needed to fill the
    // vertices that are filed next.
    c->polyline2PSCutline(TsDbObjectId());
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(c->dwgOutFields(&out), Tsrn::eOk);
    TsFwPSCutline back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    ASSERT_EQ(back.vertices().size(), 3u);
    EXPECT_EQ(back.vertices()[2].y.coordinate, 5);
    EXPECT_EQ(back.segmentKinds(), c->segmentKinds());
    EXPECT_EQ(back.polyline(), pline);

    // A huge vertex count and a bound anchor (its reference cannot be read here).
    for (std::int32_t bad : {std::int32_t(1) << 30, -1}) {
        TsDbDwgFiler damaged(TsDb::kFileFiler);
        // The base class part is written properly, so reading gets as far as the vertex count. The
        // record ends right after that count.
        c->TsMeObject::dwgOutFields(&damaged);
        damaged.writeInt32(bad);
        TsDbDwgFiler read(TsDb::kFileFiler);
        read.setBuffer(damaged.buffer());
        TsFwPSCutline refused;
        EXPECT_NE(refused.dwgInFields(&read), Tsrn::eOk) << bad;
    }
    // A bound anchor whose reference is of a kind a cut line cannot follow.
    TsDbDwgFiler bound(TsDb::kFileFiler);
    c->TsMeObject::dwgOutFields(&bound);
    bound.writeInt32(1);
    // This is the kind of the first anchor of the single vertex. A reference and a coordinate
    // follow it, so the reader meets a complete anchor and has to refuse it for the type of its
    // reference.
    bound.writeInt32(TsFwPSCutline::kBound);
    TsRfLine line;
    line.write(&bound);
    bound.writeDouble(0);
    TsDbDwgFiler read(TsDb::kFileFiler);
    read.setBuffer(bound.buffer());
    TsFwPSCutline refused;
    EXPECT_EQ(refused.dwgInFields(&read), Tsrn::eInvalidInput);
    // A refused record leaves no half-read vertex behind.
    EXPECT_TRUE(refused.vertices().empty());
}

} // namespace
