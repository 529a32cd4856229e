// Where a geometry node shows its constraint glyphs and its number tag, and
// what the glyphs read: a letter for the kind and the numbers of the partner
// curves, several glyphs stacked along the text direction.
#include "sketch/FwSketchGlyphCache.h"
#include "sketch/TsFwCompositeConstraint.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/TsFwVirtualPoint.h"
#include "sketch/GroupMembers.h"

#include "depid/TsFwGeometryID.h"

#include <gkr/tolerances.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {
// Half a turn in radians, which the placement code uses to turn directions by quarter turns and to
// fold line angles.
constexpr double kPi = std::numbers::pi;
// Also the answer when the node's record does not open, so a caller can't tell the two apart. The
// callers here test for nonzero and then show nothing.
constexpr int kNoRule = 5000;

// A node whose glyphs the controller may keep between shows: the kinds whose
// glyphs read only the sketch's own records.
bool keepsGlyphs(const TsFwConstrainedGeometry& node)
{
    // The class must match exactly: a class derived from one of these four, with a descriptor of
    // its own, does not count and its glyphs are worked out anew at each show.
    const TsRxClass* kind = node.isA();
    return kind == TsFwConstrainedLine::desc() || kind == TsFwConstrainedCircle::desc() ||
           kind == TsFwConstrainedEllipse::desc() || kind == TsFwConstrainedPoint::desc();
}

// A node and its record, named as read by the glyphs being kept.
void noteNode(const TsDbObjectId& node)
{
    // Noted before the open, so a node that does not open still counts among the reads.
    FwSketchGlyphReads::object(node);
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    if (g.isOpen())
        FwSketchGlyphReads::object(g->refTsFwVirtualGeometry().id());
}

// Every connection of a graph node, erased peers too (the walks skip those,
// and an undo brings one back without touching this node).
void noteAdjacent(const TsMeUGrNode& node)
{
    const auto& adjacent = node.adjacentNodes();
    for (int i = 0; i < adjacent.length(); ++i)
        FwSketchGlyphReads::object(adjacent[i].id());
}

bool isPoint(const TsDbObjectId& node)
{
    FwSketchGlyphReads::object(node);
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    return g.isOpen() && TsFwConstrainedPoint::cast(g.get()) != nullptr;
}

