// Radius and diameter dimensions: the radius each kind gives the solver, the
// host radial, diametric and aligned dimensions after a solve, bad values,
// filing, and the arc and circle mirror constraints.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "sketch/TsFwCompositeConstraint.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwRadiusConstr.h"

#include <kd/TsKdClientDimDef.h>

#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;
using ConsRef = DbRef<TsFwGeomConstraint>;
const TdsName kNoName = {0, 0};

// Each test builds its own RadiusFixture, so parameter names such as d0 can be used again without
// clashing. Dimensions are handed around as object ids and curves as node references. The usual
// order is a curve, then a parameter, then the dimension, then add(), and last the solve.
struct RadiusFixture : SketchFixture {
    // The parameter goes into the global scope of this database. A failed make() is reported with
    // the name and text but does not stop the test, since EXPECT lets the function carry on and
    // return p as it is.
    DbRef<TsFwParam> param(const std::string& name, const std::string& text)
    {
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()));
        DbRef<TsFwParam> p;
        EXPECT_EQ(TsFwParam::make(p, name, mgr->globalScope(), text), Fw::eOk) << name << " = " << text;
        return p;
    }
    // Creates the constraint, files it in the database and closes it, so that later code can open
    // it through the returned id. The arguments go straight to the constructor of C, which is how
    // one helper serves the plain, bound and ellipse kinds. Filing alone does not attach it to a
    // curve; add() does that.
    template <class C, class... A>
    TsDbObjectId dimension(A&&... args)
    {
        auto* c = new C(std::forward<A>(args)...);
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        return id;
    }
    // A radius dimension acts on a single curve, so the second geometry is an empty reference.
    Fw::Status add(const TsDbObjectId& c, const GeomRef& g)
    {
        return checkAndAddConstraint(ConsRef(c), g, GeomRef(), groupRef(), 1, 1, 1);
    }
    // A curve node on a host curve in model space (the group sits at the world origin).
    GeomRef curve(TsDbEntity* entity)
    {
        const TsDbObjectId e = addToModelSpace(db, entity);
        TsDbObjectId record;
        // The record type follows the class of the host entity. Whatever is neither an ellipse nor
        // an arc is given a circle record, so a caller must not pass another kind of entity here.
        if (TsDbEllipse::cast(entity) != nullptr)
            record = addRecord<TsFwVirtualEllipseTsrn>(db, e, group);
        else if (TsDbArc::cast(entity) != nullptr)
            record = addRecord<TsFwVirtualArcTsrn>(db, e, group);
        else
            record = addRecord<TsFwVirtualCircleTsrn>(db, e, group);
        return GeomRef(addCurveNode(db, group, record));
    }
    // With fixCentre, a fixed point concentric with the circle pins its position and leaves the
    // radius as the one freedom. A radius dimension then makes the sketch fully determined, which
    // is why tests can expect eOk with it and eUnderConstrained once it is gone. Pass false when
    // something else, such as a mirror, is to place the circle.
    GeomRef circle(double x, double y, double r, bool fixCentre = true)
    {
        GeomRef c = curve(new TsDbCircle(TsGePoint3d(x, y, 0), TsGeVector3d(0, 0, 1), r));
        if (fixCentre) {
            GeomRef centre = addPoint(x, y);
            constrain<TsFwFixedConstraint>(centre);
            constrain<TsFwConcentricConstr>(centre, c);
        }
        return c;
    }
    // Reads the radius from the virtual geometry behind the node, which is where the result of a
    // solve shows up. The references are opened anew on each call, so a value read after a solve
    // is not a stale one.
    double radiusOf(const GeomRef& node) const
    {
        DbRef<TsFwConstrainedGeometry> g(node.id(), TsDb::kForRead);
        DbRef<TsFwVirtualCircle> c(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        return c->radius();
    }
    DbRef<TsFwVirtualEllipse> ellipseOf(const GeomRef& node) const
    {
        DbRef<TsFwConstrainedGeometry> g(node.id(), TsDb::kForRead);
        return DbRef<TsFwVirtualEllipse>(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    }
    // The entity in model space: its id and name.
    void host(TsDbEntity* entity, TsDbObjectId& id, TdsName& name)
    {
        // The name is what the bound dimension kinds take in their constructors, so the host
        // entity has to be in model space before the dimension is created.
        id = addToModelSpace(db, entity);
        EXPECT_EQ(tsdbGetTdsName(name, id), Tsrn::eOk);
    }
};
} // namespace

