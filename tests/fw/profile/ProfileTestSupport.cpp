/*
 * Builds the sketch geometry and closed profiles the tests work on, and reads areas, face counts
 * and tags back from modeller bodies. A curve starts as an entity in model space, gets a record
 * made from that entity's id, and then becomes a curve node in the constraint group. loopOf()
 * merges the curves' end points and strings points and curves into one node array, which profile()
 * wraps in a descriptor. The builders depend on the group the constructor adds, and profile() also
 * on the plane. The free functions need no fixture, only bodies.
 */
#include "ProfileTestSupport.h"

#include "SketchGeomSupport.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "sketch/TsFwVirtualTsrn.h"

#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGeCircArc3d.h>

ProfileFixture::ProfileFixture(const TsGeMatrix3d& placement)
{
    // Initialising a function-local static runs this once per process. The comma operator fixes
    // the order: desc() is called before the class hierarchy is built.
    static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    // gtest's ASSERT macros cannot be used in a constructor, so a failure here is recorded and
    // construction goes on.
    EXPECT_EQ(p->setTransform(placement), Tsrn::eOk);
    plane = addFeature(p, "SketchPlane1");
    auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
    EXPECT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
    g->close();
}

TsMeUGrNodeTsMeDbRefArray ProfileFixture::loopOf(const std::vector<TsDbObjectId>& curves, bool closed)
{
    const std::vector<TsDbObjectId> points = mergeEndPoints(db, group, curves);
    // mergeEndPoints lists the points as the curves meet them: start of the
    // first, then the end of each curve.
    TsMeUGrNodeTsMeDbRefArray loop;
    // Three closed curves give p0 c0 p1 c1 p2 c2, so there must be at least one merged point for
    // each curve.
    for (std::size_t k = 0; k < curves.size(); ++k) {
        loop.append(points[k]);
        loop.append(curves[k]);
    }
    // An open chain has one point more than it has curves; a closed loop ends where it began, and
    // its first point is not repeated.
    if (!closed)
        loop.append(points.back());
    return loop;
}

TsDbObjectId ProfileFixture::lineNode(const TsGePoint3d& a, const TsGePoint3d& b)
{
    const TsDbObjectId e = addToModelSpace(db, new TsDbLine(a, b));
    return addCurveNode(db, group, addRecord<TsFwVirtualBoundedLineTsrn>(db, e, group));
}

TsDbObjectId ProfileFixture::arcNode(const TsGePoint3d& s, const TsGePoint3d& m, const TsGePoint3d& e)
{
    const TsGeCircArc3d c(s, m, e);
    // Both end parameters are measured on the circle that also supplies centre and normal, so the
    // angles and the normal belong together.
    auto* arc = new TsDbArc(c.center(), c.normal(), c.radius(), TsFwVirtualCircle::paramOn(c, s),
                            TsFwVirtualCircle::paramOn(c, e));
    return addCurveNode(db, group, addRecord<TsFwVirtualArcTsrn>(db, addToModelSpace(db, arc), group));
}

TsMeUGrNodeTsMeDbRefArray ProfileFixture::polygon(const std::vector<TsGePoint3d>& corners)
{
    std::vector<TsDbObjectId> lines;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        // The modulo closes the polygon: with four corners, k = 3 draws the line from corner 3
        // back to corner 0.
        const TsDbObjectId e = addToModelSpace(db, new TsDbLine(corners[k], corners[(k + 1) % corners.size()]));
        lines.push_back(addCurveNode(db, group, addRecord<TsFwVirtualBoundedLineTsrn>(db, e, group)));
    }
    return loopOf(lines, true);
}

