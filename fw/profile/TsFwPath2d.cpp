/*
 * Keeps a sweep path's start point in step with its chain of sketch geometry, and passes the
 * path's show and hide calls on to a dependent work point. The base profile builds wires, files
 * fields and changes state; the overrides add the start point before or after that call. Wire and
 * start queries first reorder the first descriptor's geometry from mStartPoint, so that reference
 * decides which end a sweep begins at. The work point is not stored: it is looked up among the
 * graph successors on each call.
 */
#include "profile/TsFwPath2d.h"

#include "profile/FwProfileKernel.h"
#include "profile/TsFwDatumPointPathStart.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/TrxApi.h"
#include "app/msgfile/MessageFile.h"
#include "feature/TsFwVolumeFeat.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwConstrainedPoint.h"

#include <tsge/TsGeContext.h>
#include <tsrn/TsUtil.h>

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwPath2d, TsFwProfile2d, "FWPATH2D")

TsFwPath2d::TsFwPath2d(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                       const DbRef<TsFwConstraintGroup>& group, const TsFwProfileDescriptorTsMePtrList& descriptors)
    : TsFwProfile2d(part, plane, group, descriptors)
{}

void TsFwPath2d::setStartPoint(const DbRef<TsFwConstrainedPoint>& point)
{
    assertWriteEnabled();
    mStartPoint = point;
}

// Closure is read from the node order, not from coordinates: an open chain has a point node at
// both ends. Point, line, arc, point gives 0; line, arc, line gives 1 at the first test. With no
// descriptor or no geometry the answer is 0.
int TsFwPath2d::closed() const
{
    if (ptrlstProfiles().empty() || ptrlstProfiles()[0] == nullptr)
        return 0;
    const TsFwConstrainedGeometryTsMeDbRefArray& g = ptrlstProfiles()[0]->geometry();
    if (g.length() == 0)
        return 0;
    auto isPoint = [](const TsDbObjectId& id) {
        DbRef<TsFwConstrainedGeometry> n(id, TsDb::kForRead);
        return n.isOpen() && TsFwConstrainedPoint::cast(n.get()) != nullptr;
    };
    if (!isPoint(g[0].id()))
        return 1;
    return isPoint(g[g.length() - 1].id()) ? 0 : 1;
}

Fw::Status TsFwPath2d::getWire(BODY*& out, int checkSelfIntersection, SketchVisitor*, int)
{
    out = nullptr;
    if (ptrlstProfiles().empty() || ptrlstProfiles()[0] == nullptr)
        return Fw::eGenericError;
    // Must come before the base call, which builds the wire from the order the geometry has by
    // then.
    ptrlstProfiles()[0]->reorderToMatchStartPoint(mStartPoint.id());
    return TsFwProfile2d::getWire(out, checkSelfIntersection, nullptr, -1);
}

Fw::Status TsFwPath2d::getPathStart(position& out, unit_vector* tangent)
{
    outcome r;
    FwAcisUtil::FwKernelBulletin board(r);
    BODY* body = nullptr;
    const Fw::Status st = getWire(body, 1, nullptr, -1);
    if (st != Fw::eOk) {
        // A failed build may still have handed back a body, and it is this method's to delete.
        if (body != nullptr)
            api_del_entity(body);
        // getWire reports through its status and never touches r, so the failure is put there by
        // hand.
        r = outcome(GKR_GEOMETRY_FAILED);
        return st;
    }
    WIRE* w = FwProfile::firstWire(body);
    COEDGE* c = w != nullptr ? w->coedge() : nullptr;
    if (c != nullptr) {
        out = coedge_start_pos(c);
        if (tangent != nullptr)
            *tangent = coedge_start_dir(c);
    }
    // The coedge belongs to this body, so position and tangent are copied out first; afterwards c
    // is only compared with null.
    api_del_entity(body);
    return c != nullptr ? Fw::eOk : Fw::eGenericError;
}

int TsFwPath2d::selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    ::plane kernelPlane;
    if (api == nullptr || !getPlane(kernelPlane))
        return 0;
    return api->selectPath(group, kernelPlane, out, this, mPickedStartPoint);
}

TsMeDBString TsFwPath2d::userName() const { return messageOrDefault("Sweep path", 11, 4); }

const char* TsFwPath2d::uiName() const { return messageOrDefault("2DPath", 11, 11); }

void TsFwPath2d::scanRefs(std::vector<TsDbObjectId>& refs) const
{
    TsFwProfile2d::scanRefs(refs);
    // The reference is null before a start point is set and again after subErase, so it is skipped
    // then.
    if (!mStartPoint.isNull())
        refs.push_back(mStartPoint.id());
}

Tsrn::ErrorStatus TsFwPath2d::subErase(bool erasing)
{
    // During undo or a transaction abort the point and the reference are left alone; only a direct
    // erase cascades.
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        backup();
        if (!mStartPoint.id().isNull()) {
            DbRef<TsFwConstrainedPoint> point(mStartPoint.id(), TsDb::kForWrite);
            if (point.isOpen() && !point->isErased())
                point->erase();
        }
        mStartPoint = DbRef<TsFwConstrainedPoint>();
    }
    return TsFwProfile2d::subErase(erasing);
}