// Implicit points and the datum lines stand for no origin of their own.
bool hasNullId(const TsFwConstrainedGeometry& node)
{
    FwSketchGlyphReads::object(node.objectId());
    FwSketchGlyphReads::object(node.refTsFwVirtualGeometry().id());
    // The null ID is recognised by the address of the one shared object, not by its value. A
    // record that does not open counts as having no origin too, so its node gets no tag and,
    // unless it is a point, no glyphs.
    DbRef<TsFwVirtualGeometry> v(node.refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return !v.isOpen() || &v->getGeometryID() == &TsFwGeometryID::nullID();
}

bool hasNullId(const TsDbObjectId& node)
{
    FwSketchGlyphReads::object(node);
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    return !g.isOpen() || hasNullId(*g.get());
}

// The curve numbers of the list a group is showing, sorted by node.
struct CurveNumbers {
    // Serves as the identity of the list: curveNumber uses the sorted numbers when it is handed
    // this very array, by address, not an equal copy.
    const TsFwConstrainedGeometryTsMeDbRefArray* nodes = nullptr;
    const std::vector<std::pair<TsDbObjectId, int>>* number = nullptr; // by id; -1 for a point
};
// Set by the group's queueDisplayItems for the length of its loop and read by curveNumber further
// down the call chain. It points at a local of that method, so it must be put back before the
// method returns.
thread_local const CurveNumbers* gNumbers = nullptr;

int listedNumber(const std::vector<std::pair<TsDbObjectId, int>>& number, const TsDbObjectId& node)
{
    // -1 is the smallest number stored, so searching for (node, -1) lands on the node's entry
    // whether it is a point or a curve. A node that is not in the list gives -1 as well, the same
    // answer as a point.
    const auto it = std::lower_bound(number.begin(), number.end(), std::make_pair(node, -1));
    return it == number.end() || it->first != node ? -1 : it->second;
}

using GroupNodes = FwSketchGlyphCache::GroupNodes;

// Appends a node (its number left for sortNumbers to place).
void listNode(GroupNodes& list, const TsDbObjectId& id, bool point, bool keeps)
{
    list.nodes.append(id);
    // The tag is the count of curves listed so far, taken before this node is counted. For curve,
    // point, curve the tags are 0, 1, 1 while the numbers are 0, -1, 1: a point shares the tag of
    // the next curve but has no number.
    list.tags.push_back(list.curves);
    list.keeps.push_back(keeps ? 1 : 0);
    list.numbers.emplace_back(id, point ? -1 : list.curves);
    if (!point)
        ++list.curves;
}

void listNode(GroupNodes& list, const TsDbObjectId& id, const TsFwConstrainedGeometry& g)
{
    listNode(list, id, TsFwConstrainedPoint::cast(&g) != nullptr, keepsGlyphs(g));
}

// The numbers from `sorted` on appended since: merged into place.
void sortNumbers(GroupNodes& list, std::size_t sorted)
{
    auto& n = list.numbers;
    if (sorted == n.size())
        return;
    // Needs the first `sorted` entries to be in order already. With 40 sorted entries and 2 new
    // ones, the 2 are sorted by themselves and then merged in, so the whole list is not sorted
    // again. Until this has run, listedNumber must not search the list.
    std::sort(n.begin() + static_cast<std::ptrdiff_t>(sorted), n.end());
    std::inplace_merge(n.begin(), n.begin() + static_cast<std::ptrdiff_t>(sorted), n.end());
}

// Whether a member of the group is one of its listed nodes, as
// getGeometryNodes and the datum lines decide; false in `certain` when the
// answer may change with no change to the member's record or the group's
// (erased, not in memory, open for write).
bool isListed(const TsDbObjectId& id, const TsDbObjectId (&datums)[2], FwRxKind<TsFwConstrainedGeometry>& kind,
              const TsFwConstrainedGeometry*& member, bool& certain)
{
    member = nullptr;
    certain = true;
    if (id.isNull())
        return false;
    const bool erased = id.isErased(); // reads it in first if pending
    // Must follow isErased above, which may bring the object into memory; peeking first could find
    // nothing for an object that is merely pending.
    const TsDbObject* object = tsmePeekObject(id);
    if (erased) {
        // An erased geometry node may come back through an undo, so its absence is not certain. An
        // erased object of another kind would not be listed even then.
        certain = object != nullptr && kind.cast(object) == nullptr; // never a geometry node
        return false;
    }
    if (object == nullptr) {
        certain = false;
        return false;
    }
    member = kind.cast(object);
    if (member == nullptr)
        return false;
    // `member` is already set here although the answer is false, so the caller may use it only
    // when the function returns true.
    if (object->isWriteEnabled()) {
        certain = false;
        return false;
    }
    return id != datums[0] && id != datums[1];
}

// Lists the group's geometry nodes, from where the last listing left off when
// its members and datum lines are those listed then and none of its nodes is
// erased or open for write now.
void listNodes(const TsFwConstraintGroup& group, GroupNodes& list)
{
    thread_local FwRxKind<TsFwConstrainedGeometry> kind;
    const DbRefTsMeValSet<TsDbObject>& members = group.getGraphNodes();
    const TsDbObjectId datums[2] = {group.refHorizontalDatum().id(), group.refVerticalDatum().id()};
    // The earlier listing can be extended when its members are still the leading members of the
    // group, in the same order. A removed, replaced or reordered member, or a changed datum line,
    // starts the listing again from nothing.
    bool same = list.extensible && datums[0] == list.datums[0] && datums[1] == list.datums[1] &&
                static_cast<std::size_t>(members.length()) >= list.members.size();
    for (std::size_t i = 0; same && i < list.members.size(); ++i)
        same = members[static_cast<int>(i)].id() == list.members[i];
    // Checks the state of the listed nodes, which can change without any change to the member
    // list. Members that were passed over as not being geometry are not looked at again.
    for (int i = 0; same && i < list.nodes.length(); ++i) {
        const TsDbObjectId& id = list.nodes[i].id();
        const bool erased = id.isErased();
        const TsDbObject* object = tsmePeekObject(id);
        same = !erased && object != nullptr && !object->isWriteEnabled();
    }
    if (!same) {
        list = GroupNodes();
        list.datums[0] = datums[0];
        list.datums[1] = datums[1];
    }
    // Assumed until a member proves uncertain. The loop below clears it, and that sends the
    // listing down the slower path at the end.
    list.extensible = true;
    // Taken after the possible reset, so both are 0 for a fresh list. For an extended one they
    // mark where the new entries begin, for the merge and for the count.
    const std::size_t sorted = list.numbers.size(), from = list.members.size();
    list.members.reserve(static_cast<std::size_t>(members.length()));
    // Resumes after the members already covered: with 40 covered and 42 in the group, just members
    // 40 and 41 are examined.
    for (int i = static_cast<int>(list.members.size()); i < members.length(); ++i) {
        const TsDbObjectId& id = members[i].id();
        const TsFwConstrainedGeometry* member = nullptr;
        bool certain = true;
        const bool listed = isListed(id, datums, kind, member, certain);
        // The half-built list is not used: it is thrown away below and built anew from
        // getGeometryNodes.
        if (!certain) {
            list.extensible = false;
            break;
        }
        if (listed)
            listNode(list, id, *member);
        // Members that are not listed are recorded too, because the comparison at the next show
        // runs over the group's whole member list, not over its geometry nodes.
        list.members.push_back(id);
    }
    FwSketchGlyphCache::countListed(list.members.size() - from);
    if (list.extensible) {
        sortNumbers(list, sorted);
        return;
    }
    // Listed as a read open of each member would list them, and listed again
    // at the next show.
    list = GroupNodes();
    TsFwConstrainedGeometryTsMeDbRefArray all;
    group.getGeometryNodes(all);
    FwSketchGlyphCache::countListed(static_cast<std::uint64_t>(members.length()));
    for (int i = 0; i < all.length(); ++i) {
        if (all[i].id() == datums[0] || all[i].id() == datums[1])
            continue;
        // If the member cannot be visited both stay false: the node is then numbered as a curve
        // and its glyphs are not kept.
        bool point = false, keeps = false;
        sketchGroup::withMember(all[i].id(), kind, [&](const TsFwConstrainedGeometry& g) {
            point = TsFwConstrainedPoint::cast(&g) != nullptr;
            keeps = keepsGlyphs(g);
        });
        listNode(list, all[i].id(), point, keeps);
    }
    sortNumbers(list, 0);
}

// The curve number of a node: its place among the curves of the list; -1 for
// none (a point, or no list).
int curveNumber(const TsFwConstrainedGeometryTsMeDbRefArray* nodes, const TsDbObjectId& node)
{
    if (nodes == nullptr)
        return -1;
    // An address comparison, so a caller with another array falls through to the walk below even
    // if it holds the same nodes.
    if (gNumbers != nullptr && gNumbers->nodes == nodes) {
        const int n = listedNumber(*gNumbers->number, node);
        FwSketchGlyphReads::curveNumber(node, n);
        return n;
    }
    FwSketchGlyphReads::uncacheable(); // numbered without the group's list
    // Counts the curves ahead of the node, which gives the same numbering as listNode. Points are
    // skipped before the comparison, so asking for a point ends in -1, and a node that does not
    // open counts as a curve.
    int n = 0;
    for (int i = 0; i < nodes->length(); ++i) {
        if (isPoint((*nodes)[i].id()))
            continue;
        if ((*nodes)[i].id() == node)
            return n;
        ++n;
    }
    return -1;
}

// Glyph point and tag point on either side of `base`, across the direction at `a`.
void besideBase(const TsGePoint3d& base, double a, double size, TsGePoint3d& glyph, TsGePoint3d& tag)
{
    // The unit normal a quarter turn counterclockwise from `a`. For a = 0 and size 1 it is (0, 1):
    // the glyph point lies 0.6 above the base and the tag point 0.75 below it.
    const TsGeVector3d n(std::cos(a + kPi / 2), std::sin(a + kPi / 2), 0);
    glyph = base + n * (0.6 * size);
    tag = base - n * (0.75 * size);
}

// The way out of a curve through the end where an implicit point sits; zero without one.
TsGeVector3d outward(const DbRef<TsFwVirtualPoint>& point, const TsGePoint3d& at)
{
    const auto* implicit = TsFwVirtualImplicitPoint::cast(point.get());
    if (implicit == nullptr || (implicit->type() != kStartPoint && implicit->type() != kEndPoint))
        return TsGeVector3d();
    FwSketchGlyphReads::object(implicit->refTsFwVirtualCurve().id());
    DbRef<TsFwVirtualCurve> c(implicit->refTsFwVirtualCurve().id(), TsDb::kForRead);
    if (!c.isOpen())
        return TsGeVector3d();
    const double t0 = c->paramAtPoint(c->startPoint()), t1 = c->paramAtPoint(c->endPoint());
    // The direction comes from a short chord over one thirtieth of the parameter range, drawn from
    // inside the curve to its end. With parameters from 0 to 30 the start's direction is the point
    // at 0 minus the point at 1, so it points away from the curve.
    const double r = t1 - t0;
    TsGeVector3d a;
    if (c->startPoint().isEqualTo(at))
        a = c->startPoint() - c->pointAtParam(t0 + r / 30.0);
    else
        a = c->endPoint() - c->pointAtParam(t1 - r / 30.0);
    if (a.length() > resabs)
        a = a.normal();
    return a;
}
} // namespace

