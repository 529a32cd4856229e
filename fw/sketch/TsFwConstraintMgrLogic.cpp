// The logical pass of constraint inference: relations the drawn geometry
// nearly meets, offered one by one to the solver in a fixed order, so that
// the earlier kinds take the degrees of freedom first.
#include "sketch/TsFwConstraintMgr.h"

#include "app/TsFwDocInfo.h"
#include "part/TsFwStaticData.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualEllipse.h"
#include "sketch/TsFwVirtualLine.h"
#include "sketch/src/CarrierWindows.h"
#include "sketch/src/DirectionWindows.h"
#include "sketch/GroupMembers.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbHandleSeed.h>
#include <tsme/TsMeDGrNode.h>
#include <tsge/TsGeEllipArc3d.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsge/TsGePointOnCurve3d.h>
#include <tsme/TsMeService.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <cmath>
#include <limits>

namespace {
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kCoincidence = 1e-6;

// What the rules read of one candidate, read once.
struct Shape {
    enum Kind {
        kOther,
        kLine,
        kCircle,
        kEllipse
    } kind = kOther;
    TsGePoint3d root;          // line root, circle or ellipse centre
    TsGeVector3d dir;          // line direction, ellipse axis (unit)
    TsGeVector3d axis, normal; // ellipse axis vector and normal
    double radius = 0.0, ratio = 1.0;
    TsGePoint3d start, end;
    bool bounded = false;
    bool construction = false;
};

double cross2d(const TsGeVector3d& a, const TsGeVector3d& b) { return a.x * b.y - a.y * b.x; }
double dot2d(const TsGeVector3d& a, const TsGeVector3d& b) { return a.x * b.x + a.y * b.y; }
double distance2d(const TsGePoint3d& a, const TsGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }
TsGeVector3d unit2d(const TsGeVector3d& v)
{
    const double l = std::hypot(v.x, v.y);
    return l > 0.0 ? TsGeVector3d(v.x / l, v.y / l, 0.0) : TsGeVector3d(0, 0, 0);
}

// The kinds the inference tells apart, each told once per type: every pair
// of curves the inference weighs reads both shapes.
struct ShapeKinds {
    FwRxKind<TsFwConstrainedGeometry> node;
    FwRxKind<TsFwConstrainedLine> lineNode;
    FwRxKind<TsFwConstrainedCircle> circleNode;
    FwRxKind<TsFwConstrainedEllipse> ellipseNode;
    FwRxKind<TsFwVirtualCurve> curve;
    FwRxKind<TsFwVirtualLine> line;
    FwRxKind<TsFwVirtualCircle> circle;
    FwRxKind<TsFwVirtualEllipse> ellipse;
};

Shape shapeOf(const TsDbObjectId& node)
{
    thread_local ShapeKinds kinds;
    Shape s;
    TsDbObjectId record;
    if (!sketchGroup::withMember(node, kinds.node, [&](TsFwConstrainedGeometry& n) {
            record = n.refTsFwVirtualGeometry().id();
            if (kinds.lineNode.cast(&n) != nullptr)
                s.kind = Shape::kLine;
            else if (kinds.circleNode.cast(&n) != nullptr)
                s.kind = Shape::kCircle;
            else if (kinds.ellipseNode.cast(&n) != nullptr)
                s.kind = Shape::kEllipse;
        }))
        return s;
    const bool read = sketchGroup::withMember(record, kinds.curve, [&](TsFwVirtualCurve& v) {
        s.construction = v.isConstruction() != 0;
        s.bounded = v.isBounded() != 0;
        if (s.bounded) {
            s.start = v.startPoint();
            s.end = v.endPoint();
        }
        if (const auto* line = kinds.line.cast(&v)) {
            s.root = line->rootPoint();
            s.dir = unit2d(line->direction());
        } else if (const auto* circle = kinds.circle.cast(&v)) {
            s.root = circle->centerPoint();
            s.radius = circle->radius();
        } else if (const auto* ellipse = kinds.ellipse.cast(&v)) {
            s.root = ellipse->centerPoint();
            s.axis = ellipse->majorAxis();
            s.normal = ellipse->normal();
            s.ratio = ellipse->radiusRatio();
            s.dir = unit2d(s.axis);
        } else {
            s.kind = Shape::kOther;
        }
    });
    return read ? s : Shape{};
}

double sizeOf(const Shape& s)
{
    if (s.kind == Shape::kCircle)
        return 2.0 * s.radius;
    if (s.kind == Shape::kEllipse)
        return 2.0 * s.axis.length() * s.ratio;
    if (s.bounded)
        return distance2d(s.start, s.end);
    return std::numeric_limits<double>::max();
}

// The full ellipse of the record, its major axis the longer one.
TsGeEllipArc3d fullEllipse(const Shape& s)
{
    const TsGeVector3d across = s.normal.crossProduct(s.axis) * s.ratio;
    const TsGeVector3d major = s.ratio > 1.0 ? across : s.axis;
    const TsGeVector3d minor = s.ratio > 1.0 ? s.axis : across;
    return TsGeEllipArc3d(s.root, major.normal(), minor.normal(), major.length(), minor.length());
}

// The closest points of the two curves lie within tol and run (nearly)
// parallel there.
bool touches(const TsGeCurve3d& a, const TsGeCurve3d& b, double tol, double t)
{
    TsGePointOnCurve3d pa, pb;
    a.getClosestPointTo(b, pa, pb);
    if (!(distance2d(pa.point(), pb.point()) < tol))
        return false;
    std::vector<TsGeVector3d> da, db;
    a.evalPoint(pa.parameter(), 1, da);
    b.evalPoint(pb.parameter(), 1, db);
    if (da.empty() || db.empty() || da[0].length() <= 1e-6 || db[0].length() <= 1e-6)
        return false;
    return std::fabs(da[0].normal().dotProduct(db[0].normal())) > t;
}

template <class C>
TsDbObjectId newConstraint(const DbRef<TsFwConstraintGroup>& group)
{
    auto* c = new C;
    TsDbObjectId id;
    TsDbDatabase* db = group.id().database();
    if (db == nullptr || db->addTsDbObject(id, c) != Tsrn::eOk) {
        delete c;
        return TsDbObjectId();
    }
    c->close();
    return id;
}

template <class C>
bool offer(const DbRef<TsFwConstraintGroup>& group, const TsDbObjectId& a, const TsDbObjectId& b)
{
    const TsDbObjectId c = newConstraint<C>(group);
    return !c.isNull() && TsFwConstraintMgr::checkAndAddInferredConstraint(group, DbRef<TsFwConstrainedGeometry>(a),
                                                                           DbRef<TsFwConstrainedGeometry>(b), c);
}

// Offers the solver would refuse as repeated, refused without making them:
// the drawing's handles run on as if each had been made and erased (sessions
// name objects by handle).
void refuseRepeated(const DbRef<TsFwConstraintGroup>& group, std::uint64_t count = 1)
{
    if (TsDbDatabase* db = count != 0 ? group.id().database() : nullptr)
        tsdbSkipHandles(db, count);
}

// Classes of directed candidates (by index) held parallel to one another,
// each with the spread of its members' directions as drawn.
class ParallelClasses {
public:
    void seed(const DbRef<TsFwConstraintGroup>& group,
              const std::vector<std::pair<TsDbObjectId, TsGeVector3d>>& directed)
    {
        mParent.resize(directed.size());
        mAngle.resize(directed.size());
        mLow.assign(directed.size(), 0.0);
        mHigh.assign(directed.size(), 0.0);
        for (std::size_t i = 0; i < mParent.size(); ++i) {
            mParent[i] = i;
            mAngle[i] = std::atan2(directed[i].second.y, directed[i].second.x);
        }
        std::unordered_map<TsDbObjectId, std::size_t> index;
        for (std::size_t i = 0; i < directed.size(); ++i)
            index.emplace(directed[i].first, i);
        TsFwGeomConstraintTsMeDbRefArray constraints;
        std::vector<std::pair<std::size_t, std::size_t>> squares;
        {
            DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
            if (!g.isOpen())
                return;
            g->getConstraintNodes(constraints);
        }
        for (int k = 0; k < constraints.length(); ++k) {
            const auto* c = TsFwGeomConstraint::cast(tsmePeekObject(constraints[k].id()));
            // Horizontal and vertical kinds tie one line to a datum the set leaves out.
            const bool square = c != nullptr && TsFwPerpendicularConstr::cast(c) != nullptr;
            if (c == nullptr || c->isErased() || TsFwHorizontalConstr::cast(c) != nullptr ||
                TsFwVerticalConstr::cast(c) != nullptr ||
                (TsFwParallelConstr::cast(c) == nullptr && TsFwColinearConstr::cast(c) == nullptr && !square))
                continue;
            TsFwConstrainedGeometryTsMeDbRefArray tied;
            c->getConnectedGeometry(tied);
            if (tied.length() != 2)
                continue;
            const auto a = index.find(tied[0].id()), b = index.find(tied[1].id());
            if (a == index.end() || b == index.end())
                continue;
            if (square)
                squares.emplace_back(a->second, b->second);
            else
                join(a->second, b->second);
        }
        // Square pairs by the classes the parallels made.
        for (const auto& [a, b] : squares)
            makeSquare(a, b);
    }
    bool same(std::size_t a, std::size_t b) { return !mParent.empty() && root(a) == root(b); }
    // Every member of both classes, as drawn, lies within `angle` of every
    // other: joining them holds nothing parallel that was not drawn so. Without
    // this, offers each within the tolerance chain round a curve drawn as
    // many short lines, and the solver turns them all one way.
    bool mayJoin(std::size_t a, std::size_t b, double angle)
    {
        if (mParent.empty())
            return false;
        const std::size_t ra = root(a), rb = root(b);
        const double shift = halfTurn(mAngle[rb] - mAngle[ra]);
        const double low = std::min(mLow[ra], mLow[rb] + shift), high = std::max(mHigh[ra], mHigh[rb] + shift);
        return high - low <= angle + 1e-12;
    }
    // Only before the first square pair: a join would leave its classes behind.
    void join(std::size_t a, std::size_t b)
    {
        if (mParent.empty())
            return;
        const std::size_t ra = root(a), rb = root(b);
        if (ra == rb)
            return;
        const double shift = halfTurn(mAngle[ra] - mAngle[rb]);
        mLow[rb] = std::min(mLow[rb], mLow[ra] + shift);
        mHigh[rb] = std::max(mHigh[rb], mHigh[ra] + shift);
        mParent[ra] = rb;
        if (!mAhead.empty())
            mAhead[rb] += mAhead[ra];
    }
    // A walk over the candidates in index order begins: each class counts
    // its members not passed yet.
    void startWalk()
    {
        mAhead.assign(mParent.size(), 0);
        for (std::size_t k = 0; k < mParent.size(); ++k)
            ++mAhead[root(k)];
    }
    void pass(std::size_t a)
    {
        if (!mAhead.empty())
            --mAhead[root(a)];
    }
    std::size_t ahead(std::size_t a) { return mAhead.empty() ? 0 : mAhead[root(a)]; }
    // The largest angle between two members of a's class, as drawn.
    double spread(std::size_t a)
    {
        const std::size_t r = root(a);
        return mHigh[r] - mLow[r];
    }
    // The classes of a and b are held square to one another.
    bool square(std::size_t a, std::size_t b)
    {
        return !mParent.empty() && mSquare.count(key(root(a), root(b))) != 0;
    }
    void makeSquare(std::size_t a, std::size_t b)
    {
        if (!mParent.empty())
            mSquare.insert(key(root(a), root(b)));
    }

private:
    // An angle between directions, either way along a line: in [-pi/2, pi/2).
    static double halfTurn(double a)
    {
        constexpr double kPi = 3.141592653589793;
        a = std::fmod(a + kHalfPi, kPi);
        return (a < 0.0 ? a + kPi : a) - kHalfPi;
    }
    std::size_t root(std::size_t a)
    {
        while (mParent[a] != a)
            a = mParent[a] = mParent[mParent[a]];
        return a;
    }
    static std::pair<std::size_t, std::size_t> key(std::size_t a, std::size_t b)
    {
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    }
    struct PairHash {
        std::size_t operator()(const std::pair<std::size_t, std::size_t>& p) const
        {
            return std::hash<std::size_t>()(p.first) * 31 + std::hash<std::size_t>()(p.second);
        }
    };
    std::vector<std::size_t> mParent;
    // Each candidate's direction; a root's members lie from low to high about it.
    std::vector<double> mAngle, mLow, mHigh;
    std::unordered_set<std::pair<std::size_t, std::size_t>, PairHash> mSquare;
    std::vector<std::size_t> mAhead; // by root, while walking
};

// The pairs i < j of directed candidates within the angle tolerance of each
// other (|di . dj| >= t), in the order of the double loop over i and then j:
// a pair already held parallel goes to repeated(count), any other to
// other(i, j), which may join classes. Where the candidates ahead within i's
// window are just the rest of i's class, their pairs are counted, not
// visited: a rack of teeth has the square of its length of such pairs.
template <class Repeated, class Other>
void walkNearlyParallel(const std::vector<std::pair<TsDbObjectId, TsGeVector3d>>& directed, double t, double angle,
                        ParallelClasses& classes, Repeated&& repeated, Other&& other)
{
    using FwSketch::DirectionWindows;
    std::vector<DirectionWindows::Direction> directions;
    directions.reserve(directed.size());
    for (const auto& [id, d] : directed)
        directions.push_back({d.x, d.y, true});
    DirectionWindows windows(std::move(directions), angle, t);
    classes.startWalk();
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < directed.size(); ++i) {
        windows.pass(i);
        classes.pass(i);
        const std::size_t ahead = windows.countAhead(i);
        if (ahead == 0)
            continue;
        // Every member of the class lies well inside i's window, and nothing else does.
        if (classes.spread(i) < angle - 4.0 * DirectionWindows::kHair && classes.ahead(i) == ahead) {
            repeated(ahead);
            continue;
        }
        windows.near(i, i, near);
        for (const std::size_t j : near) {
            if (classes.same(i, j))
                repeated(std::size_t{1});
            else
                other(i, j);
        }
    }
}

