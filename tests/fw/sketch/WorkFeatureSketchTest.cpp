// Work features as sketch geometry (an axis, a plane's trace, a point), and a
// sketch plane made at a picked point and normal in the active part.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/work/TsFwDatumPoint.h"
#include "sketch/SketchPlaneAtPoint.h"
#include "sketch/TsFwVirtualDatumId.h"

#include <gkr/geometry.h>
#include <tsrn/TsEdUcs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using P = TsGePoint3d;
using V = TsGeVector3d;

// A work point at a fixed place (the point kinds that place themselves come later).
class TestWorkPoint : public TsFwDatumPoint {
public:
    TestWorkPoint(const DbRef__TsFwPart& part, const P& at) : TsFwDatumPoint(part, 0, 0), mAt(at) {}
    bool placedPoint(position& out) const override
    {
        out = position(mAt.x, mAt.y, mAt.z);
        return true;
    }
    P mAt;
};

class WorkFeatureSketch : public PartFixture {
protected:
    DbRef__TsFwPart part;

    void SetUp() override
    {
        PartFixture::SetUp();
        part = boxPart("0,0,0", "10,10,10");
    }
    TsDbObjectId add(TsFwFeature* f)
    {
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        const TsDbObjectId id = f->objectId();
        f->close();
        return id;
    }
    TsDbObjectId axis(const P& root, const V& dir)
    {
        return add(new TsFwDatumAxisAbs(part, straight(position(root.x, root.y, root.z), unit_vector(dir.x, dir.y, dir.z)), 0, 0));
    }
    TsDbObjectId workPlane(const P& root, const V& n)
    {
        return add(new TsFwDatumPlaneAbs(part, plane(position(root.x, root.y, root.z), unit_vector(n.x, n.y, n.z)), 4, 0, 0));
    }
    // A record of the work feature, read with the world-to-sketch matrix.
    template <class R>
    std::unique_ptr<R> read(const TsDbObjectId& feature, const TsGeMatrix3d& worldToSketch = TsGeMatrix3d())
    {
        auto r = std::make_unique<R>(DbRef__TsFwFeature(feature));
        EXPECT_EQ(r->initCache(worldToSketch, TsGeMatrix3d()), 1);
        return r;
    }
};

} // namespace

// An axis in the sketch plane is the carrier itself; one perpendicular to the
// plane runs along y through its trace; a plane cutting the sketch plane gives a
// unit segment along its trace; a plane parallel to it keeps the old ends.
TEST_F(WorkFeatureSketch, AxesAndPlanesBecomeLines)
{
    const TsGeMatrix3d toSketch = TsGeMatrix3d::translation(V(0, 0, -3));
    auto inPlane = read<TsFwVirtualBoundedLineDatumId>(axis(P(1, 2, 3), V(1, 1, 0)), toSketch);
    EXPECT_EQ(inPlane->rootPoint(), P(1, 2, 0));
    EXPECT_EQ(inPlane->direction(), V(1, 1, 0).normal());
    EXPECT_EQ(inPlane->isReadOnly(), 1);

    auto upright = read<TsFwVirtualBoundedLineDatumId>(axis(P(4, 5, 0), V(0, 0, 1)), toSketch);
    EXPECT_EQ(upright->rootPoint(), P(4, 5, 0));
    EXPECT_EQ(upright->direction(), V(0, 1, 0));

    // The plane x = 2 (normal along x) cuts the sketch plane in the line x = 2, along -y.
    auto trace = read<TsFwVirtualBoundedLineDatumId>(workPlane(P(2, 7, 1), V(1, 0, 0)), toSketch);
    EXPECT_EQ(trace->startPoint(), P(2, 0, 0));
    EXPECT_EQ(trace->endPoint(), P(2, -1, 0));
    EXPECT_EQ(trace->direction(), V(0, -1, 0));

    const TsDbObjectId flatPlane = workPlane(P(0, 0, 5), V(0, 0, 1));
    TsFwVirtualBoundedLineDatumId kept{DbRef__TsFwFeature(flatPlane)};
    kept.setStartPoint(P(1, 1, 0));
    kept.setEndPoint(P(1, 4, 0));
    EXPECT_EQ(kept.initCache(toSketch, TsGeMatrix3d()), 1);
    EXPECT_EQ(kept.startPoint(), P(1, 1, 0));
    EXPECT_EQ(kept.direction(), V(0, 1, 0));
    EXPECT_EQ(kept.commitUpdate(TsGeMatrix3d(), TsGeMatrix3d()), 0);
}

