// The editor reactor's following of the host's external-reference
// subcommands, and the refresh and unload of the bridge nodes that stand for
// parts of references.
#include "app/FwReferenceCheck.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "part/TsFwStaticData.h"

#include <asm/TsAsmInternalApi.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeRestoreMgr.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsme/UI_Msg.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Chooses between two ways of updating. When on, the drawings in the ancestral list are updated
// one by one; when off, only the host drawing is, and checkScopes may ask for a deep update.
bool updateExternalConstraintsSetting() { return TsMeService::config("Assembly", "Update External Constraints") != 0; }

TsAsmInternalApi* assemblies() { return dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi()); }

// The drawing loaded for a reference block, or null.
TsDbDatabase* xrefDatabaseOf(const TsDbObjectId& block)
{
    TsDbBlockTableRecord* btr = nullptr;
    if (block.isNull() || tsdbOpenObject(btr, block, TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    TsDbDatabase* db = btr->xrefDatabase();
    // The record is closed before returning; only the database pointer is handed on. Null also
    // covers a block whose drawing is not loaded, which the failure branch of xrefCollect relies
    // on.
    btr->close();
    return db;
}

// A reference whose drawing hangs under another reference, or is reached
// more than once, needs a deep update of the document: the first such block
// marks it.
void checkScopes(const TsDbObjectIdArray& blocks)
{
    TsMeDoc doc = TsMeService::currentDoc();
    TsMeScopeGraph graph;
    if (doc.restoreMgr().getActiveScopeGraph(graph, true) != TsMe::eOk)
        return;
    const TsMeScopeNode* host = graph.findScope(doc.hostDatabase());
    for (const TsDbObjectId& block : blocks) {
        const TsMeScopeNode* node = graph.findScope(block);
        // With host, A and B, where B hangs only under A, B's one predecessor is A and not the
        // host, so it counts. If B also hangs directly under the host it has two predecessors and
        // counts as well. A directly under the host alone does not, and blocks missing from the
        // graph are passed over.
        if (node != nullptr && (node->numPredecessors() > 1 || !node->hasPredecessor(host))) {
            if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc))
                info->staticData().setDeepUpdateRequired(true);
            return;
        }
    }
}

void unloadInManager(TsDbDatabase* db, const TsDbObjectIdArray& blocks)
{
    TsMeWriteAccess access(TsFwAppl::getDepMgr(db).id());
    if (auto* mgr = TsFwDepMgr::cast(access.object()))
        mgr->refreshXrefs(blocks, 1, 0);
}

void rekeyBridges(const TsDbObjectIdArray& blocks)
{
    TsMeWriteAccess access(TsFwAppl::getDepMgr(TsMeService::currentDoc().hostDatabase()).id());
    if (auto* mgr = TsFwDepMgr::cast(access.object()))
        mgr->refreshXrefs(blocks, 6, 0);
}

} // namespace

// Brings the dependents of the given reference blocks up to date. With the setting on, each
// drawing in the ancestral list is handled in turn; with it off, the host alone is refreshed and
// the scopes are checked afterwards.
void TsFwEditorReactor::refreshXrefs(const TsDbObjectIdArray& blocks, int flag, int mode)
{
    if (updateExternalConstraintsSetting()) {
        TsAsmInternalApi* api = assemblies();
        std::vector<TsMeAncestralDb> list;
        TsMeService::currentDoc().restoreMgr().getAncestralDbList(blocks, list, true);
        // Runs from the last entry to the first, so a drawing is updated only after those later in
        // the list. The decrement inside the condition lets the unsigned index stop at 0 without
        // wrapping.
        for (std::size_t i = list.size(); i-- > 0;) {
            TsDbDatabase* d = list[i].database;
            // The drawings of the given blocks themselves are not updated here, but their block
            // ids are still collected for the entries before them.
            if (d == nullptr || (!list[i].xrefBlockId.isNull() &&
                                 std::find(blocks.begin(), blocks.end(), list[i].xrefBlockId) != blocks.end()))
                continue;
            TsDbObjectIdArray collected;
            // Gathers the blocks of all later entries. For a list host, A, B and a request for B:
            // B is skipped, A is refreshed with B, and the host with A and B.
            for (std::size_t k = i + 1; k < list.size(); ++k)
                if (!list[k].xrefBlockId.isNull())
                    collected.push_back(list[k].xrefBlockId);
            // The order matters: the bridge nodes are refreshed first, then the external
            // constraints if flag asks for them, then the model is computed from both. The
            // assembly modeller hears of each block only after that.
            TsFwDepNode::refreshXrefs(d, collected, mode);
            if (flag != 0 && api != nullptr)
                api->updateExternalConstraints(d, 1);
            TsFwAppl::bringModelUpToDate(d, 1, 1);
            if (api != nullptr)
                for (const TsDbObjectId& block : collected)
                    api->xrefRefreshed(block, d);
        }
        return;
    }
    TsDbDatabase* host = TsMeService::currentDoc().hostDatabase();
    TsFwDepNode::refreshXrefs(host, blocks, mode);
    TsFwAppl::bringModelUpToDate(host, 1, 0);
    checkScopes(blocks);
}