// Each kind of the family hands the solver its own radius of the curve.
TEST(RadiusDimensions, EachKindSolvesItsRadius)
{
    {
        RadiusFixture f;
        GeomRef c = f.circle(1, 1, 2);
        ASSERT_EQ(f.add(f.dimension<TsFwRadiusConstr>(f.param("d0", "3")), c), Fw::eOk);
        EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
        EXPECT_NEAR(f.radiusOf(c), 3.0, 1e-9);
    }
    {
        RadiusFixture f; // a diameter of 10 is a radius of 5
        GeomRef c = f.circle(1, 1, 2);
        const TsDbObjectId d = f.dimension<TsFwDiameterConstr>(f.param("d0", "10"));
        ASSERT_EQ(f.add(d, c), Fw::eOk);
        EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
        EXPECT_NEAR(f.radiusOf(c), 5.0, 1e-9);
        // The diameter kind has the same solver type as a plain radius, so the halving from 10 to
        // 5 is done on the value and not by a separate kind of solver dimension.
        EXPECT_EQ(DbRef<TsFwGeomConstraint>(d, TsDb::kForRead)->DCM_type(), DCM_RADIUS);
    }
    // The starting ellipse has major radius 4 and ratio 0.5, so minor radius 2. Setting the minor
    // to 1.5 must leave the major at 4, and setting the major to 6 must leave the minor at 2,
    // which means the ratio changes to 1/3. The last row passes a raw 7 as the kind and expects it
    // to act as a major radius.
    struct EllipseCase {
        TsFwRadiusConstr::RadiusConstrType kind;
        int type;
        double major, minor;
    } const ellipses[] = {{TsFwRadiusConstr::kMinorRadius, DCM_MINOR_RADIUS, 4.0, 1.5},
                          {TsFwRadiusConstr::kMajorRadius, DCM_MAJOR_RADIUS, 6.0, 2.0},
                          {static_cast<TsFwRadiusConstr::RadiusConstrType>(7), DCM_MAJOR_RADIUS, 6.0, 2.0}};
    for (const EllipseCase& e : ellipses) {
        RadiusFixture f;
        GeomRef el = f.curve(new TsDbEllipse(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(4, 0, 0), 0.5));
        GeomRef centre = f.addPoint(0, 0);
        f.constrain<TsFwFixedConstraint>(centre);
        f.constrain<TsFwConcentricConstr>(centre, el);
        const TsDbObjectId d = f.dimension<TsFwRadiusConstr>(
            f.param("d0", e.kind == TsFwRadiusConstr::kMinorRadius ? "1.5" : "6"), e.kind);
        EXPECT_EQ(DbRef<TsFwGeomConstraint>(d, TsDb::kForRead)->DCM_type(), e.type);
        ASSERT_EQ(f.add(d, el), Fw::eOk);
        // Just the centre and one of the two radii are given, so the ellipse keeps some freedom.
        // The check therefore rules out a contradiction and does not ask for a fully constrained
        // result.
        EXPECT_NE(solveConstraintGroup(f.groupRef(), true), Fw::eInconsistent);
        DbRef<TsFwVirtualEllipse> v = f.ellipseOf(el);
        EXPECT_NEAR(v->majorAxis().length(), e.major, 1e-6) << int(e.kind);
        EXPECT_NEAR(v->majorAxis().length() * v->radiusRatio(), e.minor, 1e-6) << int(e.kind);
    }
}