// The parallel offers of many lines at once (the lines pairwise in turn, a
// pair already held parallel refused as repeated, as one at a time): when the
// group takes all of them cleanly, it took each in turn too, and the one
// solve of them all replaces a solve per offer (the square of a long
// polyline's length). True when taken; false with nothing taken (the caller
// offers them one at a time). A few offers are always made one at a time.
bool offerParallelsTogether(const std::vector<std::pair<TsDbObjectId, TsGeVector3d>>& directed,
                            const DbRef<TsFwConstraintGroup>& group, double t, double angle,
                            const ParallelClasses& held, const std::function<bool(std::size_t, std::size_t)>& mayOffer)
{
    constexpr std::size_t kFewOffers = 32;
    // Each pair in turn, as if every offer before it were taken: the repeated
    // ones refused (made, when `made` is given, in the order one at a time makes them).
    const auto walk = [&](std::vector<ConstraintOffer>& offers, std::vector<TsDbObjectId>* made) {
        ParallelClasses classes = held;
        walkNearlyParallel(
            directed, t, angle, classes,
            [&](std::size_t count) {
                if (made != nullptr)
                    refuseRepeated(group, count);
            },
            [&](std::size_t i, std::size_t j) {
                if (!classes.mayJoin(i, j, angle) || !mayOffer(i, j))
                    return;
                offers.push_back({&newConstraint<TsFwParallelConstr>, directed[i].first, directed[j].first});
                if (made != nullptr)
                    made->push_back(newConstraint<TsFwParallelConstr>(group));
                classes.join(i, j);
            });
    };
    std::vector<ConstraintOffer> offers;
    walk(offers, nullptr);
    if (offers.size() <= kFewOffers)
        return false;
    offers.clear();
    std::vector<TsDbObjectId> made;
    walk(offers, &made);
    if (addConstraintsIfAllTaken(offers, made, group))
        return true;
    for (const TsDbObjectId& c : made) {
        DbRef<TsFwGeomConstraint> cw(c, TsDb::kForWrite);
        if (cw.isOpen())
            cw->erase();
    }
    return false;
}