void TsFwConstrainedGeometry::queueDisplayItems(double size, const TsGeMatrix3d* m, int tagNumber,
                                                const TsFwConstrainedGeometryTsMeDbRefArray* nodes,
                                                TsFwSketchDisplayController& controller) const
{
    // A node the controller does not allow queues nothing at all, neither glyphs nor tag.
    if (controller.isAllowableGeometry(objectId()))
        createConstraintOnlyDisplayList(size, m, tagNumber, nodes, controller);
}

int TsFwConstrainedGeometry::createConstraintOnlyDisplayList(double size, const TsGeMatrix3d* m, int tagNumber,
                                                             const TsFwConstrainedGeometryTsMeDbRefArray* nodes,
                                                             TsFwSketchDisplayController& controller) const
{
    // Glyphs and tags are separate bits of the mode, so either, both or neither may be drawn. The
    // results of the two calls are dropped and the method returns 0 in any case.
    if (controller.displayMode() & TsFwSketchDisplayController::kConstraintGlyphs)
        getConstraintDisplays(size, m, nodes, controller);
    if (controller.displayMode() & TsFwSketchDisplayController::kTags)
        getConstraintTags(size, m, tagNumber, controller);
    return 0;
}

void TsFwConstrainedGeometry::getDisplayDirection(const TsGeMatrix3d& m, double angle, TsGeVector3d& direction)
{
    direction = TsGeVector3d(std::cos(angle), std::sin(angle), 0);
    // Clears rounding noise before the sign test. With the identity matrix, the cosine of three
    // quarters of a turn may come out as a tiny negative number, which would flip a vertical
    // direction; set to 0, it gives a dot product of 0 and (0, -1) stays as it is.
    if (std::fabs(direction.x) < resabs)
        direction.x = 0;
    if (std::fabs(direction.y) < resabs)
        direction.y = 0;
    // The sketch's x axis as the matrix turns it is the reference. With the identity and an angle
    // of half a turn, (-1, 0) has a dot product of -1 with it and is reversed to (1, 0), so the
    // text does not run backwards.
    TsGeVector3d x(1, 0, 0);
    x.transformBy(m);
    if (direction.dotProduct(x) < 0)
        direction = -direction;
}