// Records of work features that are gone are broken; ids of the same work
// feature are equal, ids of other kinds never.
TEST_F(WorkFeatureSketch, AuditAndIdentity)
{
    const TsDbObjectId a = axis(P(0, 0, 0), V(1, 0, 0));
    auto line = read<TsFwVirtualBoundedLineDatumId>(a);
    line->setStartPoint(P(0, 0, 0));
    line->setEndPoint(P(1, 0, 0));
    EXPECT_FALSE(line->auditNode());
    EXPECT_EQ(line->getGeometryID().isEqual(TsFwDatumRefId(DbRef__TsFwFeature(a))), 1);
    {
        DbRef<TsFwFeature> f(a, TsDb::kForWrite);
        f->erase(true);
    }
    EXPECT_TRUE(line->auditNode());
    EXPECT_TRUE(TsFwVirtualBoundedLineDatumId().auditNode());
    EXPECT_TRUE(TsFwVirtualPointDatumId().auditNode());
}

TEST_F(WorkFeatureSketch, SketchPlaneAtAPointAndNormal)
{
    DbRef<TsFwDatumOrientedPlane> out;
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        appl->setActivePart(DbRef<TsFwPart>());
    }
    EXPECT_EQ(Klvx::Fw::makeSketchPlnOnObject(P(1, 2, 3), V(0, 0, 1), out), 5000);
    EXPECT_TRUE(out.isNull());
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
    }
    EXPECT_EQ(Klvx::Fw::makeSketchPlnOnObject(P(1, 2, 3), V(0, 0, std::nan("")), out), 5000);

    struct Case {
        V normal;
        V axis;
    };
    // A normal along x takes the y axis; a long normal gives the same plane as its unit.
    for (const Case& c : {Case{V(0, 0, 1), V(1, 0, 0)}, Case{V(1, 0, 0), V(0, 1, 0)}, Case{V(0, 0, 40), V(1, 0, 0)}}) {
        SCOPED_TRACE(c.normal.z);
        ASSERT_EQ(Klvx::Fw::makeSketchPlnOnObject(P(1, 2, 3), c.normal, out), Fw::eOk);
        DbRef<TsFwDatumOrientedPlane> sp(out.id(), TsDb::kForRead);
        DbRef<TsFwDatumPlaneAbs> wp(sp->rDatumPlane(), TsDb::kForRead);
        DbRef<TsFwDatumAxisAbs> wa(sp->rDatumAxis(), TsDb::kForRead);
        plane pl;
        straight st;
        ASSERT_TRUE(wp->getPlane(pl));
        ASSERT_TRUE(wa->getAxis(st));
        EXPECT_EQ(wp->method(), 4);
        EXPECT_EQ(sp->axisType(), 1);
        const V n = c.normal.normal();
        EXPECT_EQ(V(pl.normal.x(), pl.normal.y(), pl.normal.z()), n);
        EXPECT_EQ(P(pl.root_point.x(), pl.root_point.y(), pl.root_point.z()), P(1, 2, 3));
        EXPECT_EQ(V(st.direction.x(), st.direction.y(), st.direction.z()), c.axis);
        // The user coordinate system now lies on the new sketch plane.
        TsGeMatrix3d ucs;
        ASSERT_EQ(tsedGetCurrentUCS(ucs), Tsrn::eOk);
        EXPECT_EQ(ucs * P(0, 0, 0), P(1, 2, 3));
        EXPECT_EQ(ucs * V(0, 0, 1), n);
        EXPECT_EQ(ucs * V(1, 0, 0), c.axis);
    }
}

// A work point is read through the world-to-sketch matrix (its z as it comes);
// the solver cannot move it.
TEST_F(WorkFeatureSketch, WorkPointsBecomeFixedPoints)
{
    const TsDbObjectId wp = add(new TestWorkPoint(part, P(1, 2, 3)));
    auto point = read<TsFwVirtualPointDatumId>(wp, TsGeMatrix3d::translation(V(0, 0, -1)));
    EXPECT_EQ(point->thePoint(), P(1, 2, 2));
    EXPECT_EQ(point->isReadOnly(), 1);
    EXPECT_EQ(point->setPoint(P(9, 9, 0)), Tsrn::eOk);
    EXPECT_EQ(point->transform(TsGeMatrix3d::scaling(2.0)), 0);
    EXPECT_EQ(point->thePoint(), P(1, 2, 2));
    EXPECT_FALSE(point->auditNode());
}