// With the setting on, an unload is a refresh in mode 1. Otherwise the manager handles the blocks,
// and the model is not brought up to date here.
void TsFwEditorReactor::unloadXrefs(const TsDbObjectIdArray& blocks, int flag)
{
    if (updateExternalConstraintsSetting()) {
        refreshXrefs(blocks, flag, 1);
        return;
    }
    unloadInManager(TsMeService::currentDoc().hostDatabase(), blocks);
    checkScopes(blocks);
}

// Gathers blocks over several notifications and acts on them at the end. An unload seen as 0, 2
// with block a, 4 ends in unloadXrefs for a; a reload seen as 0, 3 with a, 3 with a, 4 handles a
// once. Activities 4 and 6 both empty the list, so nothing carries over into the next subcommand.
void TsFwEditorReactor::xrefCollect(int activity, const TsDbObjectId& blockId, bool unload)
{
    switch (activity) {
    case 0:
        mXrefItems.clear();
        // Forgets an earlier 6, which would otherwise make the next 4 skip its work.
        mLastXrefActivity = 0;
        break;
    case 2:
        if (unload)
            mXrefItems.push_back(blockId);
        break;
    case 3:
        if (!unload) {
            const int mode = TsMeService::currentDoc().getEditorStateMode();
            // A reload item is taken only in these two editor modes, and the search keeps a block
            // reported twice from being listed twice.
            if ((mode == 2 || mode == 5) &&
                std::find(mXrefItems.begin(), mXrefItems.end(), blockId) == mXrefItems.end())
                mXrefItems.push_back(blockId);
        }
        break;
    case 4:
        // A 4 that follows a 6 without a new 0 does no update; it only clears the list and records
        // itself.
        if (mLastXrefActivity != 6) {
            assemblies();
            // Works on a copy, so a change to mXrefItems while the update runs does not reach it.
            const TsDbObjectIdArray items = mXrefItems;
            TsMeDbAccess access(1, 2);
            if (unload) {
                unloadXrefs(items, 1);
            } else {
                // The bridges are rekeyed in the manager before the refresh, which works through
                // the dependency nodes.
                rekeyBridges(items);
                refreshXrefs(items, 0, 1);
            }
        }
        mXrefItems.clear();
        mLastXrefActivity = 4;
        break;
    case 6:
        // A reload or re-path that failed has dropped the drawings it could
        // not read again: what depends on them is suppressed as by an unload.
        if (!unload) {
            TsDbObjectIdArray gone;
            // Only blocks without a loaded drawing are treated as unloaded; those that still have
            // one keep their parts.
            for (const TsDbObjectId& block : mXrefItems)
                if (xrefDatabaseOf(block) == nullptr)
                    gone.push_back(block);
            if (!gone.empty()) {
                TsMeDbAccess access(1, 2);
                unloadXrefs(gone, 1);
            }
        }
        mXrefItems.clear();
        mLastXrefActivity = 6;
        break;
    default:
        break;
    }
}

void TsFwEditorReactor::xrefSubcommandReloadItem(TsDbDatabase*, int activity, const TsDbObjectId& blockId)
{
    // Reloading and changing a path go the same way; only the last argument sets an unload apart.
    xrefCollect(activity, blockId, false);
}

void TsFwEditorReactor::xrefSubcommandPathItem(int activity, const TsDbObjectId& blockId, const char*)
{
    xrefCollect(activity, blockId, false);
}

void TsFwEditorReactor::xrefSubcommandUnloadItem(TsDbDatabase*, int activity, const TsDbObjectId& blockId)
{
    xrefCollect(activity, blockId, true);
}

void TsFwEditorReactor::openComplete(TsDbDatabase* db)
{
    // A model whose objects reach objects of another kind is named and left
    // as it was read: an update would compute from the wrong objects.
    const std::vector<FwApp::WrongReference> wrong = FwApp::findWrongReferences(db);
    if (!wrong.empty()) {
        tsutPrintf("\nThe model refers to objects of the wrong kind (AUDIT repairs it); it is not updated:\n");
        for (const FwApp::WrongReference& w : wrong)
            tsutPrintf("  %s\n", w.text.c_str());
        return;
    }
    // The last argument follows the same setting that makes refreshXrefs pass 1 there instead of
    // 0.
    TsFwAppl::bringModelUpToDate(db, 1, updateExternalConstraintsSetting() ? 1 : 0);
}