bool isCircleOrEllipse(const Shape& s) { return s.kind == Shape::kCircle || s.kind == Shape::kEllipse; }

TsGePoint3d positionOf(const DbRef<TsFwConstrainedPoint>& p)
{
    DbRef<TsFwConstrainedPoint> open(p.id(), TsDb::kForRead);
    return open.isOpen() ? open->thePoint() : TsGePoint3d();
}
} // namespace

bool TsFwConstraintMgr::checkAndAddInferredConstraint(const DbRef<TsFwConstraintGroup>& group,
                                                      const DbRef<TsFwConstrainedGeometry>& first,
                                                      const DbRef<TsFwConstrainedGeometry>& second,
                                                      const TsDbObjectId& c)
{
    return checkAndAddConstraint(DbRef<TsFwGeomConstraint>(c), first, second, group, 1, 0, 1) == Fw::eOk;
}

namespace {
// Geometry tied to `node` by point-on-curve constraints.
void tiedTo(const TsDbObjectId& node, TsFwConstrainedGeometryTsMeDbRefArray& out)
{
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstrainedGeometry> n(node, TsDb::kForRead);
        if (!n.isOpen())
            return;
        n->getConnectedConstraints(constraints);
    }
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (c.isOpen() && TsFwPointCurveConstr::cast(c.get()) != nullptr)
            c->getConnectedGeometry(out);
    }
}

