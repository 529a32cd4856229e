// The sketch plane a new sketch goes on (made on the UCS when the part has none),
// the unconsumed sketches newest first, and what re-selecting a sketch's curves
// does: redefine, drop, or refuse with the reason told.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNode.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwUnconsumedProfiles.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwPath2d.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/commands/FwSketchCommand.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "sketch/commands/FwSketchQueries.h"
#include "sketch/commands/FwSketchRedefine.h"

#include <gkr/api.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/SelectionSet.h>
#include <tsme/TsMeDGraph.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {
struct QueriesFixture : PartFixture {
    QueriesFixture()
    {
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwPath2d::desc(), TsFwCutLine::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        activate(part);
        TsRnOutput::instance().clear();
    }
    ~QueriesFixture() { tsedSetCurrentUCS(TsGeMatrix3d()); }
    void activate(const TsDbObjectId& p)
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(p)), 0);
    }
    // A square of side 2 at (x, 0, z), parallel to the XY plane.
    std::vector<TsDbObjectId> square(double x, double z = 0)
    {
        const TsGePoint3d c[] = {{x, 0, z}, {x + 2, 0, z}, {x + 2, 2, z}, {x, 2, z}};
        std::vector<TsDbObjectId> ids;
        for (int k = 0; k < 4; ++k)
            ids.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        return ids;
    }
    TsDbObjectId sketchOf(const std::vector<TsDbObjectId>& curves)
    {
        DbRef<TsFwClosedProfile2d> s;
        EXPECT_EQ(makeSketchFromCurves(curves, s), Fw::eOk);
        return s.id();
    }
    // A sketch of another kind (a path, or a cut line) on the curves, its group
    // made as a closed profile's is.
    TsDbObjectId otherSketchOf(const std::vector<TsDbObjectId>& curves, bool cutLine)
    {
        tds_name ss = {0, 0};
        EXPECT_EQ(tsrnMakeSelection(curves, ss), TSRT_NORM);
        DbRef<TsFwConstraintGroup> group;
        DbRef<TsFwDatumOrientedPlane> plane;
        EXPECT_EQ(makeConstraintGroupForSketch(SelectionSet(ss), TsGeMatrix3d(), group, plane), Fw::eOk);
        tsedSSFree(ss);
        getCurrentSketchPlane(plane, 1);
        const DbRef__TsFwPart p(part);
        if (cutLine)
            return addFeature(new TsFwCutLine(p, plane.id(), group, {}));
        return addFeature(new TsFwPath2d(p, plane.id(), group, {}));
    }
    TsFwFeatureTsMeDbRefArray featuresOf(const TsRxClass* cls) const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        TsFwFeatureTsMeDbRefArray out;
        p->getFeature(cls, out);
        return out;
    }
    int countOf(const TsRxClass* cls) const { return featuresOf(cls).length(); }
    // The sketch plane a sketch stands on.
    static TsDbObjectId planeOf(const TsDbObjectId& sketch)
    {
        DbRef<TsFwClosedProfile2d> s(sketch, TsDb::kForRead);
        return s.isOpen() ? s->sketchPlane() : TsDbObjectId();
    }
    // The plane's work plane and axis hold it as their dependency successor:
    // without it the next purge after a deletion would take them.
    void expectInputsHold(const TsDbObjectId& plane) const
    {
        for (const TsRxClass* cls : {TsFwDatumPlaneAbs::desc(), TsFwDatumAxisAbs::desc()}) {
            const TsFwFeatureTsMeDbRefArray inputs = featuresOf(cls);
            ASSERT_EQ(inputs.length(), 1);
            DbRef<TsFwDepNode> n(inputs[0].id(), TsDb::kForRead);
            ASSERT_TRUE(n.isOpen());
            EXPECT_EQ(n->isPurgable(), 0) << cls->name();
            TsMeDGrNodeTsMeDbRefArray successors;
            n->getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, successors);
            EXPECT_TRUE(successors.contains(plane)) << cls->name();
        }
    }
    void setFlag(const TsDbObjectId& id, std::uint32_t bit)
    {
        withNode(id, [bit](TsFwDepNode* n) { n->setFlagBitOn(bit); });
    }
};