TEST(RadiusDimensions, BadValuesAreRefusedBeforeTheSolver)
{
    // param() expects each of these texts to make a parameter, so the refusal has to come from
    // adding the dimension. The cases are zero, a negative value and a finite number far too large
    // for a radius.
    for (const char* bad : {"0", "-2", "1e300"}) {
        RadiusFixture f;
        GeomRef c = f.circle(0, 0, 2);
        const TsDbObjectId d = f.dimension<TsFwRadiusConstr>(f.param("d0", bad));
        EXPECT_NE(f.add(d, c), Fw::eOk) << bad;
        // The tight tolerance shows that the refused dimension left the circle at its starting
        // radius of 2.
        EXPECT_NEAR(f.radiusOf(c), 2.0, 1e-12) << bad;
    }
    RadiusFixture f; // a value turned bad after adding: the solve fails, the sketch stays
    GeomRef c = f.circle(0, 0, 2);
    // The parameter is kept in a variable because its value is changed further down, after the
    // dimension has been added and solved.
    const DbRef<TsFwParam> p = f.param("d0", "3");
    ASSERT_EQ(f.add(f.dimension<TsFwRadiusConstr>(p), c), Fw::eOk);
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
    {
        // The inner block closes the write access before the next solve. The new text is set first
        // and then computed, so that the dimension sees -1.
        DbRef<TsFwParam> w(p.id(), TsDb::kForWrite);
        w->setNewValue("-1", 0);
        w->recursiveCompute();
    }
    EXPECT_NE(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
    // The radius stays at 3, the result of the last good solve. It neither goes back to the drawn
    // 2 nor takes the bad value.
    EXPECT_NEAR(f.radiusOf(c), 3.0, 1e-9);
}

// A radius is a reference until the group gives it a solver node, and again
// once it is taken out of the solver.
TEST(RadiusDimensions, AReferenceUntilTheSolverHoldsIt)
{
    RadiusFixture f;
    GeomRef c = f.circle(0, 0, 2);
    const TsDbObjectId d = f.dimension<TsFwRadiusConstr>(f.param("d0", "3"));
    EXPECT_EQ(DbRef<TsFwExplicitConstr>(d, TsDb::kForRead)->isReference(), 1);
    ASSERT_EQ(f.add(d, c), Fw::eOk);
    EXPECT_EQ(DbRef<TsFwExplicitConstr>(d, TsDb::kForRead)->isReference(), 0);
    {
        // The group is open for write just for the deletion. The block ends before the solve
        // below, which works on the same group.
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->deleteConstraintNode(ConsRef(d), 1), Fw::eOk);
    }
    EXPECT_TRUE(d.isErased());
    // The circle is free again: its radius no longer follows the dimension.
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
}