// Every geometry that shares a point node with `a` (through point-on-curve
// constraints on both sides), as shareConstrainedPoint asks it of one.
std::unordered_set<TsDbObjectId> sharingAPoint(const TsDbObjectId& a)
{
    std::unordered_set<TsDbObjectId> out;
    TsFwConstrainedGeometryTsMeDbRefArray near;
    tiedTo(a, near);
    for (int i = 0; i < near.length(); ++i) {
        if (TsFwConstrainedPoint::cast(tsmePeekObject(near[i].id())) == nullptr)
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray far;
        tiedTo(near[i].id(), far);
        for (int k = 0; k < far.length(); ++k)
            out.insert(far[k].id());
    }
    return out;
}
} // namespace

namespace {
// Below this the angle between two lines as drawn is nothing.
constexpr double kNoAngle = 1e-6;

// The angle between two directions either way along them, in [0, pi/2].
double angleBetween(const TsGeVector3d& a, const TsGeVector3d& b)
{
    return std::atan2(std::fabs(cross2d(a, b)), std::fabs(dot2d(a, b)));
}

// The lines (of `lines`, by index) that are facets of a curve drawn as short
// lines: joined to just two other lines, each turned from it by no more than
// the angle tolerance but by something, and turned on the same way, so that
// the two turn from each other by more than either from it. Two facets of a
// polygon drawn round a circle are within the tolerances of one another as
// drawn, but holding them parallel or on one carrier would straighten the
// curve, and the offers chain round it until it is crushed.
std::vector<char> facetsOfCurves(const std::vector<std::pair<TsDbObjectId, TsGeVector3d>>& lines, double angle)
{
    std::unordered_map<TsDbObjectId, std::size_t> index;
    for (std::size_t k = 0; k < lines.size(); ++k)
        index.emplace(lines[k].first, k);
    std::vector<char> facet(lines.size(), 0);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::vector<std::size_t> joined;
        for (const TsDbObjectId& other : sharingAPoint(lines[k].first)) {
            const auto at = index.find(other);
            if (at != index.end() && at->second != k)
                joined.push_back(at->second);
        }
        if (joined.size() != 2)
            continue;
        const TsGeVector3d& d = lines[k].second;
        const double a = angleBetween(d, lines[joined[0]].second), b = angleBetween(d, lines[joined[1]].second);
        const double across = angleBetween(lines[joined[0]].second, lines[joined[1]].second);
        facet[k] = a > kNoAngle && b > kNoAngle && a <= angle && b <= angle && across > std::max(a, b) ? 1 : 0;
    }
    return facet;
}
} // namespace

bool TsFwConstraintMgr::shareConstrainedPoint(const DbRef<TsFwConstrainedGeometry>& a,
                                              const DbRef<TsFwConstrainedGeometry>& b)
{
    return sharingAPoint(a.id()).count(b.id()) != 0;
}

