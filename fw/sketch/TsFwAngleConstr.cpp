#include "sketch/TsFwAngleConstr.h"

#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwVirtualLine.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeTdsName.h>

#include <cmath>
#include <numbers>
#include <utility>

FW_DEFINE_DATABASE(TsFwAngleConstr, TsFwExplicitBinaryConstr, "FWANGLECNS")
FW_DEFINE_DATABASE(TsFwTsrnAngleConstr, TsFwAngleConstr, "FWTSRNANGCNS")

namespace {
bool reversed(std::uint8_t type) { return type == 1 || type == 3; }
} // namespace

TsFwTsrnAngleConstr::TsFwTsrnAngleConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension,
                                         FwDimAngleType angleType, AdjacentLineType first, AdjacentLineType second)
    : TsFwAngleConstr(parameter), mAngleType(angleType), mFirst(first), mSecond(second)
{
    tdsNameSet(dimension, mDimension);
    setDimInfo(std::make_unique<TsFw2LineAngularDimInfo>());
    captureNamed(dimension, DbRef<TsFwPart>());
}

TsFwTsrnAngleConstr::TsFwTsrnAngleConstr() { setDimInfo(std::make_unique<TsFw2LineAngularDimInfo>()); }

void TsFwTsrnAngleConstr::setHostName(const TdsName& name)
{
    assertWriteEnabled();
    tdsNameSet(name, mDimension);
}

double TsFwTsrnAngleConstr::dimValue() const
{
    constexpr double pi = std::numbers::pi;
    double v = TsFwAngleConstr::dimValue() * pi / 180.0;
    if (mAngleType == kFwAngleSupplement)
        v = pi - v;
    else if (mAngleType == kFwAngleExplement)
        v = 2 * pi - v;
    if (reversed(mFirst) != reversed(mSecond))
        v += pi; // one line drawn from its other end
    return v;
}

int TsFwTsrnAngleConstr::getTdsName(TdsName& name) const
{
    tdsNameSet(mDimension, name);
    return 1;
}

Tsrn::ErrorStatus TsFwTsrnAngleConstr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwAngleConstr::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    writeTdsName(filer, mDimension);
    filer->writeUInt8(mAngleType);
    filer->writeUInt8(mFirst);
    filer->writeUInt8(mSecond);
    return dimInfoOut(filer);
}

Tsrn::ErrorStatus TsFwTsrnAngleConstr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwAngleConstr::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    readTdsName(filer, mDimension);
    std::uint8_t type = 0, first = 0, second = 0;
    filer->readUInt8(&type);
    filer->readUInt8(&first);
    filer->readUInt8(&second);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A byte out of range is a damaged record: refused, not guessed.
    if (type > kFwAngleExplement || first > kUnboundedReversed || second > kUnboundedReversed)
        return Tsrn::eInvalidInput;
    mAngleType = static_cast<FwDimAngleType>(type);
    mFirst = static_cast<AdjacentLineType>(first);
    mSecond = static_cast<AdjacentLineType>(second);
    mReorder = 0;
    return dimInfoIn(filer);
}

