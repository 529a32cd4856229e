// What the application object does once its drawing has been read (choosing
// the active part, bringing older models up to date, repairing models saved
// dirty) and before the drawing is audited.
#include "TsFwAppl.h"

#include "FwModellerInterface.h"
#include "TsFwDocInfo.h"
#include "TsFwService.h"
#include "acisutil/ATTRIB_NRVN_DIRTY_MODEL.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/attrib.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace {

const TsFwVersion kPartTreeFrom(2, 0, 0, 3);
const TsFwVersion kPartTreeUntil(2, 0, 0, 23);
const TsFwVersion kThreadRepairFrom(6, 0, 0, 0);
const TsFwVersion kThreadRepairUntil(6, 0, 0, 12);

int intVar(const char* name, int fallback)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM)
        return fallback;
    return rb.restype == TSRT_SHORT ? rb.resval.rint : fallback;
}

bool isStraight(EDGE* edge)
{
    CURVE* geometry = edge ? edge->geometry() : nullptr;
    return geometry && geometry->equation().type() == straight_type;
}

ATTRIB* dirtyMarker(ENTITY* edge)
{
    return find_attrib(edge, get_ATTRIB_FW_TYPE(), get_ATTRIB_NRVN_DIRTY_MODEL_TYPE());
}

// The first straight edge of the body that carries the dirty-model marker.
bool carriesDirtyMarker(BODY* body, ENTITY_LIST& edges)
{
    if (!body || !api_get_edges(body, edges).ok())
        return false;
    for (int i = 0; i < edges.count(); ++i)
        if (auto* edge = dynamic_cast<EDGE*>(edges[i]); edge && isStraight(edge) && dirtyMarker(edge))
            return true;
    return false;
}

void removeDirtyMarkers(ENTITY_LIST& edges)
{
    const logical logging = logging_opt_on();
    set_logging(FALSE);
    for (int i = 0; i < edges.count(); ++i)
        if (ENTITY* edge = edges[i])
            while (ATTRIB* marker = dirtyMarker(edge)) {
                marker->unhook();
                marker->lose();
            }
    set_logging(logging);
}

// The part's base feature is queued and the model brought up to date.
void updatePart(TsFwAppl& appl, const DbRef<TsFwPart>& part, int resetParts)
{
    appl.setActivePart(part);
    TsDbObjectId base;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (p.isOpen())
            base = p->base().id();
    }
    {
        TsMeWriteAccess access(base);
        if (auto* node = TsFwDepNode::cast(access.object()))
            node->queueForUpdate();
    }
    TsMeWriteAccess access(appl.depMgr().id());
    if (auto* mgr = TsFwDepMgr::cast(access.object()))
        mgr->updateModel(resetParts, 0, nullptr);
}

} // namespace