bool TsFwConstraintMgr::getEndPointNodes(const DbRef<TsFwConstrainedGeometry>& curve,
                                         DbRef<TsFwConstrainedPoint>& start, DbRef<TsFwConstrainedPoint>& end)
{
    const Shape s = shapeOf(curve.id());
    if (!s.bounded)
        return false;
    TsFwConstrainedGeometryTsMeDbRefArray tied;
    {
        TsFwGeomConstraintTsMeDbRefArray constraints;
        {
            DbRef<TsFwConstrainedGeometry> n(curve.id(), TsDb::kForRead);
            if (!n.isOpen())
                return false;
            n->getConnectedConstraints(constraints);
        }
        for (int i = 0; i < constraints.length(); ++i) {
            DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
            if (c.isOpen() && TsFwPointCurveConstr::cast(c.get()) != nullptr)
                c->getConnectedGeometry(tied);
        }
    }
    for (int i = 0; i < tied.length(); ++i) {
        if (TsFwConstrainedPoint::cast(tsmePeekObject(tied[i].id())) == nullptr)
            continue;
        const DbRef<TsFwConstrainedPoint> p(tied[i].id());
        const TsGePoint3d at = positionOf(p);
        if (distance2d(at, s.start) < kCoincidence)
            start = p;
        else if (distance2d(at, s.end) < kCoincidence)
            end = p;
    }
    return !start.isNull() && !end.isNull();
}

void TsFwConstraintMgr::inferLogicalConstraints(DbRef<TsFwConstraintGroup>& group, double distanceTolerance,
                                                double angleTolerance, int checkingAdd, bool skipReadOnly)
{
    int checking = checkingAdd;
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())) {
        info->staticData().setBCheckingAdd(checkingAdd);
        checking = info->staticData().bCheckingAdd();
    }
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    TsDbObjectId horizontal, vertical;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (!g.isOpen())
            return;
        g->getGeometryNodes(nodes);
        horizontal = g->refHorizontalDatum().id();
        vertical = g->refVerticalDatum().id();
    }
    // The sketch as drawn is solved before the first offer is checked, unless
    // the horizontal and vertical ones all go in cleanly at once: that solve
    // then decides for them, and a later check solves when it needs to.
    const auto settle = [&group, checking] {
        if (checking == 0)
            return;
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (dimension_system* solver = g.isOpen() ? g->getDimensionSystem() : nullptr)
            solver->DCM_evaluate(0, nullptr, 1);
    };
    TsFwConstrainedGeometryTsMeDbRefSet candidates;
    double smallest = std::numeric_limits<double>::max();
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId id = nodes[i].id();
        if (id == horizontal || id == vertical || TsFwConstrainedPoint::cast(tsmePeekObject(id)) != nullptr)
            continue;
        {
            DbRef<TsFwConstrainedGeometry> n(id, TsDb::kForRead);
            const TsDbObjectId record = n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId();
            n.release();
            DbRef<TsFwVirtualGeometry> v(record, TsDb::kForRead);
            if (!v.isOpen() || v->isControlGeometry() != 0 || isDegenerate(*v.get()) ||
                (skipReadOnly && v->isReadOnly() != 0))
                continue;
        }
        candidates.add(id);
        smallest = std::min(smallest, sizeOf(shapeOf(id)));
    }
    const double near = std::min(distanceTolerance, 0.49 * smallest);
    TsFwConstrainedGeometryTsMeDbRefSet held;
    inferHorizontalVertical(candidates, group, angleTolerance, held, settle);
    inferColinear(group, near, angleTolerance, candidates);
    inferTangent(candidates, group, near, angleTolerance);
    TsFwConstrainedGeometryTsMeDbRefSet free;
    for (int i = 0; i < candidates.length(); ++i)
        if (!held.contains(candidates[i].id()))
            free.add(candidates[i].id());
    makeParallelPerpendConstraints(free, group, angleTolerance, 1);
    inferConcentric(group, near, candidates);
    inferCenterRelations(group, near, angleTolerance, candidates);
    makeParallelPerpendConstraints(free, group, angleTolerance, 0);
    inferEqualRadius(candidates, group);
}