// The bound kinds put their host dimension on the solved curve and write its text.
TEST(RadiusDimensions, HostDimensionsFollowTheSolvedCurve)
{
    {
        RadiusFixture f;
        GeomRef c = f.circle(1, 1, 2);
        TsDbObjectId hid;
        TdsName name = {0, 0};
        // The chord point starts straight above the centre at distance 2. After the solve to
        // radius 4 it must keep that direction, so (1, 3) becomes (1, 1 + 4) = (1, 5).
        f.host(new TsDbRadialDimension(TsGePoint3d(1, 1, 0), TsGePoint3d(1, 3, 0), 1.0), hid, name);
        ASSERT_EQ(f.add(f.dimension<TsFwTsrnRadiusConstr>(f.param("d0", "4"), name), c), Fw::eOk);
        ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
        DbRef<TsDbRadialDimension> h(hid, TsDb::kForRead);
        EXPECT_EQ(h->center(), TsGePoint3d(1, 1, 0));
        EXPECT_EQ(h->chordPoint(), TsGePoint3d(1, 5, 0)); // same way out, on the new circle
        EXPECT_NEAR(h->measurement(), 4.0, 1e-9);
        EXPECT_EQ(h->dimensionText(), "<>");
    }
    {
        RadiusFixture f; // diameter: across the circle, the text not halved
        GeomRef c = f.circle(0, 0, 2);
        TsDbObjectId hid;
        TdsName name = {0, 0};
        // The two chord points start at opposite ends of the drawn circle of radius 2. A diameter
        // of 10 moves them out to x = 5 and x = -5, and the measurement is the full 10.
        f.host(new TsDbDiametricDimension(TsGePoint3d(2, 0, 0), TsGePoint3d(-2, 0, 0), 1.0), hid, name);
        ASSERT_EQ(f.add(f.dimension<TsFwTsrnDiameterConstr>(f.param("d0", "10"), name), c), Fw::eOk);
        ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
        DbRef<TsDbDiametricDimension> h(hid, TsDb::kForRead);
        EXPECT_EQ(h->chordPoint(), TsGePoint3d(5, 0, 0));
        EXPECT_EQ(h->farChordPoint(), TsGePoint3d(-5, 0, 0));
        EXPECT_NEAR(h->measurement(), 10.0, 1e-9);
    }
    {
        RadiusFixture f; // an arc: a chord point outside the arc goes to its middle
        // The arc runs from 0 to 90 degrees, while the host's chord point lies at 180 degrees, off
        // the arc. It is expected at 45 degrees on the solved radius 4, so both coordinates are 4
        // * sqrt(0.5), about 2.83.
        GeomRef a = f.curve(new TsDbArc(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 2, 0, std::numbers::pi / 2));
        GeomRef centre = f.addPoint(0, 0);
        f.constrain<TsFwFixedConstraint>(centre);
        f.constrain<TsFwConcentricConstr>(centre, a);
        TsDbObjectId hid;
        TdsName name = {0, 0};
        f.host(new TsDbRadialDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(-2, 0, 0), 1.0), hid, name);
        ASSERT_EQ(f.add(f.dimension<TsFwTsrnRadiusConstr>(f.param("d0", "4"), name), a), Fw::eOk);
        // The centre and the radius are held but the ends of the arc are not, so the status is
        // left unchecked and the test looks at the host alone.
        solveConstraintGroup(f.groupRef(), true);
        DbRef<TsDbRadialDimension> h(hid, TsDb::kForRead);
        EXPECT_NEAR(h->chordPoint().x, 4 * std::sqrt(0.5), 1e-9);
        EXPECT_NEAR(h->chordPoint().y, 4 * std::sqrt(0.5), 1e-9);
    }
    {
        RadiusFixture f; // ellipse minor radius on the opposite end: -(normal x major) side
        GeomRef el = f.curve(new TsDbEllipse(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(4, 0, 0), 0.5));
        TsDbObjectId hid;
        // The aligned dimension starts with default points, so the positions checked below have to
        // come from the solve.
        auto* aligned = new TsDbAlignedDimension;
        TdsName name = {0, 0};
        f.host(aligned, hid, name);
        ASSERT_EQ(
            f.add(f.dimension<TsFwTsrnEllipseRadiusConstr>(f.param("d0", "2"), TsFwRadiusConstr::kMinorRadius, name, 5),
                  el),
            Fw::eOk);
        solveConstraintGroup(f.groupRef(), true);
        DbRef<TsDbAlignedDimension> h(hid, TsDb::kForRead);
        DbRef<TsFwVirtualEllipse> v = f.ellipseOf(el);
        // The centre of this ellipse is not fixed, so the expected points are taken from the
        // solved ellipse and not from fixed coordinates.
        EXPECT_EQ(h->xLine1Point(), v->centerPoint());
        const TsGeVector3d toEnd = h->xLine2Point() - h->xLine1Point();
        EXPECT_NEAR(toEnd.length(), 2.0, 1e-9);
        // For the ellipse as drawn, normal x major is (0, 0, 1) x (4, 0, 0), which points along
        // +Y. The nonzero last constructor argument asks for the other end, so the vector to it
        // must point along -Y and the dot product is negative.
        EXPECT_LT(toEnd.dotProduct(v->normal().crossProduct(v->majorAxis())), 0.0);
    }
}