int TsFwConstrainedGeometry::getConstraintDisplayLocation(const TsGeMatrix3d& m, double size,
                                                          TsGePoint3d& glyphPoint, TsGePoint3d& tagPoint,
                                                          TsGeVector3d& direction) const
{
    FwSketchGlyphReads::object(objectId());
    FwSketchGlyphReads::object(refTsFwVirtualGeometry().id());
    if (TsFwConstrainedLine::cast(this) != nullptr) {
        DbRef<TsFwVirtualLine> line(refTsFwVirtualGeometry().id(), TsDb::kForRead);
        if (!line.isOpen())
            return kNoRule;
        const TsGeVector3d d = line->direction();
        double a = std::atan2(d.y, d.x);
        const TsGePoint3d base = line->isBounded() ? line->midPoint() : line->rootPoint();
        // Brings the angle into 0 to 2 pi, then turns lines that point left by half a turn so that
        // the cosine is not negative: 135 degrees becomes 315 and 210 becomes 30. besideBase then
        // puts the glyphs on the upper side of the line, whichever way the line was drawn.
        if (a < 0)
            a += 2 * kPi;
        if (a > kPi / 2 && a <= kPi)
            a += kPi;
        else if (a > kPi && a < 3 * kPi / 2)
            a -= kPi;
        besideBase(base, a, size, glyphPoint, tagPoint);
        getDisplayDirection(m, a, direction);
        return 0;
    }
    if (TsFwConstrainedCircle::cast(this) != nullptr || TsFwConstrainedEllipse::cast(this) != nullptr) {
        DbRef<TsFwVirtualCurve> curve(refTsFwVirtualGeometry().id(), TsDb::kForRead);
        if (!curve.isOpen())
            return kNoRule;
        const TsGePoint3d centre = curve->centerPoint();
        TsGePoint3d base;
        double a = 0.0;
        if (curve->isBounded()) {
            base = curve->midPoint();
            const TsGeVector3d r = base - centre;
            // The tangent at the middle of the arc: the angle of the radius plus a quarter turn.
            // besideBase adds another quarter turn, so its first point falls towards the centre
            // and the swap below has to exchange the two.
            a = std::atan2(r.y, r.x) + kPi / 2;
        } else {
            // Without ends there is no middle, so a fixed parameter serves as the base and `a`
            // stays 0, which makes the text run along the sketch's x axis.
            base = curve->pointAtParam(kPi / 2);
        }
        besideBase(base, a, size, glyphPoint, tagPoint);
        // For an arc of radius 10 about the origin with its middle at (10, 0) and size 1, the
        // glyph point comes out at (9.4, 0) and the tag point at (10.75, 0). The base is farther
        // out than the glyph point, so they change places.
        if (base.distanceTo(centre) > glyphPoint.distanceTo(centre))
            std::swap(glyphPoint, tagPoint); // glyphs outside the curve, the tag inside
        getDisplayDirection(m, a, direction);
        return 0;
    }
    if (const auto* node = TsFwConstrainedPoint::cast(this)) {
        DbRefTsMeValArray<TsFwVirtualPoint> points;
        node->getPointList(points);
        for (int i = 0; FwSketchGlyphReads::recording() && i < points.length(); ++i) {
            // The point and the curve an implicit point reads; other kinds read the model.
            DbRef<TsFwVirtualImplicitPoint> implicit(points[i].id(), TsDb::kForRead);
            FwSketchGlyphReads::object(points[i].id());
            if (implicit.isOpen())
                FwSketchGlyphReads::object(implicit->refTsFwVirtualCurve().id());
            else
                FwSketchGlyphReads::uncacheable();
        }
        const TsGePoint3d p = node->thePoint();
        // The fallback placement is the point itself; the early returns below leave it in force
        // when no curve end gives a way out.
        glyphPoint = tagPoint = p;
        direction = TsGeVector3d(1, 0, 0);
        if (points.isEmpty())
            return 0;
        const TsGeVector3d a = outward(DbRef<TsFwVirtualPoint>(points[0].id(), TsDb::kForRead), p);
        if (a.length() == 0.0)
            return 0; // only a curve's start or end is moved off the curve
        TsGeVector3d s = a;
        if (points.length() >= 2) {
            // A second point standing at the same place may be the end of another curve. With
            // outward directions (1, 0) and (0, 1) the sum is (1, 1), made unit length, so the
            // glyph leaves the corner between them, away from both curves. Further points are not
            // looked at.
            const TsGeVector3d b = outward(DbRef<TsFwVirtualPoint>(points[1].id(), TsDb::kForRead), p);
            s = a + b;
            if (s.length() > resabs && s.crossProduct(a).length() > resabs)
                s = s.normal(); // the outer bisector of a corner
            else
                s = TsGeVector3d(-a.x, a.y, a.z);
        }
        // `s` is scaled by 0.6 of the size, the same distance besideBase uses for glyphs.
        s = s * (0.6 * size);
        if (s.length() > 0.0)
            glyphPoint = tagPoint = p + s;
        return 0;
    }
    return kNoRule;
}