void TsFwConstraintMgr::inferHorizontalVertical(const TsFwConstrainedGeometryTsMeDbRefSet& candidates,
                                                const DbRef<TsFwConstraintGroup>& group, double angleTolerance,
                                                TsFwConstrainedGeometryTsMeDbRefSet& constrained,
                                                const std::function<void()>& settle)
{
    const double c = std::cos(angleTolerance);
    std::vector<std::pair<TsDbObjectId, Shape>> shapes;
    std::vector<std::pair<TsDbObjectId, TsGeVector3d>> lines;
    for (int i = 0; i < candidates.length(); ++i) {
        shapes.emplace_back(candidates[i].id(), shapeOf(candidates[i].id()));
        if (shapes.back().second.kind == Shape::kLine)
            lines.emplace_back(candidates[i].id(), shapes.back().second.dir);
    }
    // A facet of a curve drawn as short lines is made level or upright only
    // where it was drawn so: the facets about the axes would be straightened.
    std::unordered_set<TsDbObjectId> facets;
    const std::vector<char> facet = facetsOfCurves(lines, angleTolerance);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (facet[k] != 0)
            facets.insert(lines[k].first);
    std::vector<ConstraintOffer> offers;
    for (int i = 0; i < candidates.length(); ++i) {
        const Shape& s = shapes[static_cast<std::size_t>(i)].second;
        if (s.kind != Shape::kLine && s.kind != Shape::kEllipse)
            continue;
        if (facets.count(candidates[i].id()) != 0 &&
            std::min(std::atan2(std::fabs(s.dir.y), std::fabs(s.dir.x)),
                     std::atan2(std::fabs(s.dir.x), std::fabs(s.dir.y))) > kNoAngle)
            continue;
        // The kinds are tied to the node alone; the solver adds the datum line.
        if (std::fabs(s.dir.x) >= c)
            offers.push_back({&newConstraint<TsFwHorizontalConstr>, candidates[i].id(), TsDbObjectId()});
        else if (std::fabs(s.dir.y) >= c)
            offers.push_back({&newConstraint<TsFwVerticalConstr>, candidates[i].id(), TsDbObjectId()});
    }
    checkAndAddConstraints(offers, group, settle);
    for (const ConstraintOffer& o : offers)
        if (o.added)
            constrained.add(o.g1);
}

void TsFwConstraintMgr::inferColinear(const DbRef<TsFwConstraintGroup>& group, double distanceTolerance,
                                      double angleTolerance, const TsFwConstrainedGeometryTsMeDbRefSet& candidates)
{
    const double c = std::cos(angleTolerance);
    // Each pair is compared: the shapes are read once, and again after a refused
    // offer, whose solve may have moved the geometry.
    std::vector<Shape> shapes;
    const auto read = [&] {
        shapes.clear();
        for (int k = 0; k < candidates.length(); ++k)
            shapes.push_back(shapeOf(candidates[k].id()));
    };
    read();
    const auto colinear = [&](const Shape& a, const Shape& b) {
        return std::fabs(dot2d(a.dir, b.dir)) >= c && std::fabs(cross2d(a.root - b.root, a.dir)) <= distanceTolerance;
    };
    // Lines held on one carrier, each class judged as drawn: an offer that would
    // put two lines on one carrier that were not drawn so is not made. Each
    // offer alone is near enough, but a chain of them round a curve drawn as
    // many short lines would pull every line onto one.
    const std::vector<Shape> drawn = shapes;
    std::vector<std::size_t> parent(drawn.size());
    std::vector<std::vector<std::size_t>> members(drawn.size());
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        parent[k] = k;
        members[k] = {k};
    }
    const auto root = [&](std::size_t k) {
        while (parent[k] != k)
            k = parent[k] = parent[parent[k]];
        return k;
    };
    const auto mayJoin = [&](std::size_t x, std::size_t y) {
        const std::size_t rx = root(x), ry = root(y);
        if (rx == ry)
            return true;
        for (const std::size_t u : members[rx])
            for (const std::size_t v : members[ry])
                if (!colinear(drawn[std::min(u, v)], drawn[std::max(u, v)]))
                    return false;
        return true;
    };
    const auto join = [&](std::size_t x, std::size_t y) {
        std::size_t rx = root(x), ry = root(y);
        if (rx == ry)
            return;
        if (members[rx].size() > members[ry].size())
            std::swap(rx, ry);
        members[ry].insert(members[ry].end(), members[rx].begin(), members[rx].end());
        members[rx].clear();
        parent[rx] = ry;
    };
    // Lines that may be within the tolerances of one another found by angle
    // and offset; the index is made again after a refused offer has read the
    // shapes anew.
    const auto window = [&] {
        std::vector<FwSketch::CarrierWindows::Line> lines;
        lines.reserve(shapes.size());
        for (const Shape& s : shapes)
            lines.push_back({s.dir.x, s.dir.y, s.root.x, s.root.y, s.kind == Shape::kLine});
        return FwSketch::CarrierWindows(std::move(lines), angleTolerance, distanceTolerance);
    };
    FwSketch::CarrierWindows windows = window();
    std::vector<std::pair<TsDbObjectId, TsGeVector3d>> lines;
    for (std::size_t k = 0; k < drawn.size(); ++k)
        lines.emplace_back(candidates[static_cast<int>(k)].id(),
                           drawn[k].kind == Shape::kLine ? drawn[k].dir : TsGeVector3d(0, 0, 0));
    const std::vector<char> facet = facetsOfCurves(lines, angleTolerance);
    std::vector<std::size_t> near;
    for (std::size_t x = 0; x < shapes.size(); ++x) {
        const Shape a = shapes[x];
        if (a.kind != Shape::kLine)
            continue;
        // Whether the pair was offered and refused (the shapes then read anew).
        const auto refused = [&](std::size_t y) {
            const Shape& b = shapes[y];
            if (b.kind != Shape::kLine || !colinear(a, b) || !mayJoin(x, y) ||
                ((facet[x] != 0 || facet[y] != 0) && angleBetween(drawn[x].dir, drawn[y].dir) > kNoAngle))
                return false;
            if (offer<TsFwColinearConstr>(group, candidates[static_cast<int>(x)].id(),
                                          candidates[static_cast<int>(y)].id())) {
                join(x, y);
                return false;
            }
            read();
            return true;
        };
        windows.near(x, x, near);
        for (const std::size_t y : near) {
            if (!refused(y))
                continue;
            // The rest of the pairs against the shapes as they now are.
            for (std::size_t z = y + 1; z < shapes.size(); ++z)
                refused(z);
            windows = window();
            break;
        }
    }
}