TsMeUGrNodeTsMeDbRefArray ProfileFixture::rectangle(double x0, double y0, double x1, double y1)
{
    return polygon({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
}

TsMeUGrNodeTsMeDbRefArray ProfileFixture::circle(double cx, double cy, double r)
{
    const TsDbObjectId e = addToModelSpace(db, new TsDbCircle(TsGePoint3d(cx, cy, 0), TsGeVector3d(0, 0, 1), r));
    TsMeUGrNodeTsMeDbRefArray loop;
    // A full circle has no ends to merge, so loopOf() is bypassed and the loop holds no point
    // node.
    loop.append(addCurveNode(db, group, addRecord<TsFwVirtualCircleTsrn>(db, e, group)));
    return loop;
}

TsMeUGrNodeTsMeDbRefArray ProfileFixture::arcs(const std::vector<TsGePoint3d>& ends, const std::vector<TsGePoint3d>& mids)
{
    std::vector<TsDbObjectId> curves;
    // mids needs an entry for each end: mids[k] lies on the arc from ends[k] to the next end, and
    // the last arc returns to ends[0].
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const TsGeCircArc3d c(ends[k], mids[k], ends[(k + 1) % ends.size()]);
        auto* arc = new TsDbArc(c.center(), c.normal(), c.radius(), TsFwVirtualCircle::paramOn(c, ends[k]),
                                TsFwVirtualCircle::paramOn(c, ends[(k + 1) % ends.size()]));
        const TsDbObjectId e = addToModelSpace(db, arc);
        curves.push_back(addCurveNode(db, group, addRecord<TsFwVirtualArcTsrn>(db, e, group)));
    }
    return loopOf(curves, true);
}

TsMeUGrNodeTsMeDbRefArray ProfileFixture::chain(const std::vector<TsGePoint3d>& points)
{
    std::vector<TsDbObjectId> lines;
    // Written as k + 1 < size because size() - 1 would wrap round for an empty vector.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const TsDbObjectId e = addToModelSpace(db, new TsDbLine(points[k], points[k + 1]));
        lines.push_back(addCurveNode(db, group, addRecord<TsFwVirtualBoundedLineTsrn>(db, e, group)));
    }
    return loopOf(lines, false);
}

TsDbObjectId ProfileFixture::profile(const std::vector<TsMeUGrNodeTsMeDbRefArray>& loops, const char* name)
{
    TsFwProfileDescriptorTsMePtrList descriptors;
    for (const auto& l : loops)
        descriptors.push_back(new TsFwProfileDescriptor(l));
    return addFeature(new TsFwClosedProfile2d(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), descriptors),
                      name);
}

double areaOf(const ENTITY_LIST& bodies)
{
    double total = 0;
    for (int i = 0; i < bodies.count(); ++i)
        if (bodies[i] != nullptr) {
            double a = 0, acc = 0;
            EXPECT_TRUE(api_ent_area(bodies[i], 1e-6, a, acc).ok());
            total += a;
        }
    return total;
}

int faceCount(const ENTITY_LIST& bodies)
{
    int n = 0;
    for (int i = 0; i < bodies.count(); ++i)
        if (bodies[i] != nullptr)
            n += static_cast<int>(static_cast<BODY*>(bodies[i])->entities(GK_FACE).size());
    return n;
}

void deleteBodies(ENTITY_LIST& bodies)
{
    for (int i = 0; i < bodies.count(); ++i)
        if (bodies[i] != nullptr)
            api_del_entity(bodies[i]);
    bodies.clear();
}

std::vector<int> tagsAlong(BODY* wire, const position& start)
{
    std::vector<int> tags;
    VERTEX* v = nullptr;
    if (wire == nullptr || !api_find_vertex(wire, start, v).ok())
        return tags;
    WIRE* w = wire->wire();
    COEDGE* first = nullptr;
    // If v is the far end of an open wire, no coedge starts there, first stays null and only the
    // vertex's tag is returned.
    for (COEDGE* c : w->coedges())
        if (c->start() == v)
            first = c;
    // -1 marks an entity without a tag and cannot clash with a 16-bit unsigned one.
    const auto tagOf = [](ENTITY* e) {
        std::uint16_t t = 0;
        return FwDepId::profileTag(e, t) ? static_cast<int>(t) : -1;
    };
    tags.push_back(tagOf(v));
    for (COEDGE* c = first; c != nullptr;) {
        tags.push_back(tagOf(c));
        // On a closed wire the last coedge ends at the starting vertex, whose tag is already
        // listed.
        if (c->end() != v)
            tags.push_back(tagOf(c->end()));
        COEDGE* n = c->next();
        // An open wire stops at a null or self-pointing next, a closed one on coming back to the
        // first coedge.
        if (n == nullptr || n == c || n == first)
            break;
        c = n;
    }
    return tags;
}