// A drawing view gets a radius dimension's host and a reference to its
// circle in the part's model space.
TEST(RadiusDimensions, ADrawingViewGetsTheHostAndTheCircle)
{
    RadiusFixture f;
    GeomRef c = f.circle(1, 1, 2);
    TsDbObjectId hid;
    TdsName name = {0, 0};
    f.host(new TsDbRadialDimension(TsGePoint3d(1, 1, 0), TsGePoint3d(1, 3, 0), 1.0), hid, name);
    const TsDbObjectId r = f.dimension<TsFwTsrnRadiusConstr>(f.param("d0", "4"), name);
    ASSERT_EQ(f.add(r, c), Fw::eOk);
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
    {
        // The group is moved after the solve, so the sketch's own coordinates and model space now
        // differ by 5 in z. Without the shift the test could not tell whether the definition's
        // circle had been transformed.
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->setLocalToWorldTrans(TsGeMatrix3d::translation({0, 0, 5})), Tsrn::eOk);
    }
    TsDbObjectId sketch;
    auto* s = new TsFwConstrainedSketch(DbRef__TsFwPart(), TsDbObjectId(), f.groupRef());
    ASSERT_EQ(f.db->addTsDbObject(sketch, s), Tsrn::eOk);
    s->close();
    DbRef<TsFwExplicitConstr> dim(r, TsDb::kForWrite);
    TsDbObjectId shown;
    // The caller owns the returned definition, hence the unique_ptr. The id of the host dimension
    // comes back separately through shown.
    std::unique_ptr<TsKdClientDimDef> def(
        dim->buildDrawingDimDefn(f.db, DbRef<TsFwConstrainedSketch>(sketch), {}, shown));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type(), 5);
    EXPECT_EQ(shown, hid);
    // The cast gives null both for a missing reference and for one of another type, so the check
    // below covers the two cases.
    const auto* arc = dynamic_cast<const TsRfCircArc*>(def->reference(0));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->center(), TsGePoint3d(1, 1, 5)) << "in model space";
    EXPECT_NEAR(arc->radius(), 4.0, 1e-9);
    // A radius dimension refers to one curve, so there is no second reference.
    EXPECT_EQ(def->reference(1), nullptr);
}

TEST(RadiusDimensions, SavedAndReopenedTheyKeepTheirFields)
{
    const std::string file = tempDir() + "/radius.dwg";
    // Object ids belong to one open database, while handles are saved with the drawing. The
    // handles are therefore what carries the two dimensions over to the reopened file.
    TsDbHandle rh, eh;
    TdsName stored = {0, 0};
    {
        RadiusFixture f;
        GeomRef c = f.circle(0, 0, 2);
        TsDbObjectId hid;
        f.host(new TsDbRadialDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0), 1.0), hid, stored);
        const TsDbObjectId r = f.dimension<TsFwTsrnRadiusConstr>(f.param("d0", "3"), stored);
        // This dimension is filed with no host name and is not added to the group. It checks that
        // the kind and the opposite end flag are saved with the object itself.
        const TsDbObjectId e =
            f.dimension<TsFwTsrnEllipseRadiusConstr>(f.param("d1", "1"), TsFwRadiusConstr::kMajorRadius, kNoName, 1);
        ASSERT_EQ(f.add(r, c), Fw::eOk);
        rh = r.handle();
        eh = e.handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    // The first fixture has gone out of scope by now, so everything read below comes from the
    // file.
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId rid, eid;
    ASSERT_EQ(again.db->getTsDbObjectId(rid, false, rh), Tsrn::eOk);
    ASSERT_EQ(again.db->getTsDbObjectId(eid, false, eh), Tsrn::eOk);
    DbRef<TsFwTsrnRadiusConstr> r(rid, TsDb::kForRead);
    DbRef<TsFwTsrnEllipseRadiusConstr> e(eid, TsDb::kForRead);
    ASSERT_TRUE(r.isOpen() && e.isOpen());
    EXPECT_EQ(r->isReference(), 1); // until the solver model is built
    EXPECT_NEAR(r->dimValue(), 3.0, 1e-12);
    TdsName name = {0, 0};
    EXPECT_EQ(r->getTdsName(name), 1);
    TsDbObjectId host;
    // The name read from the reopened dimension must lead to an entity in this session, and the
    // next check makes sure that it is the radial dimension.
    ASSERT_EQ(tsdbGetObjectId(host, name), Tsrn::eOk);
    EXPECT_NE(TsDbRadialDimension::cast(DbRef<TsDbEntity>(host, TsDb::kForRead).get()), nullptr);
    EXPECT_EQ(e->kind(), TsFwRadiusConstr::kMajorRadius);
    EXPECT_TRUE(e->oppositeEnd());
    // The link from the dimension to its circle is saved too: one curve, one adjacent node.
    EXPECT_EQ(r->numAdjacentNodes(), 1);
}