namespace {
// Whether the line node's geometry is a bounded line; false when it does not open.
bool boundedLine(const TsDbObjectId& node, bool& bounded)
{
    DbRef<TsFwConstrainedLine> n(node, TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> g(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    const auto* line = TsFwVirtualLine::cast(g.get());
    if (line == nullptr)
        return false;
    bounded = line->isBounded() != 0;
    return true;
}
} // namespace

bool TsFwTsrnAngleConstr::drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                                            const std::vector<TsDbObjectId>& path, DrawingRefs& out) const
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    getConnectedGeometry(nodes);
    if (nodes.length() < 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        bool bounded = false;
        if (!boundedLine(nodes[i].id(), bounded))
            return false;
        const int other = 1 - i;
        std::array<std::unique_ptr<TsRfGeom>, 2> points;
        for (int type = 1; type <= 2; ++type) {
            const std::unique_ptr<TsRfLine> line = lineReference(db, sketch, path, nodes[i].id());
            if (line == nullptr)
                return false;
            if (bounded) {
                auto onLine = std::make_unique<TsRfPointLine>();
                if (!onLine->setRefGeom(*line, type))
                    return false;
                points[type - 1] = std::move(onLine);
                continue;
            }
            const std::unique_ptr<TsRfLine> otherLine = lineReference(db, sketch, path, nodes[other].id());
            auto onUnbounded = std::make_unique<TsRfPointLnUBLn>();
            if (otherLine == nullptr ||
                !onUnbounded->setRefGeom(*otherLine, adjacentLineType(other) == kBoundedReversed, *line,
                                         adjacentLineType(i) == kUnboundedReversed, type))
                return false;
            points[type - 1] = std::move(onUnbounded);
        }
        if (bounded && adjacentLineType(i) == kBoundedReversed)
            std::swap(points[0], points[1]);
        out.refs[2 * i] = std::move(points[0]);
        out.refs[2 * i + 1] = std::move(points[1]);
    }
    out.type = 7;
    out.angleType = angleType();
    return true;
}

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The host angular dimension on the four points mapped by m. The host measures
// the counter-clockwise sweep from its first line to its second when its arc
// lies in that sweep, else the rest of the turn. The solver holds the lines'
// angle only up to a half turn, so the angle as measured is the sweep less a
// half turn when it is more: the second line is given the other way round
// then. The arc goes into that sweep for the angle as measured and out of it
// for the explement; the supplement is the explement of the sweep across the
// second line turned once more. An arc already in that angle keeps its place
// in it; a reorder, or an arc outside it, puts it on the middle of the angle.
void updateAngularDimPoints(const TsGeMatrix3d& m, TsGePoint3d p1a, TsGePoint3d p1b, TsGePoint3d p2a, TsGePoint3d p2b,
                            FwDimAngleType type, int reorder, TsDb2LineAngularDimension* d)
{
    for (TsGePoint3d* p : {&p1a, &p1b, &p2a, &p2b})
        p->transformBy(m);
    TsGeVector3d normal = d->normal();
    normal = normal.isZeroLength() ? TsGeVector3d(0, 0, 1) : normal.normal();
    TsGePoint3d oldVertex;
    const bool hadVertex = d->vertex(oldVertex);
    const TsGePoint3d oldArc = d->arcPoint();
    const TsGeVector3d oldRay = d->xLine1End() - d->xLine1Start();
    const TsGeVector3d r1 = p1b - p1a, r2 = p2b - p2a;
    bool turn = !r1.isZeroLength() && !r2.isZeroLength() && r1.angleTo(r2, normal) >= std::numbers::pi;
    if (type == kFwAngleSupplement)
        turn = !turn;
    if (turn)
        std::swap(p2a, p2b);
    if (TsFwExplicitConstr::pointMoved(d->xLine1Start(), p1a))
        d->setXLine1Start(p1a);
    if (TsFwExplicitConstr::pointMoved(d->xLine1End(), p1b))
        d->setXLine1End(p1b);
    if (TsFwExplicitConstr::pointMoved(d->xLine2Start(), p2a))
        d->setXLine2Start(p2a);
    if (TsFwExplicitConstr::pointMoved(d->xLine2End(), p2b))
        d->setXLine2End(p2b);
    TsGePoint3d vertex;
    if (!d->vertex(vertex))
        return; // parallel lines measure nothing: the arc stays where it is
    const TsGeVector3d u1 = (p1b - p1a).normal(), u2 = (p2b - p2a).normal();
    const double sweep = u1.angleTo(u2, normal);
    const bool outside = type == kFwAngleSupplement || type == kFwAngleExplement;
    const double from = outside ? sweep : 0.0, to = outside ? kTwoPi : sweep;
    double radius = hadVertex ? oldArc.distanceTo(oldVertex) : 0.0;
    double at = from + (to - from) * 0.5;
    if (reorder == 0 && hadVertex && radius > TsGeContext::gTol.equalPoint() && !oldRay.isZeroLength()) {
        const double was = oldRay.normal().angleTo(oldArc - oldVertex, normal);
        if (was > from && was < to)
            at = was;
    } else {
        // Half way out to the nearer of the lines' far points.
        const double a = vertex.distanceTo(p1b), b = vertex.distanceTo(p2b);
        radius = a > 0.0 && (a < b || !(b > 0.0)) ? a : b;
        radius = radius > 0.0 ? radius * 0.5 : 1.0;
    }
    TsGeVector3d towards = u1;
    towards.rotateBy(at, normal);
    const TsGePoint3d arc = vertex + towards * radius;
    TsFwExplicitConstr::carryPlacedText(d, arc - oldArc);
    if (TsFwExplicitConstr::pointMoved(oldArc, arc))
        d->setArcPoint(arc);
}

