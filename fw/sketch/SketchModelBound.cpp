#include "sketch/SketchModelBound.h"

#include "app/TsFwDocInfo.h"
#include "part/TsFwStaticData.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualDatumId.h"
#include "sketch/TsFwVirtualDepId.h"
#include "sketch/TsFwVirtualEllipse.h"
#include "sketch/TsFwVirtualPoint.h"
#include "sketch/TsFwVirtualSplineDepId.h"
#include "sketch/GroupMembers.h"

#include <gkr/tolerances.h>

#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeService.h>

#include <array>
#include <cmath>
#include <vector>

namespace {
using Move = std::array<double, 9>;
constexpr Move kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr double kLineTol = 1e-6;

// Point records accept new positions from the model only while this is on.
void enableSetPoint(int on)
{
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc()))
        info->staticData().setBEnableSetPoint(on);
}

// The rigid move from one line to the other: a rotation about their
// intersection, or a shift across when they are parallel. False: no move.
bool lineMove(const TsGePoint3d& p0, const TsGeVector3d& d0, const TsGePoint3d& p1, const TsGeVector3d& d1, Move& m)
{
    const TsGeVector3d u = d0.normal(), v = d1.normal();
    const double cross = u.x * v.y - u.y * v.x, dot = u.x * v.x + u.y * v.y;
    m = kIdentity;
    if (std::fabs(cross) > kLineTol) {
        // p0 + s u = p1 + t v
        const double s = ((p1.x - p0.x) * v.y - (p1.y - p0.y) * v.x) / cross;
        const double px = p0.x + s * u.x, py = p0.y + s * u.y;
        const double a = std::atan2(cross, dot), c = std::cos(a), sn = std::sin(a);
        m = {c, -sn, px - (c * px - sn * py), sn, c, py - (sn * px + c * py), 0, 0, 1};
        return true;
    }
    TsGeVector3d n(-u.y, u.x, 0);
    double d = (p1.x - p0.x) * n.x + (p1.y - p0.y) * n.y;
    if (d < 0)
        n = -n, d = -d;
    m[2] = d * n.x;
    m[5] = d * n.y;
    return std::fabs(m[2]) > kLineTol || std::fabs(m[5]) > kLineTol;
}

// Geometry taken from the part's body through a dependency id.
bool isModelReference(const TsFwVirtualGeometry* record)
{
    return TsFwVirtualPointDepId::cast(record) != nullptr || TsFwVirtualLineDepId::cast(record) != nullptr ||
           TsFwVirtualCircleDepId::cast(record) != nullptr || TsFwVirtualEllipseDepId::cast(record) != nullptr ||
           TsFwVirtualSplineDepId::cast(record) != nullptr;
}

// A circle, arc or ellipse: the solver moves it by its centre.
TsFwVirtualCurve* roundCurve(TsFwVirtualGeometry* record)
{
    if (TsFwVirtualCircle::cast(record) == nullptr && TsFwVirtualEllipse::cast(record) == nullptr)
        return nullptr;
    return TsFwVirtualCurve::cast(record);
}
} // namespace

// Entry i is an implicit point that the solver moves with its curve: the
// centre of a listed curve, or an end of a segment on a work axis.
static bool followsItsCurve(int i, const TsFwConstrainedGeometryTsMeDbRefArray& nodes)
{
    TsDbObjectId curve;
    {
        DbRef<TsFwConstrainedGeometry> node(nodes[i].id(), TsDb::kForRead);
        DbRef<TsFwVirtualImplicitPoint> p(node.isOpen() ? node->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                          TsDb::kForRead);
        if (!p.isOpen())
            return false;
        curve = p->refTsFwVirtualCurve().id();
    }
    return isCentreOfListedCurve(i, nodes) != 0 ||
           TsFwVirtualBoundedLineDatumId::cast(tsmePeekObject(curve)) != nullptr;
}

int isCentreOfListedCurve(int index, const TsFwConstrainedGeometryTsMeDbRefArray& nodes)
{
    if (index < 0 || index >= nodes.length())
        return 0;
    TsDbObjectId curve;
    {
        DbRef<TsFwConstrainedGeometry> node(nodes[index].id(), TsDb::kForRead);
        if (!node.isOpen())
            return 0;
        DbRef<TsFwVirtualImplicitPoint> p(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        if (!p.isOpen() || p->type() != kCenterPoint)
            return 0;
        curve = p->refTsFwVirtualCurve().id();
    }
    if (curve.isNull())
        return 0;
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> other(nodes[i].id(), TsDb::kForRead);
        if (other.isOpen() && other->refTsFwVirtualGeometry().id() == curve)
            return 1;
    }
    return 0;
}