// ---- mirror of arcs and circles ----

namespace {
// Adds a fixed vertical mirror line through the origin, so the image of (x, y) is (-x, y). The
// base fixture is built first, which lets the axis be created in a member initialiser.
struct ArcMirrorFixture : RadiusFixture {
    GeomRef axis = addLine(0, 0, 0, 1);
    ArcMirrorFixture() { constrain<TsFwFixedConstraint>(axis); }
    // An arc through its start and end points, held on it by point-on-curve constraints.
    struct Held {
        GeomRef arc, start, end;
    };
    // Angles are in radians, counter-clockwise about +Z. A shared point takes the place of a new
    // one and is held on this arc as well, which is how two arcs come to have a common end. The
    // caller must pass a point that already lies at that end of the arc, as its position is not
    // checked here.
    Held arc(double cx, double cy, double r, double a0, double a1, GeomRef sharedStart = GeomRef(),
             GeomRef sharedEnd = GeomRef())
    {
        Held h{curve(new TsDbArc(TsGePoint3d(cx, cy, 0), TsGeVector3d(0, 0, 1), r, a0, a1)), sharedStart, sharedEnd};
        if (h.start.isNull())
            h.start = addPoint(cx + r * std::cos(a0), cy + r * std::sin(a0));
        if (h.end.isNull())
            h.end = addPoint(cx + r * std::cos(a1), cy + r * std::sin(a1));
        constrain<TsFwPointCurveConstr>(h.start, h.arc);
        constrain<TsFwPointCurveConstr>(h.end, h.arc);
        return h;
    }
    // The composite and its member constraints are filed together. The composite must be closed
    // before add() or held() opens it by id.
    TsDbObjectId mirror()
    {
        auto* m = new TsFwMirrorArcConstraint;
        TsDbObjectId id;
        EXPECT_EQ(m->addToDatabaseWithMembers(db, id), Tsrn::eOk);
        m->close();
        return id;
    }
    // One flag per member, in member order: the curve pair first, then the two end pairs. A member
    // counts as held when it has a solver dimension node.
    std::vector<bool> held(const TsDbObjectId& m) const
    {
        DbRef<TsFwCompositeConstraint> c(m, TsDb::kForRead, true);
        std::vector<bool> out;
        for (int i = 0; i < c->members().length(); ++i)
            out.push_back(DbRef<TsFwGeomConstraint>(c->members()[i].id(), TsDb::kForRead)->pDCMDimensionNode() !=
                          nullptr);
        return out;
    }
    // This hides the two-argument add() of RadiusFixture, so a radius dimension cannot be added
    // through this fixture by the short call. The mirror line goes in as the extra geometry after
    // the two curves.
    Fw::Status add(const TsDbObjectId& m, const GeomRef& a, const GeomRef& b)
    {
        return checkAndAddConstraint(ConsRef(m), a, b, groupRef(), 0, 1, 0, &axis);
    }
};
constexpr double kPi = std::numbers::pi;
} // namespace

