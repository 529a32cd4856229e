// The application object's refresh of its drawing's external references.
#include "TsFwAppl.h"

#include "TsFwBlockGraph.h"
#include "depmgr/TsFwDepNode.h"

#include <asm/TsAsmInternalApi.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsEdXrefGraph.h>

int TsFwAppl::refreshXrefs(const TsDbObjectIdArray& blocks, int flag)
{
    const bool forceAll = mRefreshAllXrefs;
    if (forceAll) {
        assertWriteEnabled();
        mRefreshAllXrefs = false;
    }
    auto* assemblies = dynamic_cast<TsAsmInternalApi*>(assembliesApi());
    if (assemblies == nullptr)
        return 0;
    TsDbObjectIdArray list;
    for (const TsDbObjectId& id : blocks) {
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const bool xref = btr->isFromExternalReference();
        const bool resolved = btr->xrefStatus() == TsDb::kXrfResolved;
        TsDbDatabase* xdb = btr->xrefDatabase();
        btr->close();
        if (!xref)
            continue;
        // A resolved reference is refreshed when the assembly modeller asks for
        // it or when its drawing was changed here.
        if (!forceAll && resolved && assemblies->xrefNeedsRefresh(id, database()) == 0 &&
            !(xdb != nullptr && xdb->isDbModified()))
            continue;
        list.push_back(id);
    }
    return TsFwDepNode::refreshXrefs(database(), list, flag);
}

TsDbObjectIdArray TsFwAppl::nestedXrefBlocks(TsDbDatabase* db)
{
    TsEdXrefGraph hostGraph;
    if (db == nullptr || tsedGetCurDwgXrefGraph(hostGraph) != Tsrn::eOk)
        return {};
    const TsEdXrefGraphNode* node = hostGraph.xrefNode(db);
    if (node == nullptr || node->numOut() == 0)
        return {};
    TsFwBlockGraph graph(db);
    graph.build(node);
    return graph.listedBlocks();
}