Fw::Status updateReadOnlyGeometries(const DbRef<TsFwConstraintGroup>& groupRef, std::vector<TsDbObjectId>* unresolved,
                                    bool* touched)
{
    if (touched != nullptr)
        *touched = false;
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return Fw::eOk;
    // Most sketches hold no model geometry: one walk finds what does, reading
    // the nodes in place; the list a point that follows its curve is looked
    // up in is made only then.
    std::vector<TsDbObjectId> ids;
    std::vector<int> readOnly;
    ids.reserve(static_cast<std::size_t>(group->getGraphNodes().length()));
    sketchGroup::forMembers<TsFwConstrainedGeometry>(group->getGraphNodes(),
                                                     [&](const TsDbObjectId& id, const TsFwConstrainedGeometry& g) {
                                                         if (g.isReadOnly())
                                                             readOnly.push_back(static_cast<int>(ids.size()));
                                                         ids.push_back(id);
                                                     });
    if (readOnly.empty())
        return Fw::eOk;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    geometry.reserve(static_cast<int>(ids.size()));
    for (const TsDbObjectId& id : ids)
        geometry.append(id);
    dimension_system* solver = group->getDimensionSystem();
    const TsGeMatrix3d sketchFromWorld = group->matLocalToWorldTrans().inverse();
    enableSetPoint(1);
    std::vector<g_node*> handles, freed;
    std::vector<double> moves;
    for (const int i : readOnly) {
        DbRef<TsFwConstrainedGeometry> node(geometry[i].id(), TsDb::kForRead);
        if (!node.isOpen() || !node->isReadOnly())
            continue;
        // A point that follows its curve (the centre of a listed curve, an end
        // of a line on a work axis) is let go while the curves move. Asked
        // before the record is opened for write: the question reads it.
        if (node->dcmHandle() != nullptr && followsItsCurve(i, geometry)) {
            if (solver != nullptr && solver->DCM_status_g(node->dcmHandle()) == G_FIXED &&
                solver->DCM_fix(node->dcmHandle()) == 0)
                freed.push_back(node->dcmHandle());
            continue;
        }
        DbRef<TsFwVirtualGeometry> record(node->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        if (!record.isOpen())
            continue;
        Move m = kIdentity;
        bool moved = false;
        bool found = true;
        if (auto* p = TsFwVirtualPoint::cast(record.get())) {
            const TsGePoint3d old = p->thePoint();
            found = p->initCache(sketchFromWorld, TsGeMatrix3d()) != 0;
            const TsGePoint3d now = p->thePoint();
            p->setPoint(old);
            m[2] = now.x - old.x;
            m[5] = now.y - old.y;
            moved = std::fabs(m[2]) > resabs || std::fabs(m[5]) > resabs;
        } else if (auto* l = TsFwVirtualLine::cast(record.get())) {
            const TsGeLine3d old = l->theLine();
            found = l->initCache(sketchFromWorld, TsGeMatrix3d()) != 0;
            const TsGeLine3d now = l->theLine();
            l->setLine(old);
            // A segment on a work axis keeps its ends on the old carrier.
            if (auto* axis = TsFwVirtualBoundedLineDatumId::cast(l)) {
                const TsGeVector3d shift = old.pointOnLine() - now.pointOnLine();
                axis->setStartPoint(axis->startPoint() + shift);
                axis->setEndPoint(axis->endPoint() + shift);
            }
            moved = lineMove(old.pointOnLine(), old.direction(), now.pointOnLine(), now.direction(), m);
        } else if (auto* c = roundCurve(record.get())) {
            const TsGePoint3d old = c->centerPoint();
            found = c->initCache(sketchFromWorld, TsGeMatrix3d()) != 0;
            const TsGePoint3d now = c->centerPoint();
            c->setCenterPoint(old);
            m[2] = now.x - old.x;
            m[5] = now.y - old.y;
            moved = std::fabs(m[2]) > resabs || std::fabs(m[5]) > resabs;
        } else {
            found = record->initCache(sketchFromWorld, TsGeMatrix3d()) != 0; // nothing the solver can move
        }
        const bool reference = isModelReference(record.get());
        record.release();
        if (!found && reference && unresolved != nullptr)
            unresolved->push_back(geometry[i].id());
        if (!moved || node->dcmHandle() == nullptr)
            continue;
        node->loadWorkingCopy(); // the solver starts from the old place
        handles.push_back(node->dcmHandle());
        moves.insert(moves.end(), m.begin(), m.end());
    }
    if (solver != nullptr && !handles.empty()) {
        const std::vector<double> dist(handles.size(), 0.0);
        solver->DCM_move_and_evaluate(static_cast<int>(handles.size()), handles.data(), moves.data(), dist.data(),
                                      nullptr, 0);
        group->commitUpdate();
    }
    enableSetPoint(0);
    for (g_node* h : freed)
        solver->DCM_fix(h);
    if (touched != nullptr)
        *touched = !freed.empty() || (solver != nullptr && !handles.empty());
    return Fw::eOk;
}
