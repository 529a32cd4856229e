// What the drawing's audit finds in the modeller's anchors: application objects
// beside the one the drawing keeps, and records that do not lead to it. Fixing
// loses no part: the parts of a second application object join the kept one's
// graph before it goes.
#include "TsFwAppl.h"
#include "FwReferenceCheck.h"
#include "TsFwDbInfo.h"
#include "TsFwNamedAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives the id stored under TsFwNamedAppl::kKey in the named objects dictionary. The result of
// getAt is not looked at, and a null database or a dictionary that does not open skips the lookup,
// so callers have to test the id for null.
TsDbObjectId recordOf(TsDbDatabase* db)
{
    TsDbDictionary* nod = nullptr;
    TsDbObjectId id;
    if (db != nullptr && db->getNamedObjectsDictionary(nod, TsDb::kForRead) == Tsrn::eOk) {
        nod->getAt(TsFwNamedAppl::kKey, id);
        nod->close();
    }
    return id;
}

// Peeks instead of opening, so the test takes no open on the object. A null id, an object of
// another class, an erased one and one that does not report itself complete all fail.
bool isWholeAppl(const TsDbObjectId& id)
{
    const auto* appl = id.isNull() ? nullptr : TsFwAppl::cast(tsmePeekObject(id));
    return appl != nullptr && !appl->isErased() && appl->isComplete();
}

std::string handleOf(const TsDbObjectId& id) { return id.handle().toString(); }

// The modeller's references to objects of the wrong class, each named; with
// fix, repaired (two objects in each other's place are put back once).
void auditReferences(TsDbDatabase* db, TsDbAuditInfo& info)
{
    // Pairs already swapped back in this run. It stays empty without fix, because that branch only
    // reports.
    std::vector<std::pair<TsDbObjectId, TsDbObjectId>> putBack;
    for (const FwApp::WrongReference& w : FwApp::findWrongReferences(db)) {
        if (!info.fixErrors()) {
            info.errorFound(w.text, false);
            continue;
        }
        // The same swap can be reported from both sides. Once A with B is repaired, a report of B
        // with A matches the second half of this test, counts as fixed and skips the repair, which
        // would otherwise act on the pair twice.
        const bool done = std::any_of(putBack.begin(), putBack.end(), [&](const auto& p) {
            return (p.first == w.target && p.second == w.swapped) || (p.first == w.swapped && p.second == w.target);
        });
        // This wording serves the case where done is true, since the repair that is handed the
        // text is then not called.
        std::string what = "objects " + handleOf(w.target) + " and " + handleOf(w.swapped) + " were put back in place";
        const bool fixed = done || FwApp::repairWrongReference(w, what);
        // A failed repair is not remembered, so the report from the other side tries again. A
        // reference without a swapped object has no pair to remember.
        if (fixed && !w.swapped.isNull())
            putBack.emplace_back(w.target, w.swapped);
        info.errorFound(w.text + "; " + what, fixed);
    }
}

} // namespace

// Decides which application object counts as the drawing's own. The one named by the dictionary
// record wins if it is whole; otherwise the first whole one in the order of objectIds() is taken,
// and null means there is none. Both audit methods ask here, so they agree on which object stays.
TsDbObjectId TsFwAppl::keptAppl(TsDbDatabase* db)
{
    if (db == nullptr)
        return TsDbObjectId();
    const TsDbObjectId recordId = recordOf(db);
    const auto* record = recordId.isNull() ? nullptr : TsFwNamedAppl::cast(tsmePeekObject(recordId));
    if (record != nullptr && isWholeAppl(record->appl.id()))
        return record->appl.id();
    for (const TsDbObjectId& id : db->objectIds())
        if (isWholeAppl(id))
            return id;
    return TsDbObjectId();
}

// Moves the nodes of parts, meaning their features and body, from the manager given by from to the
// manager mgrId, and lists each part concerned there as a local part. A null from applies no
// filter: every readable part is taken, even one without a node that opens. Returns the number of
// parts, or 0 when mgrId cannot be written as a manager.
int TsFwAppl::adoptParts(TsDbDatabase* db, const TsDbObjectId& mgrId, const TsDbObjectId& from)
{
    int n = 0;
    TsMeWriteAccess access(mgrId);
    auto* mgr = TsFwDepMgr::cast(access.object());
    if (mgr == nullptr)
        return 0;
    for (const TsDbObjectId& id : db->objectIds()) {
        if (TsFwPart::cast(tsmePeekObject(id)) == nullptr)
            continue;
        DbRef__TsFwPart part(id, TsDb::kForRead);
        if (!part.isOpen() || part->isErased())
            continue;
        // The ids are copied out first because the part is released before its nodes are opened
        // for write.
        std::vector<TsDbObjectId> nodes;
        const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
        for (int i = 0; i < features.length(); ++i)
            nodes.push_back(features[i].id());
        nodes.push_back(part->bodyId().id());
        part.release();
        // One moved node is enough for the part to join. If a part has four nodes and only the
        // third belongs to from, that node moves, the other three keep their manager, and the part
        // counts once.
        bool joined = from.isNull();
        for (const TsDbObjectId& nodeId : nodes) {
            DbRef<TsFwDepNode> node(nodeId, TsDb::kForWrite);
            if (!node.isOpen() || node->isErased())
                continue;
            if (!from.isNull() && node->getDepMgr().id() != from)
                continue;
            node->setDepMgr(DbRef__TsFwDepMgr(mgrId));
            // Ends the write access to the node before the manager's graph takes it by id.
            node.release();
            mgr->addGraphNode(DbRef<TsMeDGrNode>(nodeId));
            joined = true;
        }
        if (!joined)
            continue;
        mgr->addLocalPart(DbRef__TsFwPart(id));
        ++n;
    }
    return n;
}