void TsFwConstraintMgr::inferTangent(const TsFwConstrainedGeometryTsMeDbRefSet& candidates,
                                     const DbRef<TsFwConstraintGroup>& group, double distanceTolerance,
                                     double angleTolerance)
{
    std::vector<std::pair<TsDbObjectId, Shape>> lines, circles, ellipses;
    for (int i = 0; i < candidates.length(); ++i) {
        const Shape s = shapeOf(candidates[i].id());
        auto& to = s.kind == Shape::kLine ? lines : s.kind == Shape::kCircle ? circles : ellipses;
        if (s.kind != Shape::kOther)
            to.emplace_back(candidates[i].id(), s);
    }
    const double t = std::max(std::cos(2.0 * angleTolerance), 1e-6);
    const auto shared = [](const TsDbObjectId& a, const TsDbObjectId& b) {
        return shareConstrainedPoint(DbRef<TsFwConstrainedGeometry>(a), DbRef<TsFwConstrainedGeometry>(b));
    };
    for (const auto& [lineId, line] : lines)
        for (const auto& [circleId, circle] : circles) {
            const double d = std::fabs(cross2d(line.root - circle.root, line.dir));
            if (std::fabs(d - circle.radius) < circle.radius * (1.0 - t) &&
                (circle.construction || shared(lineId, circleId)))
                offer<TsFwTangentConstr>(group, lineId, circleId);
        }
    for (std::size_t i = 0; i < circles.size(); ++i)
        for (std::size_t j = i + 1; j < circles.size(); ++j) {
            const Shape& a = circles[i].second;
            const Shape& b = circles[j].second;
            const double d = distance2d(a.root, b.root);
            if ((std::fabs(d - a.radius + b.radius) < distanceTolerance ||
                 std::fabs(d - a.radius - b.radius) < distanceTolerance) &&
                shared(circles[i].first, circles[j].first))
                offer<TsFwTangentConstr>(group, circles[i].first, circles[j].first);
        }
    for (std::size_t i = 0; i < ellipses.size(); ++i) {
        const TsGeEllipArc3d ei = fullEllipse(ellipses[i].second);
        for (std::size_t j = i + 1; j < ellipses.size(); ++j) {
            const TsGeEllipArc3d ej = fullEllipse(ellipses[j].second);
            if (touches(ei, ej, distanceTolerance, t) && shared(ellipses[i].first, ellipses[j].first))
                offer<TsFwTangentConstr>(group, ellipses[i].first, ellipses[j].first);
        }
        for (const auto& [lineId, line] : lines) {
            if (!line.bounded)
                continue;
            const TsGeLineSeg3d segment(line.start, line.end);
            if (touches(ei, segment, distanceTolerance, t) && shared(ellipses[i].first, lineId))
                offer<TsFwTangentConstr>(group, ellipses[i].first, lineId);
        }
    }
}

void TsFwConstraintMgr::makeParallelPerpendConstraints(const TsFwConstrainedGeometryTsMeDbRefSet& candidates,
                                                       const DbRef<TsFwConstraintGroup>& group, double angleTolerance,
                                                       int parallel)
{
    const double t = parallel != 0 ? std::cos(angleTolerance) : std::fabs(std::cos(kHalfPi - angleTolerance));
    std::vector<std::pair<TsDbObjectId, TsGeVector3d>> directed;
    for (int i = 0; i < candidates.length(); ++i) {
        const Shape s = shapeOf(candidates[i].id());
        if (s.kind == Shape::kLine || s.kind == Shape::kEllipse)
            directed.emplace_back(candidates[i].id(), s.dir);
    }
    // Lines already held parallel to one another (by parallel or colinear
    // constraints, directly or through others) take no further parallel, and
    // two such classes already held square to one another no further
    // perpendicular: the solver would find the equation repeated and refuse
    // it. Such an offer is made and refused here without a solve, which kept a
    // long polyline's inference growing with the cube of its length.
    ParallelClasses classes;
    classes.seed(group, directed);
    // Which lines share a point node with which, read once: offers add no points.
    std::vector<std::unordered_set<TsDbObjectId>> sharing;
    if (parallel == 0)
        for (const auto& [id, dir] : directed)
            sharing.push_back(sharingAPoint(id));
    // Facets of a curve drawn as short lines are held parallel only to lines
    // drawn parallel to them.
    std::vector<char> facet;
    if (parallel != 0)
        facet = facetsOfCurves(directed, angleTolerance);
    const auto mayOffer = [&](std::size_t i, std::size_t j) {
        return (facet[i] == 0 && facet[j] == 0) || angleBetween(directed[i].second, directed[j].second) <= kNoAngle;
    };
    if (parallel != 0 && offerParallelsTogether(directed, group, t, angleTolerance, classes, mayOffer))
        return;
    if (parallel != 0) {
        walkNearlyParallel(
            directed, t, angleTolerance, classes, [&](std::size_t count) { refuseRepeated(group, count); },
            [&](std::size_t i, std::size_t j) {
                if (classes.mayJoin(i, j, angleTolerance) && mayOffer(i, j) &&
                    offer<TsFwParallelConstr>(group, directed[i].first, directed[j].first))
                    classes.join(i, j);
            });
        return;
    }
    // Square pairs share a point: only those are looked at, in pair order.
    std::unordered_map<TsDbObjectId, std::size_t> index;
    for (std::size_t k = 0; k < directed.size(); ++k)
        index.emplace(directed[k].first, k);
    std::vector<std::size_t> partners;
    for (std::size_t i = 0; i < directed.size(); ++i) {
        partners.clear();
        for (const TsDbObjectId& b : sharing[i]) {
            const auto at = index.find(b);
            if (at != index.end() && at->second > i)
                partners.push_back(at->second);
        }
        std::sort(partners.begin(), partners.end());
        for (const std::size_t j : partners) {
            if (!(std::fabs(dot2d(directed[i].second, directed[j].second)) <= t))
                continue;
            if (classes.square(i, j))
                refuseRepeated(group);
            else if (offer<TsFwPerpendicularConstr>(group, directed[i].first, directed[j].first))
                classes.makeSquare(i, j);
        }
    }
}

