/*
 * Ties a work point held as a point in a constraint group to the separate entity that draws it. No
 * position is stored here: getPoint finds the node in the group and carries its point into part
 * coordinates, and both drawDisplay and the pick hook read it that way. Showing, hiding and
 * highlighting act on the entity in mDisplay, which stays null until makeDisplay or a drawing read
 * fills it. The hooks for picking and for deleting features are registered during static
 * initialization.
 */
#include "sketch/TsFwWorkPointSketch.h"

#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualPointWorkPoint.h"

#include "app/FwDeleteFeature.h"
#include "depid/FwArrayInstance.h"
#include "feature/FwSketchItemPick.h"
#include "feature/work/TsFwWorkPointDisplay.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsdb/entities/TsGiWorldGeometry.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeWriteAccess.h>

FW_DEFINE_DATABASE(TsFwWorkPointSketch, TsFwConstrainedSketch, "FWWORKPOINTSKETCH");

namespace {
// Half the length of the arms of the cross the work point is drawn with.
constexpr double kCrossHalf = 0.5;

bool positionOf(const TsDbObjectId& feature, TsGePoint3d& out)
{
    DbRef<TsFwWorkPointSketch> w(feature, TsDb::kForRead);
    position p;
    if (!w.isOpen() || !w->getPoint(p))
        return false;
    out = TsGePoint3d(p.x(), p.y(), p.z());
    return true;
}

bool displayVisible(const TsFwWorkPointSketch& w)
{
    DbRef<TsFwFeatureDisplay> d(w.display().id(), TsDb::kForRead);
    return d.isOpen() && d->visibility() == TsDb::kVisible;
}

// The delete-feature command shows a hidden work point while it asks.
bool showForDelete(const DbRef<TsFwFeature>& feature, bool&)
{
    // Declared outside the inner block so that the work point, open for write there, is closed
    // again before the part's instances are drawn.
    DbRef<TsFwPart> part;
    {
        DbRef<TsFwWorkPointSketch> w(feature.id(), TsDb::kForWrite);
        if (!w.isOpen() || TsFwWorkPointSketch::cast(w.get()) == nullptr || w->display().isNull() ||
            displayVisible(*w.get()))
            return false;
        w->unblank();
        part = DbRef<TsFwPart>(w->partId());
    }
    TsFwPartInstance::drawAllInstances(part, 0);
    return true;
}

void hideAfterDelete(const DbRef<TsFwFeature>& feature)
{
    DbRef<TsFwWorkPointSketch> w(feature.id(), TsDb::kForWrite);
    if (w.isOpen() && TsFwWorkPointSketch::cast(w.get()) != nullptr)
        w->blank();
}

// The value itself is not used; the initializer runs for its side effect of registering the hooks.
const bool gInstalled = [] {
    FwSketchItemPick::installWorkPointPosition(&positionOf);
    FwDeleteFeature::Hooks h;
    h.show = &showForDelete;
    h.hide = &hideAfterDelete;
    FwDeleteFeature::addHooks(h);
    return true;
}();
} // namespace

Fw::Status TsFwWorkPointSketch::makeDisplay()
{
    if (!mDisplay.isNull())
        return Fw::eOk;
    // Only the block's id is carried out of the scope, so the part is closed before its block is
    // opened for write.
    TsDbObjectId block;
    {
        DbRef<TsFwPart> part(partId(), TsDb::kForRead);
        if (part.isOpen())
            block = part->ownerId();
    }
    if (block.isNull())
        block = DbUtil::getMSpace(database());
    TsDbBlockTableRecord* owner = nullptr;
    if (const Tsrn::ErrorStatus es = tsdbOpenObject(owner, block, TsDb::kForWrite); es != Tsrn::eOk)
        return static_cast<Fw::Status>(es);
    auto* display = new TsFwWorkPointDisplay(DbRef__TsFwFeature(objectId()), isConsumed() ? 0 : 1);
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = owner->appendTsDbEntity(id, display);
    // Closed before the status is tested, so that neither path leaves the block open.
    owner->close();
    if (es != Tsrn::eOk) {
        // A failed append leaves the entity outside the database and still owned here, so it is
        // deleted; once appended it belongs to the database and may only be closed.
        delete display;
        return static_cast<Fw::Status>(es);
    }
    display->close();
    assertWriteEnabled();
    mDisplay = DbRef<TsFwFeatureDisplay>(id);
    return Fw::eOk;
}

// Walks the group's nodes and returns the first whose free work-point record names this very
// object. Nodes with other geometry fall out through the null casts.
DbRef<TsFwConstrainedGeometry> TsFwWorkPointSketch::workPointNode() const
{
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return DbRef<TsFwConstrainedGeometry>();
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group->getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        const auto* node = TsFwConstrainedGeometry::cast(tsmePeekObject(nodes[i].id()));
        const auto* record = node != nullptr ? TsFwVirtualPointWorkPointFree::cast(
                                                   tsmePeekObject(node->refTsFwVirtualGeometry().id()))
                                             : nullptr;
        if (record != nullptr && record->workPointId().ref().id() == objectId())
            return DbRef<TsFwConstrainedGeometry>(nodes[i].id());
    }
    return DbRef<TsFwConstrainedGeometry>();
}

