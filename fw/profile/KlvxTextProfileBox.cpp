// The text box sketch of a text profile, as the profile keeps it: the aspect of the
// box, the display entity and its drawing, the protected items of the sketch.
#include "profile/KlvxTextProfile.h"

#include "depid/TsFwTdsID.h"
#include "feature/KlvxTextDisplay.h"
#include "params/TsFwParam.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwHostBound.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <gkr/api.h>
#include <gkr/volume_ops.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsme/DbUtil.h>

#include <cmath>
#include <cstdio>

namespace {
constexpr double kFacetTolerance = 0.0009936530366539955;
// A count equal to this is taken as a full buffer, so drawEdge goes on with another pass from the
// last point.
constexpr int kFacetBuffer = 20;

// The host entity of a geometry node; null for nodes without one (datums, points).
TsDbObjectId hostEntityOf(const TsDbObjectId& node)
{
    // A node that cannot be opened gives a null geometry id, so the next open fails too and the
    // result is a null id.
    DbRef<TsFwConstrainedGeometry> n(node, TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> vg(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    if (!vg.isOpen())
        return TsDbObjectId();
    const auto* tds = dynamic_cast<const TsFwTdsID*>(&vg->getGeometryID());
    return tds != nullptr ? FwHostBinding::entityId(*tds) : TsDbObjectId();
}

// An id that is null or cannot be opened is skipped, so hostEntityOf's result can be passed in
// unchecked.
void setVisible(const TsDbObjectId& id, bool visible)
{
    DbRef<TsDbEntity> e(id, TsDb::kForWrite);
    if (e.isOpen())
        e->setVisibility(visible ? TsDb::kVisible : TsDb::kInvisible);
}
} // namespace

// The profile owns the cached sheets, and one destroyed during a drag may still hold them.
KlvxTextProfile::~KlvxTextProfile() { clearCache(); }

// Appends the ids of the geometry nodes in the group's order, which hideSupportNodes relies on for
// its indices. These are node ids; hostEntityOf leads from one to its drawing entity. When the
// group cannot be opened both lists stay as they were.
void KlvxTextProfile::getGroupItems(std::vector<TsDbObjectId>& geometry,
                                    TsFwGeomConstraintTsMeDbRefArray& constraints) const
{
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group->getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i)
        geometry.push_back(nodes[i].id());
    group->getConstraintNodes(constraints);
}

// The handle returned is made from the id alone, so callers open it again in the mode they need.
// Without an angle constraint its id is null.
DbRef<TsFwGeomConstraint> KlvxTextProfile::angleConstraint() const
{
    std::vector<TsDbObjectId> geometry;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getGroupItems(geometry, constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (c.isOpen() && TsFwTsrnAngleConstr::cast(c.get()) != nullptr)
            return DbRef<TsFwGeomConstraint>(constraints[i].id());
    }
    return DbRef<TsFwGeomConstraint>();
}

Fw::Status KlvxTextProfile::adjustBoundingRectangle()
{
    char text[64];
    // The diagonals of a box of height h and length l cross at 2 atan(h / l), here turned into
    // degrees. A ratio of 0.5 gives 53.130102354, and the ratio 1 used for a text without outline
    // gives 90.
    std::snprintf(text, sizeof text, "%.9f", 2 * std::atan(getTextHToLRatio()) * 57.29577951308232);
    const DbRef<TsFwGeomConstraint> angle = angleConstraint();
    TsDbObjectId param;
    {
        // The way leads from the constraint to its dimension and from there to the parameter. The
        // block closes both before the parameter is opened for write.
        DbRef<TsFwGeomConstraint> c(angle.id(), TsDb::kForRead);
        TdsName name = {0, 0};
        TsDbObjectId dim, part;
        if (!c.isOpen() || c->getTdsName(name) == 0 || tsdbGetObjectId(dim, name) != Tsrn::eOk)
            return Fw::eGenericError;
        DbRef<TsDbObject> d(dim, TsDb::kForRead);
        if (!d.isOpen() || getParameterFromDimension(d.get(), part, param) != Fw::eOk)
            return Fw::eGenericError;
    }
    {
        DbRef<TsFwParam> p(param, TsDb::kForWrite);
        if (!p.isOpen())
            return Fw::eGenericError;
        const Fw::Status st = p->setNewValue(text, 1);
        if (st != Fw::eOk)
            return st;
    }
    // The parameter is already set, so a missing display is no failure. A display that names
    // another feature is left alone.
    DbRef<KlvxTextDisplay> display(mDisplay, TsDb::kForWrite);
    if (display.isOpen() && display->feature().id() == objectId())
        display->refresh();
    return Fw::eOk;
}

// An earlier display is not looked for: mDisplay is simply overwritten. A caller that has one
// erases it first, as makeActive does.
Fw::Status KlvxTextProfile::createTextDisplay(const TsDbObjectId& space)
{
    assertWriteEnabled();
    TsDbBlockTableRecord* block = nullptr;
    if (tsdbOpenObject(block, space, TsDb::kForWrite) != Tsrn::eOk)
        return Fw::eGenericError;
    auto* display = new KlvxTextDisplay(DbRef__TsFwFeature(objectId()));
    TsDbObjectId id;
    const bool added = block->appendTsDbEntity(id, display) == Tsrn::eOk;
    block->close();
    // Until the block has taken the display it belongs to this function and is deleted here; after
    // that it is closed, not deleted.
    if (!added) {
        delete display;
        return Fw::eGenericError;
    }
    display->close();
    backup();
    // Must come before the reactor is attached, because attachReactorToDisplay reads mDisplay.
    mDisplay = id;
    // The sketch's reactor refuses the display's erasure on its own.
    attachReactorToDisplay();
    // Shown, not marked: the profile refers to it, so it is saved with the drawing.
    DbUtil::showEntTempGraphic(id);
    return Fw::eOk;
}

// The space counts just for a new display. An existing one stays in the space it was made in,
// which is why makeActive clears mDisplay before it calls this.
Fw::Status KlvxTextProfile::showTextDisplay(const TsDbObjectId& space)
{
    if (mDisplay.isNull())
        return createTextDisplay(space);
    DbRef<KlvxTextDisplay> display(mDisplay, TsDb::kForWrite);
    if (display.isOpen())
        display->makeVisible();
    return Fw::eOk;
}

// mDisplay keeps its id, so showTextDisplay can bring the same entity back when the profile is
// released from its feature.
void KlvxTextProfile::eraseTextDisplay()
{
    DbRef<KlvxTextDisplay> display(mDisplay, TsDb::kForWrite);
    if (display.isOpen() && !display->isErased())
        display->makeInvisible();
}

void KlvxTextProfile::hideSupportNodes()
{
    std::vector<TsDbObjectId> geometry;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getGroupItems(geometry, constraints);
    // Nodes 2 to 5 are the box lines, so 6 and 7 are the diagonals. The size check covers a group
    // with fewer nodes.
    for (std::size_t i = 6; i < 8 && i < geometry.size(); ++i)
        setVisible(hostEntityOf(geometry[i]), false);
    DbRef<TsFwGeomConstraint> angle(angleConstraint().id(), TsDb::kForRead);
    DbRef<TsDbEntity> dim;
    if (angle.isOpen() && angle->getContainedTsDbEntity(dim) && !dim.isNull()) {
        // The id is taken first so that the constraint can be released before its dimension is
        // opened for write.
        const TsDbObjectId id = dim.id();
        angle.release();
        setVisible(id, false);
    }
}

// A node that cannot be opened counts as one that may not be deleted.
bool KlvxTextProfile::canDelete(const DbRef<TsFwGeomConstraint>& node) const
{
    DbRef<TsFwGeomConstraint> c(node.id(), TsDb::kForRead);
    return c.isOpen() && !c->isProtected();
}

Fw::Status KlvxTextProfile::getDrawableConstraints(TsFwGeomConstraintTsMeDbRefArray& out) const
{
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return Fw::eGenericError;
    TsFwGeomConstraintTsMeDbRefArray all;
    group->getConstraintNodes(all);
    // The group is let go here because angleConstraint opens it again by itself.
    group.release();
    // Without an angle constraint this id is null, and the loop then leaves out no valid node.
    const TsDbObjectId angle = angleConstraint().id();
    for (int i = 0; i < all.length(); ++i)
        if (all[i].id() != angle)
            out.append(all[i]);
    return Fw::eOk;
}

bool KlvxTextProfile::isProtected(const TsDbObject* entity) const
{
    if (entity == nullptr)
        return false;
    // A line is protected by its type alone, with no test that it belongs to this box. The caller
    // has to settle that first, as objectErased does with isInConstGroup.
    if (TsDbLine::cast(entity) != nullptr)
        return true;
    std::vector<TsDbObjectId> geometry;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getGroupItems(geometry, constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        DbRef<TsDbEntity> host;
        // The first constraint that holds the entity decides; an entity held by none is not
        // protected.
        if (c.isOpen() && c->getContainedTsDbEntity(host) && host.id() == entity->objectId())
            return c->isProtected();
    }
    return false;
}

bool KlvxTextProfile::isErasingSketch(const std::vector<TsDbObjectId>& ids) const
{
    if (isConsumed())
        return true;
    if (wasConsumed() != 0)
        return false;
    int lines = 0;
    for (const TsDbObjectId& id : ids) {
        const TsDbObject* o = tsmePeekObject(id);
        // An id whose object cannot be reached counts as a line, while a dimension adds nothing.
        // Four box lines erased together with the height dimension therefore still give 4.
        lines += o == nullptr || TsDbLine::cast(o) != nullptr ? 1 : 0;
    }
    return lines == 4;
}

// --- drawing ------------------------------------------------------------------------

void KlvxTextProfile::drawDisplay(TsGiWorldDraw* wd) const
{
    // Outside a drag the sheets are made afresh for each draw, so a changed text or box shows at
    // once. The first draw of a drag fills the cache and later ones reuse it.
    if (!wd->isDragging())
        clearCache();
    else if (!hasCache())
        cacheTextOutline();
    drawTextOutline(wd);
}

void KlvxTextProfile::drawEdge(EDGE* edge, TsGiWorldDraw* wd)
{
    if (edge == nullptr || edge->geometry() == nullptr)
        return;
    const curve& c = edge->geometry()->equation();
    double t = edge->start_param();
    const double end = edge->end_param();
    // A full buffer goes on from its last point; the points before it are drawn.
    for (int pass = 0; pass < 10000; ++pass) {
        position pts[kFacetBuffer];
        double params[kFacetBuffer];
        int count = 0;
        if (!api_facet_curve(c, t, end, kFacetTolerance, kFacetBuffer, count, pts, params).ok() || count < 2)
            return;
        // With 20 points the loop adds 19 and the last is appended after it, so the polyline has
        // all 20. With 7 points the loop adds all 7.
        const int drawn = count == kFacetBuffer ? count - 1 : count;
        std::vector<TsGePoint3d> line;
        for (int i = 0; i < drawn; ++i)
            line.emplace_back(pts[i].x(), pts[i].y(), pts[i].z());
        if (count == kFacetBuffer)
            line.emplace_back(pts[count - 1].x(), pts[count - 1].y(), pts[count - 1].z());
        wd->geometry().polyline(static_cast<std::uint32_t>(line.size()), line.data());
        // A buffer that is not full means the end was reached. The parameter must also have
        // advanced, or the next pass would draw the same stretch again.
        if (count < kFacetBuffer || !(params[count - 1] > t))
            return;
        t = params[count - 1];
    }
}

void KlvxTextProfile::drawTextOutline(TsGiWorldDraw* wd) const
{
    if (hasCache()) {
        drawCache(wd);
        return;
    }
    ENTITY_LIST bodies;
    if (const_cast<KlvxTextProfile*>(this)->getLaminarBodies(bodies, false, nullptr) != Fw::eOk)
        return;
    for (int i = 0; i < bodies.count(); ++i)
        if (auto* b = static_cast<BODY*>(bodies[i])) {
            for (ENTITY* e : b->entities(GK_EDGE))
                drawEdge(static_cast<EDGE*>(e), wd);
            // Sheets made for this draw are deleted once their edges are drawn; cached ones stay
            // until clearCache.
            api_del_entity(b);
        }
}

// Adds to the cache without emptying it, so the caller checks hasCache first. The bodies then
// belong to the cache. If there is no outline it stays empty, and the next draw of the drag tries
// again.
void KlvxTextProfile::cacheTextOutline() const
{
    ENTITY_LIST bodies;
    if (const_cast<KlvxTextProfile*>(this)->getLaminarBodies(bodies, false, nullptr) == Fw::eOk)
        for (int i = 0; i < bodies.count(); ++i)
            if (bodies[i] != nullptr)
                mOutlineCache.push_back(bodies[i]);
}

// Deletes the bodies before dropping the pointers. It is const, with a mutable cache, because the
// const drawDisplay calls it.
void KlvxTextProfile::clearCache() const
{
    for (ENTITY* b : mOutlineCache)
        api_del_entity(b);
    mOutlineCache.clear();
}

void KlvxTextProfile::drawCache(TsGiWorldDraw* wd) const
{
    // The cached sheets are already placed in model space.
    for (ENTITY* b : mOutlineCache)
        for (ENTITY* e : static_cast<BODY*>(b)->entities(GK_EDGE))
            drawEdge(static_cast<EDGE*>(e), wd);
}