void TsFwConstraintMgr::inferConcentric(const DbRef<TsFwConstraintGroup>& group, double distanceTolerance,
                                        const TsFwConstrainedGeometryTsMeDbRefSet& candidates)
{
    for (int i = 0; i < candidates.length(); ++i) {
        const Shape a = shapeOf(candidates[i].id());
        if (!isCircleOrEllipse(a))
            continue;
        for (int j = i + 1; j < candidates.length(); ++j) {
            const Shape b = shapeOf(candidates[j].id());
            if (isCircleOrEllipse(b) && isNearPoint2d(a.root, b.root, distanceTolerance))
                offer<TsFwConcentricConstr>(group, candidates[i].id(), candidates[j].id());
        }
    }
}

void TsFwConstraintMgr::inferCenterRelations(const DbRef<TsFwConstraintGroup>& group, double distanceTolerance,
                                             double angleTolerance,
                                             const TsFwConstrainedGeometryTsMeDbRefSet& candidates)
{
    const double c = std::cos(angleTolerance);
    for (int i = 0; i < candidates.length(); ++i) {
        const DbRef<TsFwConstrainedGeometry> g(candidates[i].id());
        const Shape gs = shapeOf(g.id());
        if (gs.kind == Shape::kOther || !gs.construction)
            continue;
        TsDbObjectId record;
        {
            DbRef<TsFwConstrainedGeometry> n(g.id(), TsDb::kForRead);
            record = n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId();
        }
        DbRef<TsFwConstrainedPoint> s, e;
        getEndPointNodes(g, s, e);
        for (int j = 0; j < candidates.length(); ++j) {
            if (j == i)
                continue;
            const DbRef<TsFwConstrainedGeometry> k(candidates[j].id());
            const Shape ks = shapeOf(k.id());
            if (!isCircleOrEllipse(ks))
                continue;
            DbRef<TsFwConstrainedPoint> centre;
            if (!s.isNull() && distance2d(positionOf(s), ks.root) < kCoincidence) {
                if (!ensureCenterPoint(k, group, centre))
                    continue;
                offer<TsFwPointCoincidenceConstr>(group, centre.id(), s.id());
            } else if (!e.isNull() && distance2d(positionOf(e), ks.root) < kCoincidence) {
                if (!ensureCenterPoint(k, group, centre))
                    continue;
                offer<TsFwPointCoincidenceConstr>(group, centre.id(), e.id());
            } else if (isPointOnVirtualCurve(DbRef<TsFwVirtualCurve>(record), ks.root, distanceTolerance)) {
                if (!ensureCenterPoint(k, group, centre))
                    continue;
                offer<TsFwProjectionConstr>(group, centre.id(), g.id());
            }
            if (gs.kind == Shape::kLine && ks.kind == Shape::kEllipse && std::fabs(dot2d(gs.dir, ks.dir)) >= c)
                offer<TsFwParallelConstr>(group, g.id(), k.id());
        }
    }
}

void TsFwConstraintMgr::inferEqualRadius(const TsFwConstrainedGeometryTsMeDbRefSet& candidates,
                                         const DbRef<TsFwConstraintGroup>& group)
{
    for (int i = 0; i < candidates.length(); ++i) {
        const Shape a = shapeOf(candidates[i].id());
        if (a.kind != Shape::kCircle)
            continue;
        for (int j = i + 1; j < candidates.length(); ++j) {
            const Shape b = shapeOf(candidates[j].id());
            if (b.kind == Shape::kCircle && std::fabs(a.radius - b.radius) < kCoincidence)
                offer<TsFwEqualRadiusConstr>(group, candidates[i].id(), candidates[j].id());
        }
    }
}