struct AngleSide {
    bool bounded = false;
    TsGePoint3d a, b, root;
    TsGeVector3d dir;
};

// Where two lines of the sketch plane cross; false when they are parallel.
bool crossing(const AngleSide& l, const AngleSide& k, TsGePoint3d& at)
{
    const double det = l.dir.x * k.dir.y - l.dir.y * k.dir.x;
    if (std::fabs(det) < 1e-12)
        return false;
    const TsGeVector3d w = k.root - l.root;
    const double t = (w.x * k.dir.y - w.y * k.dir.x) / det;
    at = l.root + l.dir * t;
    return true;
}
} // namespace

int TsFwTsrnAngleConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    getConnectedGeometry(nodes);
    if (nodes.length() != 2)
        return 0;
    AngleSide side[2];
    for (int i = 0; i < 2; ++i) {
        DbRef<TsFwConstrainedLine> n(nodes[i].id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> g(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
        const auto* line = TsFwVirtualLine::cast(g.get());
        if (line == nullptr)
            return 0;
        AngleSide& s = side[i];
        s.dir = line->direction();
        s.dir.z = 0.0;
        if (!(s.dir.length() > 0.0) || !std::isfinite(s.dir.length()))
            return 0;
        s.dir = s.dir.normal();
        s.root = line->rootPoint();
        s.bounded = line->isBounded() != 0;
        if (s.bounded) {
            s.a = line->startPoint();
            s.b = line->endPoint();
            if (adjacentLineType(i) == kBoundedReversed)
                std::swap(s.a, s.b);
        }
    }
    // A line without ends takes its two points on it from the crossing, as far
    // out as the other line's points (from the crossing itself when both lack
    // ends; from its root point when the lines do not cross).
    TsGePoint3d v;
    const bool crossed = crossing(side[0], side[1], v);
    if (!crossed)
        v = side[0].bounded ? side[1].root : side[0].root;
    if (!side[0].bounded && !side[1].bounded) {
        side[1].a = v;
        side[1].b = v + side[1].dir;
    }
    for (int i = 0; i < 2; ++i) {
        AngleSide& s = side[i];
        if (s.bounded)
            continue;
        const AngleSide& other = side[1 - i];
        const TsGeVector3d d = adjacentLineType(i) == kUnboundedReversed ? -s.dir : s.dir;
        s.a = v + d * v.distanceTo(other.a);
        s.b = v + d * v.distanceTo(other.b);
    }
    for (int i = 0; i < 2; ++i) {
        AngleSide& s = side[i];
        if (s.a.isEqualTo(s.b))
            s.b = s.b + (reversed(adjacentLineType(i)) ? -s.dir : s.dir);
    }
    DbRef<TsDbDimension> entity;
    if (dimEntity(entity) != Fw::eOk)
        return 0;
    auto* dimension = TsDb2LineAngularDimension::cast(entity.get());
    if (dimension == nullptr)
        return 0; // a host dimension of another class is left as it is
    updateAngularDimPoints(second * first, side[0].a, side[0].b, side[1].a, side[1].b, mAngleType, mReorder, dimension);
    mReorder = 0; // transient: the write-back affects one commit only
    updateGeneral(dimension, nullptr, nullptr);
    return 1;
}