std::vector<TsDbObjectId> idsOf(const TsFwFeatureTsMeDbRefArray& list)
{
    std::vector<TsDbObjectId> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(list[i].id());
    return out;
}

TsGeMatrix3d frame(const TsGePoint3d& o, const TsGeVector3d& x, const TsGeVector3d& y, const TsGeVector3d& z)
{
    TsGeMatrix3d m;
    m.setCoordSystem(o, x, y, z);
    return m;
}
} // namespace

TEST(SketchQueries, TheCurrentSketchPlaneIsTheNewestAccessibleOneOrMadeOnTheUcs)
{
    QueriesFixture f;
    DbRef<TsFwDatumOrientedPlane> plane;
    getCurrentSketchPlane(plane, 0);
    EXPECT_TRUE(plane.isNull());
    EXPECT_TRUE(isCurrentSketchPlane(frame({0, 0, 7}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0})));

    // UCS X 90: x along world x, y along world z, z along world -y.
    ASSERT_EQ(tsedSetCurrentUCS(frame({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0})), Tsrn::eOk);
    getCurrentSketchPlane(plane, 1);
    ASSERT_FALSE(plane.isNull());
    EXPECT_EQ(f.countOf(TsFwDatumPlaneAbs::desc()), 1);
    EXPECT_EQ(f.countOf(TsFwDatumAxisAbs::desc()), 1);
    TsGeMatrix3d t;
    {
        DbRef<TsFwDatumOrientedPlane> p(plane.id(), TsDb::kForRead);
        t = p->getTransform();
    }
    EXPECT_NEAR(t(1, 2), -1.0, 1e-12);
    EXPECT_NEAR(t(0, 0), 1.0, 1e-12);
    f.expectInputsHold(plane.id());
    // Asked again, the same plane: nothing more is made.
    DbRef<TsFwDatumOrientedPlane> again;
    getCurrentSketchPlane(again, 1);
    EXPECT_EQ(again.id(), plane.id());
    EXPECT_EQ(f.countOf(TsFwDatumOrientedPlane::desc()), 1);

    // In the plane: moved within it, or with its normal reversed; off it: offset by 1.
    EXPECT_TRUE(isCurrentSketchPlane(frame({5, 0, 3}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0})));
    EXPECT_TRUE(isCurrentSketchPlane(frame({0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0})));
    EXPECT_FALSE(isCurrentSketchPlane(frame({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0})));
    EXPECT_FALSE(isCurrentSketchPlane(TsGeMatrix3d()));

    // Only non-accessible planes: none without create, a new one with it.
    f.setFlag(plane.id(), kNonAccessibleSketchPlane);
    getCurrentSketchPlane(again, 0);
    EXPECT_TRUE(again.isNull());
    getCurrentSketchPlane(again, 1);
    EXPECT_FALSE(again.isNull());
    EXPECT_NE(again.id(), plane.id());
    EXPECT_EQ(f.countOf(TsFwDatumOrientedPlane::desc()), 2);
}