// Gives the manager mgrId those nodes whose own manager is gone: erased, or not found as a manager
// at all. Nodes of another live manager stay where they are. It scans the nodes themselves, so it
// also reaches those that no part lists. Returns the number of nodes moved.
int TsFwAppl::adoptOrphanNodes(TsDbDatabase* db, const TsDbObjectId& mgrId)
{
    int n = 0;
    TsMeWriteAccess access(mgrId);
    auto* mgr = TsFwDepMgr::cast(access.object());
    if (mgr == nullptr)
        return 0;
    for (const TsDbObjectId& id : db->objectIds()) {
        const auto* peeked = TsFwDepNode::cast(tsmePeekObject(id));
        if (peeked == nullptr || peeked->isErased() || peeked->depMgrId() == mgrId)
            continue;
        const auto* old = TsFwDepMgr::cast(tsmePeekObject(peeked->depMgrId()));
        if (old != nullptr && !old->isErased())
            continue;
        DbRef<TsFwDepNode> node(id, TsDb::kForWrite);
        if (!node.isOpen())
            continue;
        node->setDepMgr(DbRef__TsFwDepMgr(mgrId));
        node.release();
        mgr->addGraphNode(DbRef<TsMeDGrNode>(id));
        ++n;
    }
    return n;
}

// Only the kept object checks the references, so they are reported once however many application
// objects the drawing holds. Any other one is reported as surplus and, with fix, hands over its
// parts and is erased. Without a kept object nothing is reported.
void TsFwAppl::audit(TsDbAuditInfo* info)
{
    TsDbDatabase* db = database();
    const TsDbObjectId kept = keptAppl(db);
    if (info == nullptr || kept.isNull())
        return;
    if (kept == objectId()) {
        auditReferences(db, *info);
        return;
    }
    std::string text = "Application object " + handleOf(objectId()) + " is a second one of the drawing";
    if (!info->fixErrors()) {
        info->errorFound(text, false);
        return;
    }
    TsDbObjectId keptMgr, keptParams;
    if (const auto* k = TsFwAppl::cast(tsmePeekObject(kept))) {
        keptMgr = k->depMgr().id();
        keptParams = k->paramMgr().id();
    }
    int parts = 0;
    // With a shared manager the parts are already in the right graph, and the count in the message
    // stays 0.
    if (mDepMgr.id() != keptMgr)
        parts = adoptParts(db, keptMgr, mDepMgr.id());
    if (upgradeOpen() != Tsrn::eOk) {
        info->errorFound(text + "; it is in use and stays", false);
        return;
    }
    // Managers it shares with the kept one stay with that one when it goes.
    assertWriteEnabled();
    if (mDepMgr.id() == keptMgr)
        mDepMgr.setId(TsDbObjectId());
    if (mParamMgr.id() == keptParams)
        mParamMgr.setId(TsDbObjectId());
    const bool erased = erase() == Tsrn::eOk;
    // notify_begin can get its application object from this info, so what it holds is cleared
    // after the erase, whichever way that went.
    if (TsFwDbInfo* dbInfo = TsFwDbInfo::getDbInfo(db))
        dbInfo->clearAppl();
    info->errorFound(text + (erased ? "; its " + std::to_string(parts) + " part(s) joined application object " +
                                          handleOf(kept) + " and it was erased"
                                    : "; it could not be erased"),
                     erased);
}

void TsFwNamedAppl::audit(TsDbAuditInfo* info)
{
    TsDbDatabase* db = database();
    if (info == nullptr || db == nullptr)
        return;
    const TsDbObjectId kept = TsFwAppl::keptAppl(db);
    const bool entry = recordOf(db) == objectId();
    // Without a whole application object there is no target to lead the entry to, so it is left
    // alone. A record that is not the entry goes on to be reported in either case.
    if (entry && (kept.isNull() || appl.id() == kept))
        return;
    std::string text =
        "Modeller record " + handleOf(objectId()) +
        (entry ? " leads to " + (appl.isNull() ? std::string("no object") : "object " + handleOf(appl.id())) +
                     ", not to the drawing's application object " + handleOf(kept)
               : " is a second one of the drawing");
    // The upgrade to write is tried only with fix. Reporting alone and a record that cannot be
    // written end the same way, with the finding marked as not fixed.
    if (!info->fixErrors() || upgradeOpen() != Tsrn::eOk) {
        info->errorFound(text, false);
        return;
    }
    bool fixed = false;
    // The entry is redirected, not erased, so the dictionary key keeps leading to a record. Only a
    // surplus record is erased.
    if (entry) {
        assertWriteEnabled();
        appl.setId(kept);
        fixed = true;
        text += "; it leads there now";
    } else {
        fixed = erase() == Tsrn::eOk;
        text += fixed ? "; erased" : "; it could not be erased";
    }
    if (TsFwDbInfo* dbInfo = TsFwDbInfo::getDbInfo(db))
        dbInfo->clearAppl();
    info->errorFound(text, fixed);
}