Tsrn::ErrorStatus TsFwPath2d::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwProfile2d::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Written after the base fields; dwgInFields must read in the same order. A soft pointer
    // records the reference without owning the point.
    filer->writeSoftPointerId(mStartPoint.id());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPath2d::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwProfile2d::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId point;
    if (filer->readSoftPointerId(&point) != Tsrn::eOk)
        return filer->filerStatus();
    mStartPoint = DbRef<TsFwConstrainedPoint>(TsDbObjectId(point));
    return filer->filerStatus();
}

bool TsFwPath2d::bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray& ids) const
{
    return TsFwProfile2d::bHasModelEdge(ids) || (!mStartPoint.id().isNull() && isBoundToAny(mStartPoint.id(), ids));
}

int TsFwPath2d::datumPointPathStart(DbRef<TsFwDatumPointPathStart>& out) const
{
    out = DbRef<TsFwDatumPointPathStart>();
    TsMeDGrNodeTsMeDbRefArray succs;
    getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, succs);
    for (int i = 0; i < succs.length(); ++i) {
        if (TsFwDatumPointPathStart::cast(tsmePeekObject(succs[i].id())) != nullptr) {
            out = DbRef<TsFwDatumPointPathStart>(succs[i].id());
            return 1;
        }
    }
    return 0;
}

// Returns whether a work point was found, even if it could not be opened for write and f was not
// run. The suppress and restore methods rely on that result.
template <class F>
bool TsFwPath2d::withPathStart(F f) const
{
    DbRef<TsFwDatumPointPathStart> found;
    if (datumPointPathStart(found) == 0)
        return false;
    DbRef<TsFwDatumPointPathStart> point(found.id(), TsDb::kForWrite);
    if (point.isOpen())
        f(*point.get());
    return true;
}

void TsFwPath2d::consume()
{
    withPathStart([](TsFwDatumPointPathStart& p) { p.makeInvisible(); });
    TsFwProfile2d::consume();
}

void TsFwPath2d::blank()
{
    withPathStart([](TsFwDatumPointPathStart& p) { p.makeInvisible(); });
    TsFwProfile2d::blank();
}

void TsFwPath2d::unconsume()
{
    withPathStart([](TsFwDatumPointPathStart& p) { p.makeVisible(); });
    TsFwProfile2d::unconsume();
}

void TsFwPath2d::unblank()
{
    // A suppressed or versioned path keeps its work point hidden, while the base unblank still
    // runs.
    if (!isFlagBitOn(kSuppressed) && !isFlagBitOn(kVersioned))
        withPathStart([](TsFwDatumPointPathStart& p) { p.makeVisible(); });
    TsFwProfile2d::unblank();
}

void TsFwPath2d::suppressVisibility()
{
    // The flag makes a repeated call do nothing, so the work point is suppressed once per restore.
    if (isFlagBitOn(kVisibilitySuppressed))
        return;
    backup();
    setFlagBitOn(kVisibilitySuppressed);
    // The base blank is called directly, because this class's own blank would also make the work
    // point invisible. Without a work point, or when consumed, only the flag changes.
    if (withPathStart([](TsFwDatumPointPathStart& p) { p.suppressVisibility(); }) && !isConsumed())
        TsFwProfile2d::blank();
}

void TsFwPath2d::restoreSuppressedVisibility()
{
    if (!isFlagBitOn(kVisibilitySuppressed))
        return;
    backup();
    setFlagBitOff(kVisibilitySuppressed);
    if (withPathStart([](TsFwDatumPointPathStart& p) { p.restoreSuppressedVisibility(); }) && !isConsumed())
        TsFwProfile2d::unblank();
}

int TsFwPath2d::wasConsumed() const
{
    // The answer comes from the present graph successors, not from a stored flag.
    TsMeDGrNodeTsMeDbRefArray succs;
    getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, succs);
    for (int i = 0; i < succs.length(); ++i)
        if (TsFwVolumeFeat::cast(tsmePeekObject(succs[i].id())) != nullptr)
            return 1;
    return 0;
}

int TsFwPath2d::migrate(const DbRef<TsFwConstraintGroup>& newGroup, FwSketchLoopList& newLoops)
{
    // The picked point goes with the old group: its position is read first.
    // A reopened drawing has none, so the filed start point stands in.
    const TsDbObjectId from = !mPickedStartPoint.id().isNull() ? mPickedStartPoint.id() : mStartPoint.id();
    bool known = false;
    TsGePoint3d where;
    {
        DbRef<TsFwConstrainedPoint> p(from, TsDb::kForRead);
        if (p.isOpen()) {
            where = p->thePoint();
            known = true;
        }
    }
    if (TsFwProfile2d::migrate(newGroup, newLoops) == 0)
        return 0;
    if (!known)
        return 1;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        // The inner block closes the group before its nodes are opened one by one.
        DbRef<TsFwConstraintGroup> g(newGroup.id(), TsDb::kForRead);
        if (g.isOpen())
            g->getGeometryNodes(nodes);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedPoint> p(nodes[i].id(), TsDb::kForRead);
        // The group holds curves as well as points, so the cast is tested before thePoint is
        // called. If the old point was at (10,0) and the nodes are a line, a point at (0,0) and a
        // point at (10,0), the third is taken.
        if (!p.isOpen() || TsFwConstrainedPoint::cast(p.get()) == nullptr ||
            !p->thePoint().isEqualTo(where, TsGeContext::gTol))
            continue;
        // The read-open is ended before the same node is handed on as the start point.
        p.release();
        setStartPoint(DbRef<TsFwConstrainedPoint>(nodes[i].id()));
        break;
    }
    return 1;
}