// A missing node passes through the casts as null and ends in false, with out left untouched.
bool TsFwWorkPointSketch::getPoint(position& out) const
{
    const DbRef<TsFwConstrainedGeometry> node = workPointNode();
    const auto* n = TsFwConstrainedGeometry::cast(tsmePeekObject(node.id()));
    const auto* record =
        n != nullptr ? TsFwVirtualPointWorkPoint::cast(tsmePeekObject(n->refTsFwVirtualGeometry().id())) : nullptr;
    TsGeMatrix3d toPart;
    if (record == nullptr || matSketchToPart(DbRef<TsFwConstrainedSketch>(objectId()), toPart) != Fw::eOk)
        return false;
    TsGePoint3d p = record->thePoint();
    // The order matters, because the pattern transform applies in part coordinates. With a
    // placement that turns 90 degrees about z and a pattern step of 10 along x, sketch point
    // (1,0,0) becomes (0,1,0) and then (10,1,0); the other way round it would end at (0,11,0).
    p.transformBy(toPart);
    p.transformBy(matPatternTransform());
    out = position(p.x, p.y, p.z);
    return true;
}

void TsFwWorkPointSketch::setPatternTransform(const TsGeMatrix3d& xform)
{
    mPatternTransform = FwDepId::keptPatternTransform(xform);
}

TsGeMatrix3d TsFwWorkPointSketch::matPatternTransform() const
{
    return FwDepId::nodeInstanceTransform(hasPatternTransform(), mPatternTransform);
}

void TsFwWorkPointSketch::refreshDisplay()
{
    DbRef<TsFwFeatureDisplay> display(mDisplay.id(), TsDb::kForWrite);
    if (display.isOpen())
        display->refresh();
}

void TsFwWorkPointSketch::setDisplayVisible(bool visible)
{
    // The display is set directly: its own show and hide come here, with the
    // display already open for write.
    if (mDisplay.isNull())
        return;
    TsMeWriteAccess access(mDisplay.id());
    if (auto* display = TsFwFeatureDisplay::cast(access.object()))
        display->setVisibility(visible ? TsDb::kVisible : TsDb::kInvisible);
}

void TsFwWorkPointSketch::highlight(TsFwPartInstance&)
{
    DbRef<TsDbEntity> d(mDisplay.id(), TsDb::kForRead);
    if (d.isOpen())
        d->highlight();
}

void TsFwWorkPointSketch::unhighlight(TsFwPartInstance&)
{
    DbRef<TsDbEntity> d(mDisplay.id(), TsDb::kForRead);
    if (d.isOpen())
        d->unhighlight();
}

void TsFwWorkPointSketch::blank() { setDisplayVisible(false); }

void TsFwWorkPointSketch::unblank()
{
    // An excluded work point stays hidden whoever asks, since unconsume and the delete hook also
    // come through here.
    if (!isFlagBitOn(kExcluded))
        setDisplayVisible(true);
}

void TsFwWorkPointSketch::consume()
{
    TsFwConstrainedSketch::consume();
    // Tested after the base call rather than assumed, so the display is hidden only if the sketch
    // really ended up consumed.
    if (isConsumed())
        blank();
}

void TsFwWorkPointSketch::unconsume()
{
    backup();
    setFlagBitOff(kConsumed);
    unblank();
}

void TsFwWorkPointSketch::collectDisplayEntities(DbRefTsMeValSet<TsDbEntity>& out)
{
    if (!mDisplay.isNull())
        out.add(mDisplay.id());
}

Tsrn::ErrorStatus TsFwWorkPointSketch::scaleSketch(double factor) { return scaleGeometry(factor); }

void TsFwWorkPointSketch::drawDisplay(TsGiWorldDraw* wd) const
{
    position p;
    if (!getPoint(p))
        return;
    const TsGePoint3d at(p.x(), p.y(), p.z());
    // The arms follow the x and y axes of part coordinates, not those of the sketch. A point at
    // (2,3,0) gives lines from (1.5,3,0) to (2.5,3,0) and from (2,2.5,0) to (2,3.5,0).
    for (const TsGeVector3d arm : {TsGeVector3d(kCrossHalf, 0, 0), TsGeVector3d(0, kCrossHalf, 0)}) {
        const TsGePoint3d line[2] = {at - arm, at + arm};
        wd->geometry().polyline(2, line);
    }
}

Tsrn::ErrorStatus TsFwWorkPointSketch::subErase(bool erasing)
{
    const Tsrn::ErrorStatus es = TsFwConstrainedSketch::subErase(erasing);
    // The display is left alone when the base class refuses, when the work point is being
    // unerased, during undo, and when the display is null or already erased.
    if (es != Tsrn::eOk || !erasing || isUndoing() || mDisplay.isNull() || mDisplay.id().isErased())
        return es;
    DbRef<TsFwFeatureDisplay> display(mDisplay.id(), TsDb::kForWrite);
    if (!display.isOpen())
        return es;
    // Set before erase() so that the mark is in place when the display's own erase runs.
    display->setEraseProgrammatically(1);
    return display->erase();
}

Tsrn::ErrorStatus TsFwWorkPointSketch::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwConstrainedSketch::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mDisplay.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwWorkPointSketch::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwConstrainedSketch::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Must be read at the same place dwgOutFields writes it, straight after the base class's
    // fields, because the filer is sequential.
    mDisplay.dwgInFields(filer);
    return filer->filerStatus();
}