void TsFwAppl::postRestore()
{
    TsMeObject::postRestore();
    TsDbDatabase* db = database();
    TsDbDatabase* working = TsMeService::currentDoc().workingDatabase();
    const bool isWorking = db && db == working;
    const bool currentAppl = TsFwService::appl().id() == objectId();

    // The active part: the recorded one where it can be found, else any part
    // of the drawing; none is chosen while a paper-space layout is current.
    if (!mActivePartInst.isValid() && currentAppl) {
        const bool paperSpace = intVar("TILEMODE", 1) == 0 && intVar("CVPORT", 2) == 1;
        TsFwPartInstance found;
        bool chosen = false;
        if (!paperSpace) {
            const DbRef<TsFwPart> recorded = mActivePartInst.part();
            const bool usable = !recorded.isNull() && !recorded.id().isErased();
            chosen = usable ? FwModellerInterface::findAnyPartInst(recorded, found)
                            : FwModellerInterface::findAnyPartInst(found);
            if (chosen)
                setActivePart(found, 0);
        }
        if (!chosen && !mActivePartInst.part().isNull()) {
            mActivePartInst = DbRef<TsFwPart>();
            onActivatePart(TsDbObjectId());
        }
    }
    if (isWorking && mActivePartInst.isValid())
        attachMonitor(true);

    if (db == nullptr)
        return;

    // Parts of a drawing written by an older release are brought up to date.
    TsFwDepMgr::PartArray parts;
    {
        TsMeWriteAccess access(mDepMgr.id());
        if (auto* mgr = TsFwDepMgr::cast(access.object()))
            mgr->getLocalParts(parts);
    }
    if (getDatabaseVersion(db) < getImageVersion())
        for (int i = 0; i < parts.length(); ++i) {
            TsMeWriteAccess access(parts[i].id());
            if (auto* part = TsFwPart::cast(access.object()))
                part->upGrade();
        }

    // References and side databases: their own references are refreshed with
    // the drawing that holds them, unless external constraints are updated.
    if (!isWorking) {
        if (TsMeService::config("Assembly", "Update External Constraints") == 0) {
            if (TsMeDatabase::getTsMeDbVersion(db).major() < 4)
                mRefreshAllXrefs = true;
            return;
        }
        if (TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc()))
            doc->staticData().setDeepUpdateRequired(false);
    }

    refreshNestedXrefs(db, isWorking);

    TsMeWriteAccess mgrAccess(mDepMgr.id());
    auto* mgr = TsFwDepMgr::cast(mgrAccess.object());
    if (!mgr)
        return;
    if (isWorking && mgr->modelState() == FwModelState::Behind)
        mgr->updateModel(0, 1, nullptr);

    // A model saved while it was being changed carries a marker on its edges:
    // it is brought up to date once, and the markers go.
    for (int i = 0; i < parts.length(); ++i) {
        BODY* body = nullptr;
        {
            DbRef<TsFwPart> p(parts[i].id(), TsDb::kForRead);
            body = p.isOpen() ? p->getBody() : nullptr;
        }
        ENTITY_LIST edges;
        if (!carriesDirtyMarker(body, edges))
            continue;
        updatePart(*this, parts[i], 0);
        ENTITY_LIST after;
        DbRef<TsFwPart> p(parts[i].id(), TsDb::kForRead);
        if (p.isOpen() && p->getBody() && api_get_edges(p->getBody(), after).ok())
            removeDirtyMarkers(after);
    }

    // Cosmetic threads of these releases were drawn from stale geometry.
    const TsFwVersion v = getDatabaseVersion(db);
    if (!(v < kThreadRepairFrom) && v < kThreadRepairUntil)
        for (int i = 0; i < parts.length(); ++i) {
            bool threads = false;
            {
                DbRef<TsFwPart> p(parts[i].id(), TsDb::kForRead);
                threads = p.isOpen() && p->hasExternalThreads();
            }
            if (threads)
                updatePart(*this, parts[i], 1);
        }
}

void TsFwAppl::refreshNestedXrefs(TsDbDatabase* db, bool isWorking)
{
    const int refreshed = refreshXrefs(nestedXrefBlocks(db), 0);
    if (refreshed == 0)
        return;
    std::string name = db->filename() ? std::filesystem::path(db->filename()).filename().string() : std::string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    const std::string count = std::to_string(refreshed);
    const std::string text = isWorking ? TsFwAppl::fillMessage(getMessage(1402), {count, name})
                                       : TsFwAppl::fillMessage(getMessage(1414), {name, count});
    tsutPrintf("%s", text.c_str());
}

void TsFwAppl::preAudit()
{
    TsDbDatabase* db = database();
    const TsFwVersion v = getDatabaseVersion(db);
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (doc && !(v < kPartTreeFrom) && v < kPartTreeUntil && !doc->staticData().rPartTree().isNull()) {
        // The part tree older releases kept in the drawing is not used any more.
        TsDbObject* tree = nullptr;
        if (tsdbOpenObject(tree, doc->staticData().rPartTree(), TsDb::kForWrite) == Tsrn::eOk) {
            tree->erase(true);
            tree->close();
        }
        doc->staticData().setRPartTree(TsDbObjectId());
    }
    if (TsFwService::appl().id() == objectId()) {
        TsMeAuditReport report;
        doAudit(report, true);
    }
}