// Sketches whose curves lie in the current sketch plane share it (the first made
// on the UCS); curves at a level of their own get a plane of their own, curves in
// a turned UCS's XY plane a new plane on the UCS. An erased sketch leaves the plane
// to the sketch still on it; the last one takes it, with its work plane and axis.
TEST(SketchQueries, SketchesInTheCurrentSketchPlaneShareIt)
{
    QueriesFixture f;
    const TsDbObjectId s1 = f.sketchOf(f.square(0));
    const TsDbObjectId s2 = f.sketchOf(f.square(5));
    const TsDbObjectId plane = f.planeOf(s1);
    ASSERT_FALSE(plane.isNull());
    EXPECT_EQ(f.planeOf(s2), plane);
    EXPECT_EQ(f.countOf(TsFwDatumOrientedPlane::desc()), 1);
    EXPECT_EQ(f.countOf(TsFwDatumPlaneAbs::desc()), 1);
    f.expectInputsHold(plane);

    const TsDbObjectId raised = f.sketchOf(f.square(10, 3));
    EXPECT_NE(f.planeOf(raised), plane);
    EXPECT_EQ(f.countOf(TsFwDatumPlaneAbs::desc()), 1);

    // UCS X 90; a square in its XY plane (world y = 0).
    const TsGeMatrix3d turned = frame({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    ASSERT_EQ(tsedSetCurrentUCS(turned), Tsrn::eOk);
    const TsGePoint3d c[] = {{20, 0, 0}, {22, 0, 0}, {22, 0, 2}, {20, 0, 2}};
    std::vector<TsDbObjectId> upright;
    for (int k = 0; k < 4; ++k)
        upright.push_back(f.add(new TsDbLine(c[k], c[(k + 1) % 4])));
    DbRef<TsFwClosedProfile2d> s4;
    ASSERT_EQ(makeSketchFromCurves(upright, s4, nullptr, TsDbObjectId(), turned), Fw::eOk);
    const TsDbObjectId onUcs = f.planeOf(s4.id());
    EXPECT_NE(onUcs, plane);
    EXPECT_NE(onUcs, f.planeOf(raised));
    EXPECT_EQ(f.countOf(TsFwDatumPlaneAbs::desc()), 2);
    DbRef<TsFwDatumOrientedPlane> current;
    getCurrentSketchPlane(current, 0);
    EXPECT_EQ(current.id(), onUcs);

    ASSERT_EQ(eraseSketchByUpdate(DbRef<TsFwConstrainedSketch>(s1)), Fw::eOk);
    EXPECT_TRUE(s1.isErased());
    EXPECT_FALSE(plane.isErased());
    EXPECT_EQ(f.planeOf(s2), plane);
    ASSERT_EQ(eraseSketchByUpdate(DbRef<TsFwConstrainedSketch>(s2)), Fw::eOk);
    EXPECT_TRUE(plane.isErased());
    EXPECT_EQ(f.countOf(TsFwDatumPlaneAbs::desc()), 1);
    EXPECT_EQ(f.countOf(TsFwDatumAxisAbs::desc()), 1);
}

TEST(SketchQueries, UnconsumedProfilesAreNewestFirstWithoutTheConsumedOnes)
{
    QueriesFixture f;
    EXPECT_EQ(unconsumedProfileExists(nullptr), 0);
    const TsDbObjectId s1 = f.sketchOf(f.square(0));
    const TsDbObjectId s2 = f.sketchOf(f.square(5));
    const TsDbObjectId s3 = f.sketchOf(f.square(10));
    f.setFlag(s3, TsFwFeature::kConsumed);

    TsFwFeatureTsMeDbRefArray list;
    list.append(f.part); // kept: the list is appended to
    EXPECT_EQ(getUnconsumedProfiles(DbRef<TsFwPart>(f.part), &list, nullptr, false), Fw::eOk);
    EXPECT_EQ(idsOf(list), (std::vector<TsDbObjectId>{f.part, s2, s1}));
    TsFwFeatureTsMeDbRefArray graph;
    EXPECT_EQ(getUnconsumedProfiles(DbRef<TsFwPart>(), &graph, nullptr, false), Fw::eOk);
    EXPECT_EQ(idsOf(graph), (std::vector<TsDbObjectId>{s2, s1}));
    TsFwFeatureTsMeDbRefArray all;
    EXPECT_EQ(getUnconsumedProfiles(DbRef<TsFwPart>(), &all, nullptr, true), Fw::eOk);
    EXPECT_EQ(idsOf(all), (std::vector<TsDbObjectId>{s2, s1}));
    EXPECT_NE(getUnconsumedProfiles(DbRef<TsFwPart>(f.part), nullptr, nullptr, false), Fw::eOk);

    EXPECT_EQ(unconsumedProfileExists(nullptr), 1);
    f.setFlag(s1, TsFwFeature::kConsumed);
    f.setFlag(s2, TsFwFeature::kConsumed);
    EXPECT_EQ(unconsumedProfileExists(nullptr), 0);
    EXPECT_FALSE(unconsumedPathExists(DbRef<TsFwPart>(f.part)));
    EXPECT_FALSE(unconsumedPathExists(DbRef<TsFwPart>()));
}

// Re-selected curves of an existing sketch: redefine it, refuse two sketches or
// another part's, and drop a free one lying off the plane the command sketches on.
TEST(SketchQueries, ReselectedSketchCurvesRedefineDropOrRefuse)
{
    QueriesFixture f;
    const std::vector<TsDbObjectId> a = f.square(0), b = f.square(5);
    const TsDbObjectId s1 = f.sketchOf(a);
    const TsDbObjectId s2 = f.sketchOf(b);
    DbRef<TsFwClosedProfile2d> found;
    const TsGeMatrix3d xy;

    EXPECT_EQ(getExistingSketch({a[0], a[2]}, found, &xy), Fw::eOk);
    EXPECT_EQ(found.id(), s1);

    TsRnOutput::instance().clear();
    EXPECT_EQ(getExistingSketch({a[0], b[0]}, found), static_cast<Fw::Status>(5000));
    EXPECT_TRUE(found.isNull());
    EXPECT_NE(TsRnOutput::instance().text().find("more than one existing sketch"), std::string::npos);

    // Off the plane given, with something built on it: redefined on its own plane.
    const TsGeMatrix3d raised = TsGeMatrix3d::translation(TsGeVector3d(0, 0, 5));
    const TsDbObjectId user = f.addNode();
    ASSERT_EQ(f.connect(user, s2), Fw::eOk);
    EXPECT_EQ(getExistingSketch({b[1]}, found, &raised), Fw::eOk);
    EXPECT_EQ(found.id(), s2);
    EXPECT_TRUE(hasDependants(DbRef<TsMeDGrNode>(s2)));
    EXPECT_FALSE(hasDependants(DbRef<TsMeDGrNode>(s1)));

    // Free and off the plane: dropped, its curves kept for the new sketch.
    TsRnOutput::instance().clear();
    EXPECT_EQ(getExistingSketch({a[1]}, found, &raised), Fw::eOk);
    EXPECT_TRUE(found.isNull());
    EXPECT_TRUE(s1.isErased());
    for (const TsDbObjectId& c : a)
        EXPECT_FALSE(c.isErased());
    EXPECT_NE(TsRnOutput::instance().text().find("Redefining existing sketch."), std::string::npos);

    // Curves of another part's sketch.
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
    const TsDbObjectId other = TsFwPart::make(&ctx, body, f.db->modelSpaceId()).id();
    f.activate(other);
    const std::vector<TsDbObjectId> c = f.square(20);
    f.sketchOf(c);
    f.activate(f.part);
    TsRnOutput::instance().clear();
    EXPECT_EQ(getExistingSketch({c[0]}, found), static_cast<Fw::Status>(5000));
    EXPECT_NE(TsRnOutput::instance().text().find("do not belong to the active part"), std::string::npos);
}

// Re-selected curves of a sketch of another kind: refused while something is
// built on it, and a cut line that is no longer valid is never replaced.
TEST(SketchQueries, ReselectedCurvesOfOtherSketchKindsAreRefusedWithTheReason)
{
    QueriesFixture f;
    const std::vector<TsDbObjectId> a = f.square(0);
    const TsDbObjectId path = f.otherSketchOf(a, false);
    ASSERT_EQ(f.connect(f.addNode(), path), Fw::eOk);
    // Three lines at 45 degrees to one another: no valid cut line.
    const std::vector<TsDbObjectId> t = {f.add(new TsDbLine({10, 0, 0}, {12, 0, 0})),
                                         f.add(new TsDbLine({12, 0, 0}, {10, 2, 0})),
                                         f.add(new TsDbLine({10, 2, 0}, {10, 0, 0}))};
    const TsDbObjectId cut = f.otherSketchOf(t, true);
    struct Row {
        const char* name;
        TsDbObjectId curve, sketch;
        const char* told;
    } rows[] = {
        {"path with a dependant", a[1], path, "can not be replaced due to existing dependencies"},
        {"invalid cut line", t[0], cut, "cutting line sketch can not be replaced"},
    };
    for (const Row& r : rows) {
        TsRnOutput::instance().clear();
        DbRef<TsFwClosedProfile2d> found;
        EXPECT_EQ(getExistingSketch({r.curve}, found), static_cast<Fw::Status>(5000)) << r.name;
        EXPECT_TRUE(found.isNull()) << r.name;
        EXPECT_FALSE(r.sketch.isErased()) << r.name;
        EXPECT_FALSE(r.curve.isErased()) << r.name;
        EXPECT_NE(TsRnOutput::instance().text().find(r.told), std::string::npos) << r.name;
    }
}
