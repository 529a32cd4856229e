// The application object's refresh of its drawing's external references.
#include "TsFwAppl.h"

#include "TsFwBlockGraph.h"
#include "TsFwEditorReactor.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateXrefEdit.h"
#include "depmgr/TsFwDepNode.h"

#include <asm/TsAsmInternalApi.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <qit/CI_Msg.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdXrefGraph.h>

#include <string>

// Filters the given blocks down to the external references that need work and hands them to the
// dependency nodes in one call. The result is that call's count, or 0 when the assembly interface
// is not available.
int TsFwAppl::refreshXrefs(const TsDbObjectIdArray& blocks, int flag)
{
    const bool forceAll = mRefreshAllXrefs;
    // The member is copied and cleared at once, so a forced refresh holds for one call; the local
    // copy steers the loop below.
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
        // Everything needed is read first, so the record is already closed when the assembly
        // modeller is asked about the same id.
        btr->close();
        if (!xref)
            continue;
        // A resolved reference is refreshed when the assembly modeller asks for
        // it or when its drawing was changed here.
        if (!forceAll && resolved && assemblies->xrefNeedsRefresh(id, database()) == 0 &&
            !(xdb != nullptr && xdb->isDbModified()))
            continue;
        // Unresolved references get here without being asked about. A resolved one whose modeller
        // answer is 0 still gets here if its loaded drawing was modified, or if the refresh is
        // forced.
        list.push_back(id);
    }
    return TsFwDepNode::refreshXrefs(database(), list, flag);
}

// Looks db up in the current drawing's reference graph. The list is empty when db is null, is not
// in that graph, or has no outgoing edges, meaning it references no other drawing.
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

namespace {

std::string appMessage(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return text.empty() ? fallback : text;
}

} // namespace

// The host's dependency manager enters the edit state before the edit is started, and is put back
// to stable if the start fails. On success the reference's own model is updated if it is behind.
int TsFwAppl::startXrefEdit(TsDbDatabase* xref, bool)
{
    {
        DbRef<TsFwDepMgr> mgr(depMgr().id(), TsDb::kForWrite);
        if (!mgr.isOpen())
            return TsMe::eFail;
        auto* state = new TsFwDepMgrStateXrefEdit(DbRef<TsFwDepMgr>(mgr.id()));
        // The manager keeps the state object only when the change succeeds; after a refusal it
        // still belongs to this method and must be deleted.
        if (mgr->changeState(state) != Fw::eOk) {
            delete state;
            return TsMe::eFail;
        }
    }
    const int st = TsMeDatabase::startEdit(xref, TsDbObjectIdArray(), nullptr, false);
    if (st != TsMe::eOk) {
        // The edit did not start: the model is as it was.
        DbRef<TsFwDepMgr> mgr(depMgr().id(), TsDb::kForWrite);
        auto* stable = new TsFwDepMgrStateStable(DbRef<TsFwDepMgr>(mgr.id()));
        if (!mgr.isOpen() || mgr->changeState(stable) != Fw::eOk)
            delete stable;
        return st;
    }
    DbRef<TsFwDepMgr> xmgr(getDepMgr(xref).id(), TsDb::kForWrite);
    if (xmgr.isOpen() && xmgr->modelState() == FwModelState::Behind)
        xmgr->updateModel(0, 1, nullptr);
    return st;
}

// Ends the edit, returns the host's manager to stable, then refreshes the host from the reference
// if that drawing is modified. A failed end returns early and leaves the manager in its edit
// state.
int TsFwAppl::endXrefEdit(bool save)
{
    const TsMeDoc doc(TsApDocManager::instance().document(database()));
    // Fetched before endEdit, because the block is identified by the edit that is about to end.
    const TsDbObjectId block = doc.activeXrefBlock();
    if (doc.isNull() || block.isNull())
        return TsMe::eFail;
    const int st = TsMeDatabase::endEdit(save);
    if (st != TsMe::eOk) {
        CI_Msg::message(appMessage(4522, "\nThe changes to the reference could not be saved.").c_str());
        return st;
    }
    {
        DbRef<TsFwDepMgr> mgr(depMgr().id(), TsDb::kForWrite);
        auto* stable = new TsFwDepMgrStateStable(DbRef<TsFwDepMgr>(mgr.id()));
        if (!mgr.isOpen() || mgr->changeState(stable) != Fw::eOk)
            delete stable;
    }
    // The drawing loaded for the block now (a discard read it again).
    TsDbDatabase* xref = nullptr;
    {
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, block, TsDb::kForRead) == Tsrn::eOk) {
            xref = btr->xrefDatabase();
            btr->close();
        }
    }
    // With no loaded drawing, or an unmodified one, the host has nothing new to take over and the
    // edit is finished.
    if (xref == nullptr || !xref->isDbModified())
        return TsMe::eOk;
    TsFwEditorReactor::refreshXrefs(TsDbObjectIdArray{block}, 0, 1);
    {
        DbRef<TsFwDepMgr> mgr(depMgr().id(), TsDb::kForWrite);
        if (mgr.isOpen() && mgr->hasToolBodyEditedDecorator() != 0) {
            const TsFwPartInstance instance = activePartInst();
            // The write-open is given up first, so the manager is not held while setActivePart
            // works on the model.
            mgr.release();
            setActivePart(instance, 0);
        } else if (mgr.isOpen() && mgr->modelState() == FwModelState::UpdateAll) {
            mgr->updateModel(1, 1, nullptr);
        }
    }
    // The index update runs between these two calls so that it sees the reference's original
    // symbol names; the forwarding names the host relies on are put back afterwards.
    xref->restoreOriginalXrefSymbols();
    TsMeDatabase::updateIndexes(xref);
    xref->restoreForwardingXrefSymbols();
    return TsMe::eOk;
}

// Acts only on a manager carrying the out-of-date decorator, so a second call does nothing until
// the decorator is set again.
void TsFwAppl::bringModelUpToDate(TsDbDatabase* db, int updateFlag, int updateExternal)
{
    DbRef<TsFwDepMgr> mgr(getDepMgr(db).id(), TsDb::kForWrite);
    if (!mgr.isOpen() || mgr->hasXrefPartsOutOfDateDecorator() == 0)
        return;
    // Removed before the checks below, so it also goes for the host drawing, or when
    // updateExternal is 0, though no update follows here.
    mgr->removeXrefPartsOutOfDate();
    if (db == TsMeService::currentDoc().hostDatabase() || updateExternal == 0)
        return;
    const FwModelState::Value s = mgr->modelState();
    if (s != FwModelState::Stable && s != FwModelState::UpdateAll && mgr->hasToolBodyEditedDecorator() == 0 &&
        mgr->hasAssemblyModelerNotInModelModeDecorator() == 0)
        mgr->updateModel(updateFlag, 0, nullptr);
    // Reached even when the state or a decorator ruled the update out: a Stable model skips
    // updateModel, but its database is still passed on here.
    TsMeDatabase::dirty(db);
}
