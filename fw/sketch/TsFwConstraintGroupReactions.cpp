// How the group answers the host: edits of its entities by host commands,
// the end of the host transaction, and the size of its constraint glyphs.
#include "sketch/TsFwConstraintGroup.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "feature/TsFwFeature.h"
#include "sketch/SketchSettings.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <kd/TsKdViewEntityReactor.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsme/TsMeQueues.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

bool isCommand(const std::string& cmd, const char* name) { return strcasecmp(cmd.c_str(), name) == 0; }

bool hostPoint(const char* name, TsGeVector3d& v)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM || (rb.restype != TSRT_3DPOINT && rb.restype != TSRT_POINT))
        return false;
    v = TsGeVector3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Curves whose host entity a command reshapes beyond what the sketch can follow.
constexpr const char* kReshaping[] = {"FILLET", "TRIM", "EXTEND", "CHAMFER", "BREAK", "PEDIT"};
} // namespace

double TsFwConstraintGroup::getConstraintDisplaySize() const
{
    const int size = sketchIntSetting(database(), "KVCONDSPSZ", 5);
    resbuf screen{}, view{};
    if (tsedGetVar("SCREENSIZE", &screen) != TSRT_NORM || tsedGetVar("VIEWSIZE", &view) != TSRT_NORM ||
        view.restype != TSRT_REAL)
        return 0.0;
    const double height = screen.resval.rpoint[1];
    if (!(height > 0.0) || !std::isfinite(height) || !std::isfinite(view.resval.rreal))
        return 0.0;
    return size / height * view.resval.rreal * 2.0;
}

Fw::Status TsFwConstraintGroup::objectModified(TsDbObject* obj)
{
    if (isCommitting())
        return Fw::eOk; // the group's own write-back
    if (obj == nullptr || obj->isA() == nullptr || TsFwConstraintGroup::cast(obj) != nullptr ||
        TsDbDimension::cast(obj) != nullptr)
        return Fw::eOk;
    const std::string cmd = currentCommandName();
    for (const char* name : kReshaping)
        if (isCommand(cmd, name))
            return Fw::eGenericError; // the caller rebuilds the sketch
    // Written, so that an undo or an abort drops the flag with the rest of
    // the transaction, and the group hears the end of the transaction.
    assertWriteEnabled();
    const auto* entity = TsDbEntity::cast(obj);
    if (entity != nullptr && entity->visibility() == TsDb::kInvisible)
        setRecoverObjectModification(1);
    else
        setObjectModified(1);
    return Fw::eOk;
}

Fw::Status TsFwConstraintGroup::transactionEnding(const TsDbObject* obj, const DbRef<TsFwConstrainedSketch>* sketch,
                                                  const TsDbObjectId& host)
{
    if (obj != this)
        return Fw::eOk;
    bool changed = hasObjectBeenModified();
    const bool appended = isCurveAppended();
    setCurveAppended(false);
    bool notifyDrawing = false;
    TsDbObjectId partId;
    if ((changed || appended) && sketch != nullptr && !sketch->isNull()) {
        // Read in place: the sketch's reactor may hold it open.
        const auto* s = TsFwConstrainedSketch::cast(tsmePeekObject(sketch->id()));
        if (s != nullptr && s->refConstraintGroup().id() == objectId()) {
            notifyDrawing = s->notifyDrawingManagerOnChange();
            partId = s->partId();
        }
    }
    if (askNodesAtTransactionEnd(host))
        setObjectModified(1);
    if (recoverObjectErasure()) {
        unEraseHostEntities(); // a hidden entity was erased: the sketch keeps it
    } else if (recoverObjectModification()) {
        commitUpdate(); // the hidden entities take the sketch's geometry again
    } else if (hasObjectBeenModified()) {
        bool rejected = false;
        if (isCommand(currentCommandName(), "ROTATE")) {
            TsGeVector3d x, y;
            const TsGeVector3d normal = (mPartInstance * mLocalToWorld) * TsGeVector3d(0, 0, 1);
            if (hostPoint("UCSXDIR", x) && hostPoint("UCSYDIR", y) && !x.crossProduct(y).isParallelTo(normal)) {
                tsutPrintf("%s", messageOrDefault("\nYou cannot rotate sketch geometry off the sketch plane.", 145, 5));
                rejected = true;
            }
        }
        if (notifyDrawing && !rejected)
            changed = false;
        if (rejected) {
            commitUpdate(); // the sketch's geometry goes back onto the rotated entities
        } else {
            // The records take their hosts as they are now, so that the
            // write-back does not undo the edit.
            refreshFromHostEntities();
            if (getDimensionSystem() != nullptr) {
                backup();
                solve();
                commitUpdate();
            }
        }
    }
    if ((changed || appended) && notifyDrawing && !partId.isNull())
        queuePartUpdateAtEndOfCommand(partId);
    mFlags &= ~(kObjectModified | kRecoverModification | kRecoverErasure);
    return Fw::eOk;
}

bool TsFwConstraintGroup::askNodesAtTransactionEnd(const TsDbObjectId& host)
{
    // The others answer false whatever their host did. A host entity's own
    // end of transaction comes once for each entity the command touched: the
    // index answers it without a walk over every node.
    std::vector<TsDbObjectId> asked;
    if (!host.isNull()) {
        asked = hostWatchers();
    } else {
        TsFwConstrainedGeometryTsMeDbRefArray geometry;
        getGeometryNodes(geometry);
        for (int i = 0; i < geometry.length(); ++i)
            asked.push_back(geometry[i].id());
    }
    bool modified = false;
    mAskingNodes = true;
    for (const TsDbObjectId& id : asked) {
        DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
        if (g.isOpen() && g->watchesHost() && g->onObjectModified(*this))
            modified = true;
    }
    mAskingNodes = false;
    const auto leaving = std::move(mLeaving);
    mLeaving.clear();
    for (const auto& [node, record] : leaving)
        removeErasedCurve(node, record);
    return modified;
}

void TsFwConstraintGroup::queuePartUpdateAtEndOfCommand(const TsDbObjectId& partId)
{
    processAtEndOfCommand([partId]() { updatePartAtEndOfCommand(partId); });
}

Fw::Status TsFwConstraintGroup::updatePartAtEndOfCommand(const TsDbObjectId& partId)
{
    DbRef<TsDbObject> part(partId, TsDb::kForWrite);
    if (!part.isOpen())
        return Fw::eBadInput;
    TsKdViewEntityReactor::setPartShapeChanged(part.get());
    TsDbDatabase* db = part->database();
    part.release();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        appl->onUpdatePart(db, partId);
    return Fw::eOk;
}

void TsFwConstraintGroup::getHardPointersForWblockClone(std::vector<TsDbObjectId>& ids) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (g.isOpen())
            g->getHardPointersForWblockClone(ids);
    }
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getConstraintNodes(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (c.isOpen())
            c->getHardPointersForWblockClone(ids);
    }
}