int TsFwConstrainedGeometry::getConstraintTags(double size, const TsGeMatrix3d* m, int tagNumber,
                                               TsFwSketchDisplayController& controller) const
{
    const TsGeMatrix3d M = m != nullptr ? *m : TsGeMatrix3d();
    // Unlike the glyphs, this test holds for points too, so an implicit point has no tag although
    // it may show its fix.
    if (hasNullId(*this))
        return 0;
    TsGePoint3d glyph, tag;
    TsGeVector3d dir;
    if (getConstraintDisplayLocation(M, size, glyph, tag, dir) != 0)
        return 0;
    TsGeVector3d normal(0, 0, 1);
    normal.transformBy(M);
    // The placement was worked out in sketch coordinates; the matrix is applied once, here, just
    // before the item is made.
    tag.transformBy(M);
    dir.transformBy(M);
    controller.addItem(new TsFwConstraintDisplayTag(objectId(), tag, normal, dir, size, std::to_string(tagNumber)));
    return 0;
}

int TsFwConstrainedGeometry::getConstraintDisplays(double size, const TsGeMatrix3d* m,
                                                   const TsFwConstrainedGeometryTsMeDbRefArray* nodes,
                                                   TsFwSketchDisplayController& controller) const
{
    const TsGeMatrix3d M = m != nullptr ? *m : TsGeMatrix3d();
    const bool point = TsFwConstrainedPoint::cast(this) != nullptr;
    // Points are exempt because an implicit point, which also has the null ID, can still carry a
    // fix to show.
    if (!point && hasNullId(*this))
        return 0; // the datum lines show none
    TsGePoint3d p, tagPoint;
    TsGeVector3d dir;
    if (getConstraintDisplayLocation(M, size, p, tagPoint, dir) != 0)
        return 0;

    // The constraints to show: the node's own, and for a circle the equal x
    // and y of its centre point.
    TsFwGeomConstraintTsMeDbRefArray shown;
    noteAdjacent(*this);
    getConnectedConstraints(shown);
    // A point shows its fix only: its constraints' partners are not looked for
    // (nor read, so a change to a partner circle leaves its glyphs kept).
    const int own = point ? 0 : shown.length();
    // `own` was taken before the loop because the body appends to `shown`. The equal constraints
    // added here are not searched for further centre points.
    for (int i = 0; i < own; ++i) {
        FwSketchGlyphReads::object(shown[i].id());
        DbRef<TsFwGeomConstraint> c(shown[i].id(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray joined;
        if (!c.isOpen() || TsFwConcentricConstr::cast(c.get()) == nullptr)
            continue;
        noteAdjacent(*c.get());
        c->getConnectedGeometry(joined);
        if (joined.length() != 2)
            continue;
        for (int k = 0; k < 2; ++k) {
            noteNode(joined[k].id());
            DbRef<TsFwConstrainedGeometry> g(joined[k].id(), TsDb::kForRead);
            // Opens when the joined node's record is a point. The circle itself is passed over
            // this way, and the loop goes on to its centre.
            DbRef<TsFwVirtualPoint> v(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
            if (!v.isOpen())
                continue;
            TsFwGeomConstraintTsMeDbRefArray more;
            noteAdjacent(*g.get());
            g->getConnectedConstraints(more);
            for (int j = 0; j < more.length(); ++j) {
                FwSketchGlyphReads::object(more[j].id());
                DbRef<TsFwGeomConstraint> e(more[j].id(), TsDb::kForRead);
                if (e.isOpen() && (TsFwXEqualConstr::cast(e.get()) || TsFwYEqualConstr::cast(e.get())))
                    shown.append(more[j].id());
            }
            // One centre point is enough: the other joined node is not examined once a point has
            // been found.
            break;
        }
    }
    if (point) { // a point shows its fix only
        TsFwGeomConstraintTsMeDbRefArray fix;
        for (int i = 0; i < shown.length(); ++i) {
            FwSketchGlyphReads::object(shown[i].id());
            DbRef<TsFwGeomConstraint> c(shown[i].id(), TsDb::kForRead);
            if (c.isOpen() && TsFwFixedConstraint::cast(c.get()) != nullptr) {
                fix.append(shown[i].id());
                break;
            }
        }
        // Without a fix the list becomes empty, and the point shows no glyph.
        shown = fix;
    }

    TsGeVector3d normal(0, 0, 1);
    normal.transformBy(M);
    TsGeVector3d modelDir = dir;
    modelDir.transformBy(M);
    // Glyphs that take a turn spread to both sides of `p`: the first at `p`, odd turns backwards,
    // even turns forwards, each side keeping its own running distance. With size 1 and texts of
    // two characters, each step is 1.5 x 2 = 3, so the glyphs stand at 0, -3, 3, -6 along `dir`.
    int turn = 0;
    double before = 0.0, after = 0.0;
    const auto number = [&](const TsDbObjectId& partner) {
        // Empty for this node, so that a glyph names the partner and not its own curve, and for
        // nodes without an origin of their own, such as implicit points and datum lines.
        if (partner == objectId() || hasNullId(partner))
            return std::string();
        const int n = curveNumber(nodes, partner);
        return n < 0 ? std::string() : std::to_string(n);
    };
    for (int i = 0; i < shown.length(); ++i) {
        FwSketchGlyphReads::object(shown[i].id());
        DbRef<TsFwGeomConstraint> c(shown[i].id(), TsDb::kForRead);
        if (!c.isOpen())
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray partners;
        const bool axisEqual = TsFwXEqualConstr::cast(c.get()) != nullptr || TsFwYEqualConstr::cast(c.get()) != nullptr;
        noteAdjacent(*c.get());
        if (!axisEqual) {
            c->getConnectedGeometry(partners);
            for (int k = 0; k < partners.length(); ++k)
                noteNode(partners[k].id()); // also what the constraint's text reads
        } else {
            TsFwConstrainedGeometryTsMeDbRefArray joined;
            c->getConnectedGeometry(joined);
            // An equal x or y joins centre points, which have no curve number, so the partner to
            // name is the circle behind one of them. This node goes in first; the search below
            // adds a line joined directly, or the first other circle it finds.
            partners.append(objectId());
            TsFwGeomConstraintTsMeDbRefArray gathered;
            for (int k = 0; k < 2 && k < joined.length(); ++k) {
                noteNode(joined[k].id());
                DbRef<TsFwConstrainedGeometry> g(joined[k].id(), TsDb::kForRead);
                if (!g.isOpen())
                    continue;
                if (TsFwConstrainedLine::cast(g.get()) != nullptr) {
                    if (joined[k].id() != objectId())
                        partners.append(joined[k].id());
                    continue;
                }
                TsFwGeomConstraintTsMeDbRefArray more;
                noteAdjacent(*g.get());
                g->getConnectedConstraints(more);
                for (int j = 0; j < more.length(); ++j)
                    if (!gathered.contains(more[j].id()))
                        gathered.append(more[j].id());
            }
            for (int j = 0; j < gathered.length(); ++j) {
                FwSketchGlyphReads::object(gathered[j].id());
                DbRef<TsFwGeomConstraint> e(gathered[j].id(), TsDb::kForRead);
                TsFwConstrainedGeometryTsMeDbRefArray two;
                if (e.isOpen()) {
                    noteAdjacent(*e.get());
                    e->getConnectedGeometry(two);
                }
                TsDbObjectId circle;
                for (int k = 0; k < 2 && k < two.length() && circle.isNull(); ++k) {
                    noteNode(two[k].id());
                    DbRef<TsFwConstrainedGeometry> g(two[k].id(), TsDb::kForRead);
                    // This node is skipped so that its own concentric constraint does not end the
                    // search. For circle 0 whose centre has the same x as that of circle 3, circle
                    // 0 is passed over, circle 3 is found through its centre, and the text ends in
                    // "3".
                    if (g.isOpen() && TsFwConstrainedCircle::cast(g.get()) != nullptr && two[k].id() != objectId())
                        circle = two[k].id();
                }
                if (!circle.isNull()) {
                    partners.append(circle);
                    break;
                }
            }
        }
        char letter[2] = {0, 0};
        // A constraint that gives no text is skipped before it takes a turn, so it leaves no gap
        // in the row.
        if (c->getConstraintDisplayText(letter) != Fw::eOk)
            continue;
        std::string text = letter;
        bool takesTurn = true;
        TsGePoint3d at = p;
        if (partners.length() == 2) {
            // One of the two is usually this node and gives an empty text, so the other one's
            // number is used. If neither has a number, the letter stands alone.
            std::string n = number(partners[0].id());
            if (n.empty())
                n = number(partners[1].id());
            text += n;
        } else if (partners.length() == 1) {
            // The space counts as a character in the width worked out below.
            text += " ";
        } else if (partners.length() == 3) {
            // Picks the two partners other than this node. If this node is the first of nodes 4, 5
            // and 6, the text ends in "5-6"; if it is the third, it ends in "4-5" and the glyph
            // takes no place in the row.
            int a = 0, b = 1;
            if (partners[0].id() == objectId())
                a = 1, b = 2;
            else if (partners[1].id() == objectId())
                a = 0, b = 2;
            else
                takesTurn = false;
            // Differs from `number` above in not testing for the null ID, so a datum line is left
            // blank here just because it is missing from the list.
            const auto num = [&](const TsDbObjectId& id) {
                const int n = curveNumber(nodes, id);
                return n < 0 ? std::string() : std::to_string(n);
            };
            text += num(partners[a].id()) + "-" + num(partners[b].id());
            if (!takesTurn && TsFwMirrorConstraint::cast(c.get()) != nullptr) {
                TsGePoint3d g0, g1, unused;
                TsGeVector3d d;
                DbRef<TsFwConstrainedGeometry> first(partners[0].id(), TsDb::kForRead),
                    second(partners[1].id(), TsDb::kForRead);
                if (!first.isOpen() || !keepsGlyphs(*first.get()) || !second.isOpen() || !keepsGlyphs(*second.get()))
                    FwSketchGlyphReads::uncacheable(); // a placement of a kind that reads the model
                // Both placements must succeed; otherwise `at` stays at this node's glyph point.
                // On success the mirror glyph stands halfway between the glyph points of the two
                // mirrored nodes, still in sketch coordinates.
                if (first.isOpen() && second.isOpen() &&
                    first->getConstraintDisplayLocation(M, size, g0, unused, d) == 0 &&
                    second->getConstraintDisplayLocation(M, size, g1, unused, d) == 0)
                    at = g0 + (g1 - g0) * 0.5;
            }
        }
        if (takesTurn) {
            const double w = size * static_cast<double>(text.size());
            if (turn % 2 == 1) {
                before -= 1.5 * w;
                at = p + dir * before;
            } else if (turn != 0) {
                after += 1.5 * w;
                at = p + dir * after;
            }
            ++turn;
        }
        // Until here `at` is in sketch coordinates, whichever branch set it. It must be
        // transformed exactly once, while `modelDir` and `normal` were transformed before the
        // loop.
        at.transformBy(M);
        controller.addItem(new TsFwConstraintDisplay(shown[i].id(), at, normal, modelDir, size, text));
    }
    return 0;
}

void TsFwConstraintGroup::queueDisplayItems(TsFwSketchDisplayController& controller) const
{
    const double size = getConstraintDisplaySize();
    const TsGeMatrix3d m = matPartInstanceTrans() * matLocalToWorldTrans();
    FwSketchGlyphCache* cache = controller.glyphCache();
    // Each node's curve number once, not a walk of the list per partner named.
    // Told apart by type tag, not opened (a redisplay that keeps every node's
    // glyphs opens none); kept from show to show while the group only gains.
    GroupNodes unkept;
    // Without a cache the list is a local that starts empty, so the members are listed from the
    // beginning at each show.
    GroupNodes& list = cache != nullptr ? cache->groupNodes(objectId()) : unkept;
    listNodes(*this, list);
    const TsFwConstrainedGeometryTsMeDbRefArray& nodes = list.nodes;
    CurveNumbers numbers;
    numbers.nodes = &nodes;
    numbers.number = &list.numbers;
    // Remembers what was in force so that a show started inside another gives the outer one its
    // numbers back.
    const CurveNumbers* outer = gNumbers;
    gNumbers = &numbers;
    if (cache != nullptr)
        cache->beginGroup(objectId(), size, m, controller.displayMode());
    const auto numberOf = [&](const TsDbObjectId& node) { return listedNumber(list.numbers, node); };
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId node = nodes[i].id();
        const int tag = list.tags[static_cast<std::size_t>(i)];
        // A node that is not allowed is left out of keeping: it would queue nothing, and that
        // empty result would be recorded as its glyphs.
        const bool keeps = cache != nullptr && list.keeps[static_cast<std::size_t>(i)] != 0 &&
                           controller.isAllowableGeometry(node);
        // Tried before the node is opened. The present tag and numbers are passed along because a
        // glyph's text holds partner numbers, which can differ from show to show while the node
        // itself is unchanged.
        if (keeps && cache->replay(node, tag, numberOf, controller))
            continue;
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
        if (!g.isOpen())
            continue;
        if (controller.isAllowableGeometry(node))
            FwSketchGlyphCache::countWorkedOut();
        if (!keeps) {
            g->queueDisplayItems(size, &m, tag, &nodes, controller);
            continue;
        }
        // The reads noted while the node queues its items fall between beginRecord and endRecord,
        // so the two must stay paired around this one call.
        cache->beginRecord(node, tag);
        g->queueDisplayItems(size, &m, tag, &nodes, controller);
        cache->endRecord();
    }
    // `numbers` ends with this call, so leaving the pointer set would make a later curveNumber
    // read a dead object.
    gNumbers = outer;
}