// Which members the solver holds for each arrangement of the two curves.
TEST(MirrorConstraints, ArcsAndCirclesMirrorWithTheEndPairsTheyNeed)
{
    {
        ArcMirrorFixture f; // two full circles: the curves alone
        // The first circle has a free centre and the second a fixed one, so the mirror can place
        // just the first. They are drawn as exact images already, and the solve must leave the
        // first at x = -3.
        GeomRef a = f.circle(-3, 1, 1, false), b = f.circle(3, 1, 1);
        const TsDbObjectId m = f.mirror();
        ASSERT_TRUE(TsFwMirrorConstraint::validate(f.axis, a, b));
        ASSERT_EQ(f.add(m, a, b), Fw::eOk);
        EXPECT_EQ(f.held(m), (std::vector<bool>{true, false, false}));
        solveConstraintGroup(f.groupRef(), true);
        DbRef<TsFwConstrainedGeometry> g(a.id(), TsDb::kForRead);
        DbRef<TsFwVirtualCircle> v(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        EXPECT_NEAR(v->centerPoint().x, -3.0, 1e-9);
    }
    {
        ArcMirrorFixture f; // apart: both end pairs (the curve pair makes them redundant: not checked)
        // The first arc goes from (-3, 1) to (-4, 0), the second from (4.2, 0.1) to (3.2, 1.1).
        // The image of the first start is (3, 1), close to the second arc's end: a reflection
        // reverses the direction of an arc, so starts pair with ends.
        auto a = f.arc(-3, 0, 1, kPi / 2, kPi);
        auto b = f.arc(3.2, 0.1, 1, 0, kPi / 2);
        const TsDbObjectId m = f.mirror();
        f.add(m, a.arc, b.arc);
        EXPECT_EQ(f.held(m), (std::vector<bool>{true, true, true}));
    }
    {
        ArcMirrorFixture f; // sharing one end: one pair
        // This arc starts at (0, 0) and the next one ends there, so the first arc's start point is
        // passed as the second's end. The shared point lies on the axis and is its own image,
        // which leaves (-1, 1) and (1, 1) as the one pair to hold.
        auto a = f.arc(-1, 0, 1, 0, kPi / 2);
        auto b = f.arc(1, 0, 1, kPi / 2, kPi, GeomRef(), a.start);
        const TsDbObjectId m = f.mirror();
        f.add(m, a.arc, b.arc);
        EXPECT_EQ(f.held(m), (std::vector<bool>{true, true, false}));
    }
    {
        ArcMirrorFixture f; // sharing both ends: the curves alone
        // This arc runs from (1, 0) to (-1, 0) and the next one from (-1, 0) to (1, 0), so the
        // ends are passed on swapped. The two shared points are images of each other, and no
        // separate end pair is left to hold.
        auto a = f.arc(0, -1, std::sqrt(2.0), kPi / 4, 3 * kPi / 4);
        auto b = f.arc(0, 1, std::sqrt(2.0), 5 * kPi / 4, 7 * kPi / 4, a.end, a.start);
        const TsDbObjectId m = f.mirror();
        f.add(m, a.arc, b.arc);
        EXPECT_EQ(f.held(m), (std::vector<bool>{true, false, false}));
    }
}

TEST(MirrorConstraints, ArcMirrorRefusals)
{
    ArcMirrorFixture f;
    auto a = f.arc(-3, 0, 1, 0, kPi / 2);
    GeomRef full = f.circle(3, 0, 1);
    EXPECT_FALSE(TsFwMirrorConstraint::validate(f.axis, a.arc, full)); // bounded with unbounded
    EXPECT_FALSE(TsFwMirrorConstraint::validate(f.axis, a.arc, f.axis));
    // A first arc whose ends are fixed cannot be mirrored.
    f.constrain<TsFwFixedConstraint>(a.start);
    // This arc is already the exact image of the first: (-2, 0) goes to (2, 0) and (-3, 1) to (3,
    // 1). The refusal below thus comes from the fixed point on the first arc and not from the
    // positions.
    auto b = f.arc(3, 0, 1, kPi / 2, kPi);
    const TsDbObjectId m = f.mirror();
    // Called directly because the fixture's add() passes other flags, under which the other tests
    // do not rely on the returned status.
    EXPECT_EQ(checkAndAddConstraint(ConsRef(m), a.arc, b.arc, f.groupRef(), 1, 1, 1, &f.axis), Fw::eOverConstrained);
    // A refused mirror is erased by the call itself, so the id must not be used as a live
    // constraint afterwards.
    EXPECT_TRUE(m.isErased());
}
