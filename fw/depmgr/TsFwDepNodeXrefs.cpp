// The refresh of the nodes that stand for parts of external references, when
// those references were loaded again or went away.
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"

#include "app/TsFwAppl.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <map>
#include <vector>

namespace {

// A resolved reference is refreshed only when its drawing holds a model of
// release 3 or later: older ones have no parts to stand for.
bool holdsCurrentModel(TsDbDatabase* xdb)
{
    return xdb != nullptr && !TsFwAppl::getAppl(xdb).isNull() && TsFwAppl::getDatabaseVersion(xdb).version().major() >= 3;
}

} // namespace

int TsFwDepNode::refreshXrefs(TsDbDatabase* db, const TsDbObjectIdArray& blocks, int arg)
{
    const DbRef__TsFwDepMgr mgrRef = TsFwAppl::getDepMgr(db);
    if (mgrRef.isNull())
        return 0;

    // The drawings of the blocks (null: unloaded ones), each with the nodes
    // that stand for its parts.
    std::map<TsDbDatabase*, std::vector<TsDbObjectId>> byDrawing;
    int counted = 0;
    for (const TsDbObjectId& id : blocks) {
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const bool xref = btr->isFromExternalReference();
        const TsDb::XrefStatus status = btr->xrefStatus();
        TsDbDatabase* xdb = btr->xrefDatabase();
        btr->close();
        if (!xref || (status == TsDb::kXrfResolved && !holdsCurrentModel(xdb)))
            continue;
        byDrawing.try_emplace(xdb);
        ++counted;
    }
    if (counted == 0)
        return 0;

    TsMeDGrNodeTsMeDbRefArray nodes;
    {
        DbRef__TsFwDepMgr mgr(mgrRef.id(), TsDb::kForRead);
        if (!mgr.isOpen())
            return counted;
        mgr->getGraphNodes(nodes);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekNode(nodes[i].id()));
        if (node == nullptr)
            continue;
        TsDbDatabase* xdb = node->xrefUnloaded() ? nullptr : node->xrefDatabase();
        if (!node->xrefUnloaded() && xdb == nullptr)
            continue;
        if (auto it = byDrawing.find(xdb); it != byDrawing.end())
            it->second.push_back(nodes[i].id());
    }

    int refreshed = 0;
    for (const auto& [xdb, ids] : byDrawing)
        for (const TsDbObjectId& id : ids) {
            DbRef__TsFwDepNode node(id, TsDb::kForWrite);
            if (node.isOpen())
                refreshed += node->refreshXref(arg);
        }
    if (refreshed != 0 && db != TsMeService::currentDoc().hostDatabase())
        TsMeDatabase::dirty(db);
    return counted;
}
