/*
 * Defines five curve entities that behave as the host's curves until a grip of one is stretched in
 * a constrained sketch. moveGripPointsAt then passes the move to the entity's DragConnector. On
 * the first move the connector finds the constraint group, starts watching for ESC and starts the
 * group's drag; on this and later moves it hands the group the offset. While connected, the entity
 * leaves its drawing to the group. The connection lasts until disconnect, which also ends the ESC
 * watch.
 */
#include "sketch/TsFwSketchEntities.h"

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeClassInitializer.h>
#include <tsrn/TsRnCommandRunner.h>

#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualSpline.h"

#include <tsrn/TsEdMisc.h>
#include <win/WinUser.h>

#include <string>

// Sketch entities register like every database class of the module, but the
// line, arc and circle answer isA themselves.
#define FW_SKETCH_ENTITY_DEFINE_(CLASS, PARENT, DXFNAME)                                   \
    TsRxClass* CLASS::gpDesc = nullptr;                                                    \
    TsRxClass* CLASS::desc() { return FwRx::lookup(gpDesc, #CLASS); }                      \
    FW_RX_PSEUDO_CONSTRUCTOR_(CLASS)                                                       \
    void CLASS::rxInit(TsRxAppNameChangeFunc appNameChange)                                \
    {                                                                                      \
        if (FwRx::alreadyRegistered(gpDesc, #CLASS))                                       \
            return;                                                                        \
        gpDesc = newTsRxClass(#CLASS, #PARENT, 25, 0, 0, &CLASS##_pseudoConstructor, DXFNAME, \
                              FW_APP_NAME, appNameChange);                                 \
    }                                                                                      \
    void CLASS::rxInit() { CLASS::rxInit(static_cast<TsRxAppNameChangeFunc>(nullptr)); }   \
    Tsrn::ErrorStatus CLASS::moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset) \
    {                                                                                      \
        if (mDragConnector.gripMove(this, indices, offset))                                \
            return Tsrn::eOk;                                                              \
        return PARENT::moveGripPointsAt(indices, offset);                                  \
    }                                                                                      \
    TsDbEntity* CLASS::cloneMeForDragging()                                                \
    {                                                                                      \
        return mDragConnector.isSketchGripStretch(this) ? nullptr : PARENT::cloneMeForDragging(); \
    }                                                                                      \
    bool CLASS::worldDraw(TsGiWorldDraw* wd) const                                         \
    {                                                                                      \
        return mDragConnector.draw(wd) || PARENT::worldDraw(wd);                           \
    }                                                                                      \
    std::uint32_t CLASS::setAttributes(TsGiDrawableTraits* traits) const                   \
    {                                                                                      \
        return PARENT::setAttributes(traits) | 0x40;                                       \
    }                                                                                      \
    FW_RX_INITIALIZER_(CLASS, PARENT)

// Each expansion asks the drag connector first and falls back to the parent class: a grip move the
// connector takes returns eOk, a sketch grip stretch gets no drag clone, and a connected entity
// skips the parent's worldDraw. isA is not part of the expansion, so a class added here needs its
// own definition below.
FW_SKETCH_ENTITY_DEFINE_(TsFwLine, TsDbLine, "TSRN_LINE")
FW_SKETCH_ENTITY_DEFINE_(TsFwArc, TsDbArc, "TSRN_ARC")
FW_SKETCH_ENTITY_DEFINE_(TsFwCircle, TsDbCircle, "TSRN_CIRCLE")
FW_SKETCH_ENTITY_DEFINE_(TsFwEllipse, TsDbEllipse, "TSRN_ELLIPSE")
FW_SKETCH_ENTITY_DEFINE_(TsFwSpline, TsDbSpline, "TSRN_SPLINE")

TsRxClass* sketchEntityClass(const TsDbEntity* entity, TsRxClass* own, TsRxClass* host,
                             std::initializer_list<const char*> commands)
{
    std::string command = TsRnCommandRunner::current();
    if (command.empty())
        command = " ";
    // The host class is reported only while the entity is not open for write and a listed command
    // runs. An arc open for read during FILLET answers TsDbArc; the same arc during EXTEND, which
    // its list lacks, or open for write answers TsFwArc.
    if (!entity->isWriteEnabled())
        for (const char* c : commands)
            if (command == c)
                return host;
    // Falls back to the host class when there is no descriptor of its own.
    return own != nullptr ? own : host;
}

TsRxClass* TsFwLine::isA() const
{
    return sketchEntityClass(this, TsFwLine::desc(), TsDbLine::desc(), {"EXTEND", "FILLET", "STRETCH"});
}

TsRxClass* TsFwArc::isA() const
{
    return sketchEntityClass(this, TsFwArc::desc(), TsDbArc::desc(), {"FILLET", "STRETCH"});
}

TsRxClass* TsFwCircle::isA() const { return sketchEntityClass(this, TsFwCircle::desc(), TsDbCircle::desc(), {"STRETCH"}); }
// Ellipse and spline report their own class whatever command runs.
TsRxClass* TsFwEllipse::isA() const { return TsFwEllipse::desc(); }
TsRxClass* TsFwSpline::isA() const { return TsFwSpline::desc(); }

namespace {
// The one drag a host runs at a time listens for ESC through this hook.
bool gEscPressed = false;
// Sets the flag and nothing more; the drag learns of it when isCancelled is asked. The code 27 is
// ESC both as a character and as a virtual key, so one test serves both messages.
void watchForEscape(const MSG* msg)
{
    if (msg != nullptr && (msg->message == WM_CHAR || msg->message == WM_KEYDOWN) && msg->wParam == 27)
        gEscPressed = true;
}
} // namespace

// An entity destroyed while connected would otherwise leave the message watch registered.
DragConnector::~DragConnector()
{
    if (isConnected())
        disconnect();
}

// Tries the five sketch classes in turn. Any other entity gives null, so the result must be
// tested.
DragConnector* DragConnector::of(TsDbEntity* entity)
{
    if (auto* e = TsFwLine::cast(entity))
        return &e->dragConnector();
    if (auto* e = TsFwArc::cast(entity))
        return &e->dragConnector();
    if (auto* e = TsFwCircle::cast(entity))
        return &e->dragConnector();
    if (auto* e = TsFwEllipse::cast(entity))
        return &e->dragConnector();
    if (auto* e = TsFwSpline::cast(entity))
        return &e->dragConnector();
    return nullptr;
}

// The command is tested first, so even a connected entity moves as a plain host curve outside
// GRIP_STRETCH. Before the first move there is no connection yet, and the group class is asked
// whether one could be made.
bool DragConnector::isSketchGripStretch(const TsDbEntity* entity) const
{
    if (TsRnCommandRunner::current() != "GRIP_STRETCH")
        return false;
    return isConnected() || TsFwConstraintGroup::canMakeConnection(entity);
}

// The flag is shared by all connectors, hence the test for a connection. Asking neither clears the
// flag nor disconnects.
int DragConnector::isCancelled() const { return isConnected() && gEscPressed ? 1 : 0; }

// True means the parent must not draw the curve. That holds for a connected entity even when the
// group cannot be opened or is no longer being dragged.
bool DragConnector::draw(TsGiWorldDraw* wd) const
{
    if (!isConnected())
        return false;
    DbRef<TsFwConstraintGroup> g(mGroup, TsDb::kForWrite);
    if (g.isOpen() && g->isBeingDragged())
        g->notifyDraw(wd);
    return true;
}

// Undoes what gripMove set up for the connection; the group itself is not told.
void DragConnector::disconnect()
{
    mGroup = TsDbObjectId();
    tsedRemoveWatchWinMsg(&watchForEscape);
    gEscPressed = false;
}

// False lets the parent class move the grips; true means the move is dealt with and the parent is
// not called. The first successful call connects and then goes on to pass its own offset, so that
// the first move is not lost.
bool DragConnector::gripMove(TsDbEntity* entity, const std::vector<int>& indices, const TsGeVector3d& offset)
{
    if (indices.empty() || !isSketchGripStretch(entity))
        return false;
    if (!isConnected()) {
        std::vector<TsGePoint3d> grips;
        std::vector<int> snaps, geomIds;
        // The first index alone picks the start point, and it must fit the list just fetched: with
        // 3 grips, 0 to 2 are accepted.
        if (entity->getGripPoints(grips, snaps, geomIds) != Tsrn::eOk || indices[0] < 0 ||
            indices[0] >= static_cast<int>(grips.size()))
            return false;
        const TsGePoint3d start = grips[static_cast<std::size_t>(indices[0])];
        const DbRef<TsFwConstraintGroup> found = TsFwConstraintGroup::makeConnection(start, entity);
        if (found.isNull())
            return false;
        mGroup = found.id();
        // Clears an ESC pressed before this drag, which would otherwise cancel it at once.
        gEscPressed = false;
        tsedRegisterWatchWinMsg(&watchForEscape);
        DbRef<TsFwConstraintGroup> g(mGroup, TsDb::kForWrite);
        if (!g.isOpen()) {
            // mGroup and the watch are already set at this point, so both are taken back before
            // the move is left to the parent.
            disconnect();
            return false;
        }
        g->notifyStartDrag(start, entity->objectId());
    }
    DbRef<TsFwConstraintGroup> g(mGroup, TsDb::kForWrite);
    if (g.isOpen() && g->isBeingDragged())
        g->notifyDrag(offset, 0);
    return true;
}

// Starts from the host spline's grips and replaces them with the manipulator points of the virtual
// spline when a constraint group uses this entity. If a step on the way fails, the host's grips
// stand. The status returned is the host's in either case.
Tsrn::ErrorStatus TsFwSpline::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                            std::vector<int>& geomIds) const
{
    const Tsrn::ErrorStatus es = TsDbSpline::getGripPoints(gripPoints, osnapModes, geomIds);
    const DbRef<TsFwConstraintGroup> found = TsFwConstraintGroup::groupUsingEntity(this);
    if (found.isNull())
        return es;
    DbRef<TsFwConstraintGroup> g(found.id(), TsDb::kForRead);
    if (!g.isOpen())
        return es;
    const TsGeMatrix3d toWorld = g->matPartInstanceTrans() * g->matLocalToWorldTrans();
    const DbRef<TsFwConstrainedGeometry> node = g->refFindHostEntity(objectId());
    // The matrix and the node reference have been fetched, so the group is released before the
    // node and its spline record are opened.
    g.release();
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    if (!n.isOpen())
        return es;
    DbRef<TsFwVirtualBoundedSpline> record(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    std::vector<TsGePoint3d> points;
    // The points are gathered in a list of their own, so a failed call leaves the host's grips
    // untouched; on success they replace the whole list.
    if (record.isOpen() && record->getManipulatorPoints(points, toWorld))
        gripPoints = std::move(points);
    return es;
}
