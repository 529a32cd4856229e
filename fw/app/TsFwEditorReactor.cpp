#include "app/TsFwEditorReactor.h"
#include "app/TsFwFilesTransmittalHandler.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwDeepCloneContextObj.h"
#include "app/TsFwNamedAppl.h"
#include "app/TsFwService.h"
#include "app/TsFwDocInfo.h"
#include "depid/TsFwDepId.h"
#include "depmgr/TsFwBridgeNode.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"
#include "feature/TsFwFeature.h"
#include "params/TsFwParamMgr.h"
#include "part/TsFwPart.h"
#include "part/TsFwStaticData.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <gkr/entity_list.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeInsertContext.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeScope.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<TsFwDeepCloneContextObj> gContext;
TsDb::DeepCloneType gLingering = TsDb::kDcCopy;

bool isInsertKind(TsDb::DeepCloneType t) { return t == TsDb::kDcInsert || t == TsDb::kDcInsertCopy; }

// Objects of this module stay resident while their database is open: the
// context keeps pointers to them as the clone code expects.
template <class T>
T* resident(const TsDbObjectId& id)
{
    return id.isNull() ? nullptr : T::cast(const_cast<TsDbObject*>(tsmePeekObject(id)));
}

TsDbObjectId idOf(const TsDbObject* obj) { return obj ? obj->objectId() : TsDbObjectId(); }

// Model state and tool-body flag of a manager, taken when the clone begins.
void takeStateAtBegin(TsFwDeepCloneContextObj& c, const TsFwDepMgr* mgr)
{
    c.modelStateAtBegin = mgr ? mgr->modelState() : FwModelState::Stable;
    c.toolBodyEditedAtBegin = mgr ? mgr->hasToolBodyEditedDecorator() : 0;
}

void useCurrentAppl(TsFwDeepCloneContextObj& c)
{
    DbRef<TsFwAppl> appl = TsFwService::appl();
    c.appl = resident<TsFwAppl>(appl.id());
    c.depMgr = c.appl ? resident<TsFwDepMgr>(c.appl->depMgr().id()) : nullptr;
    c.paramMgr = c.appl ? resident<TsFwParamMgr>(c.appl->paramMgr().id()) : nullptr;
    takeStateAtBegin(c, c.depMgr);
}

// The destination's own application object and managers, when it has them.
void useApplOf(TsFwDeepCloneContextObj& c, TsDbDatabase* db)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    if (!info)
        return;
    c.nAppl = resident<TsFwNamedAppl>(info->getNamedAppl());
    c.appl = resident<TsFwAppl>(info->getAppl().id());
    c.depMgr = resident<TsFwDepMgr>(info->getDepMgr());
    c.paramMgr = resident<TsFwParamMgr>(info->getParamMgr());
    takeStateAtBegin(c, c.depMgr);
}

bool hasNamedAppl(TsDbDatabase* db)
{
    TsFwDbInfo* info = db ? TsFwDbInfo::getDbInfo(db) : nullptr;
    return info && !info->getNamedAppl().isNull();
}

// A manager is busy (the merge must update) in an edit state or under the
// tool-body edit.
bool isBusy(const TsFwDepMgr* m)
{
    const auto s = m->modelState();
    return m->hasToolBodyEditedDecorator() || (s != FwModelState::Stable && s != FwModelState::Edited);
}

void changeTo(TsFwDepMgr* mgr, int value)
{
    if (!mgr || mgr->modelState() == value)
        return;
    TsMeWriteAccess access(mgr->objectId());
    TsFwDepMgrState* state = TsFwDepMgr::makeStateObject(value);
    if (!state)
        return;
    state->setDepMgr(mgr->objectId());
    if (mgr->changeState(state) != Fw::eOk)
        delete state;
}

} // namespace

namespace {
// The clone-pair lists: sources whose clones go at the end of a clone, and
// the replacement to erase for each (null: the source's clone).
std::vector<TsDbObjectId> gPairSources;
std::vector<TsDbObjectId> gPairReplacements;
} // namespace

TsFwEditorReactor::TsFwEditorReactor() : mTransmittal(std::make_unique<TsFwFilesTransmittalHandler>()) {}
TsFwEditorReactor::~TsFwEditorReactor() = default;

void TsFwEditorReactor::beginTransmittal(ITransmittalOperation* operation)
{
    mTransmittal->beginTransmittal(operation);
}

void TsFwEditorReactor::fileAddedToTransmittal(ITransmittalFile* file, ITransmittalOperation* operation)
{
    mTransmittal->addFileDependents(file, operation);
}

TsFwDeepCloneContextObj* TsFwEditorReactor::context() { return gContext.get(); }

void TsFwEditorReactor::makeDeepCloneContextObj() { gContext = std::make_unique<TsFwDeepCloneContextObj>(); }

void TsFwEditorReactor::deleteDeepCloneContextObj() { gContext.reset(); }

// --- queries -----------------------------------------------------------------------

int TsFwEditorReactor::dcInProgress() { return gContext ? 1 : 0; }

TsDb::DeepCloneType TsFwEditorReactor::dcContext() { return gContext ? gContext->type : TsDb::kDcCopy; }

TsDb::DeepCloneType TsFwEditorReactor::dcLingeringContext() { return gLingering; }

TsDbIdMapping* TsFwEditorReactor::dcMap() { return gContext ? gContext->idMap : nullptr; }

namespace {
// The stored value of a context member; a non-null value replaces it.
template <class T>
T* exchange(T* TsFwDeepCloneContextObj::*member, T* value)
{
    if (!gContext)
        return nullptr;
    T* old = gContext.get()->*member;
    if (value)
        gContext.get()->*member = value;
    return old;
}
} // namespace

TsDbObject* TsFwEditorReactor::dcOwner(TsDbObject* owner) { return exchange(&TsFwDeepCloneContextObj::owner, owner); }

TsDbDatabase* TsFwEditorReactor::dcToDb(TsDbDatabase* db) { return exchange(&TsFwDeepCloneContextObj::toDb, db); }

TsDbDatabase* TsFwEditorReactor::dcFromDb(TsDbDatabase* db)
{
    return exchange(&TsFwDeepCloneContextObj::fromDb, db);
}

int TsFwEditorReactor::dcAcrossDatabases() { return gContext && gContext->fromDb != gContext->toDb ? 1 : 0; }

int TsFwEditorReactor::dcPrimary() { return gContext ? gContext->primary : 1; }

int TsFwEditorReactor::dcSetPrimary(int primary)
{
    if (!gContext)
        return 1;
    const int old = gContext->primary;
    gContext->primary = primary;
    return old;
}

namespace {
// The set-up itself stores through these queries: it is not begun again from
// inside.
bool settingUp = false;

// The stored value of one of the destination's objects; in a wblock a query
// that finds none (and may create) sets the destination up first.
template <class T>
T* lazyWblockMember(T* TsFwDeepCloneContextObj::*member, T* value, bool create)
{
    T* old = exchange(member, value);
    if (!gContext || value)
        return old;
    if (!old && create && !settingUp && gContext->type == TsDb::kDcWblock && gContext->idMap) {
        settingUp = true;
        TsFwAppl::initWBlockDb(gContext->fromDb, gContext->toDb, *gContext->idMap);
        settingUp = false;
        if (gContext)
            old = gContext.get()->*member;
    }
    return old;
}
} // namespace

TsFwDepMgr* TsFwEditorReactor::dcDepMgr(TsFwDepMgr* mgr)
{
    return lazyWblockMember(&TsFwDeepCloneContextObj::depMgr, mgr, true);
}

TsFwParamMgr* TsFwEditorReactor::dcParamMgr(TsFwParamMgr* mgr, bool create)
{
    return lazyWblockMember(&TsFwDeepCloneContextObj::paramMgr, mgr, create);
}

TsMeScope* TsFwEditorReactor::dcScope(TsMeScope* scope)
{
    return lazyWblockMember(&TsFwDeepCloneContextObj::scope, scope, true);
}

TsFwAppl* TsFwEditorReactor::dcAppl(TsFwAppl* appl)
{
    return lazyWblockMember(&TsFwDeepCloneContextObj::appl, appl, true);
}

TsFwNamedAppl* TsFwEditorReactor::dcNAppl(TsFwNamedAppl* nAppl)
{
    return lazyWblockMember(&TsFwDeepCloneContextObj::nAppl, nAppl, true);
}

int TsFwEditorReactor::dcCanCloneTsMeObjects()
{
    // In a wblock the engine objects wait for the translation phase: the
    // stand-in engine keeps no restore context that would allow them earlier.
    return gContext && gContext->type == TsDb::kDcWblock ? 0 : 1;
}

// --- deferrals ------------------------------------------------------------------

void TsFwEditorReactor::dcDeferCloneTsMeObject(const TsDbObjectId& id)
{
    if (gContext)
        gContext->deferredTsMeObjects.push_back(id);
}

void TsFwEditorReactor::dcDeferReplicatePartInst(TsFwPartInstance* target, TsFwPartInstance* source)
{
    if (!gContext)
        return;
    gContext->deferredInstTargets.push_back(target);
    gContext->deferredInstSources.push_back(source);
}

void TsFwEditorReactor::dcDeferExternalNodes(const DbRefTsMeValArray<TsMeDGrNode>& nodes)
{
    if (!gContext)
        return;
    for (int i = 0; i < nodes.length(); ++i)
        if (!gContext->xlatedExternalNodes.contains(nodes[i].id()))
            gContext->deferredExternalNodes.append(nodes[i]);
}

void TsFwEditorReactor::dcXlateExternalNode(const DbRef<TsMeDGrNode>& node, const DbRef<TsMeDGrNode>& clone)
{
    if (!gContext)
        return;
    const int at = gContext->deferredExternalNodes.find(node.id());
    if (at >= 0)
        gContext->deferredExternalNodes.removeAt(at);
    else
        gContext->xlatedExternalNodes.append(node);
    if (!clone.isNull())
        gContext->externalNodesToConnect.append(clone);
}

void TsFwEditorReactor::addObjToXlate(const DbRef<TsMeObject>& object)
{
    if (gContext)
        gContext->objectsToXlate.append(object);
}

void TsFwEditorReactor::addPartToMap(const TsDbObjectId& part)
{
    if (gContext)
        gContext->partMap.push_back(part);
}

namespace {
TsDbObjectId clonedInMap(const TsDbObjectId& id)
{
    TsDbIdPair pair(id, TsDbObjectId(), false, false, true);
    if (gContext && gContext->idMap && gContext->idMap->compute(pair))
        return pair.value();
    return TsDbObjectId();
}

bool inPartMap(const TsDbObjectId& id)
{
    return std::find(gContext->partMap.begin(), gContext->partMap.end(), id) != gContext->partMap.end();
}
} // namespace

TsDbObjectId TsFwEditorReactor::getPartFromMap(const TsDbObjectId& part)
{
    if (!gContext)
        return TsDbObjectId();
    const TsDbObjectId clone = clonedInMap(part);
    if (!clone.isNull())
        return clone;
    return inPartMap(part) ? part : TsDbObjectId();
}

int TsFwEditorReactor::partInMap(const TsDbObjectId& part, bool inIdMap)
{
    if (!gContext)
        return 0;
    if (inIdMap && !clonedInMap(part).isNull())
        return 1;
    return inPartMap(part) ? 1 : 0;
}

void TsFwEditorReactor::beginDeepClone(TsDb::DeepCloneType type, TsDbIdMapping* idMap)
{
    makeDeepCloneContextObj();
    gContext->type = type;
    gContext->idMap = idMap;
}

void TsFwEditorReactor::endDeepClone() { deleteDeepCloneContextObj(); }

// --- clone notifications ---------------------------------------------------------------

void TsFwEditorReactor::beginDeepClone(TsDbDatabase* to, TsDbIdMapping& idMap)
{
    // The kind of the clone is the one the host's id map carries.
    const TsDb::DeepCloneType type = idMap.deepCloneContext();
    gLingering = type;
    if (!isInsertKind(type))
        clearClonePairs();
    if (!isInsertKind(type) || !gContext) {
        TsDbDatabase* from = gContext && isInsertKind(type) ? gContext->fromDb : nullptr;
        makeDeepCloneContextObj();
        gContext->toDb = to;
        gContext->fromDb = from;
        gContext->type = isInsertKind(type) ? TsDb::kDcInsert : type;
    }
    TsFwDeepCloneContextObj& c = *gContext;
    c.depMgr = nullptr;
    c.paramMgr = nullptr;
    c.scope = nullptr;
    c.appl = nullptr;
    c.nAppl = nullptr;
    c.modelStateAtBegin = FwModelState::Stable;
    c.toolBodyEditedAtBegin = 0;
    c.owner = nullptr;
    c.idMap = &idMap;
    switch (type) {
    case TsDb::kDcCopy:
    case TsDb::kDcExplode:
    case TsDb::kDcBlock:
    case TsDb::kDcObjects:
        c.fromDb = TsMeService::currentDoc().workingDatabase();
        c.scope = TsMeDatabase::getScope(c.fromDb);
        useCurrentAppl(c);
        if (c.fromDb) {
            c.depMgr = resident<TsFwDepMgr>(TsFwAppl::getDepMgr(c.fromDb).id());
            c.paramMgr = resident<TsFwParamMgr>(TsFwAppl::getParamMgr(c.fromDb).id());
            takeStateAtBegin(c, c.depMgr);
        }
        break;
    case TsDb::kDcXrefBind:
    case TsDb::kDcXrefInsert:
        c.scope = TsMeDatabase::getScope(TsMeService::currentDoc().hostDatabase());
        c.fromDb = idMap.origDb();
        useCurrentAppl(c);
        break;
    case TsDb::kDcInsert:
    case TsDb::kDcInsertCopy:
        if (!c.fromDb)
            c.fromDb = idMap.origDb();
        if (hasNamedAppl(c.fromDb)) {
            c.scope = TsMeDatabase::getScope(to);
            useApplOf(c, to);
        }
        break;
    case TsDb::kDcWblock:
    case TsDb::kDcWblkObjects:
        c.fromDb = idMap.origDb();
        if (type == TsDb::kDcWblock) {
            DbRef<TsFwAppl> appl = TsFwService::appl();
            TsFwAppl* current = resident<TsFwAppl>(appl.id());
            takeStateAtBegin(c, current ? resident<TsFwDepMgr>(current->depMgr().id()) : nullptr);
        }
        break;
    default:
        break;
    }
}

void TsFwEditorReactor::beginDeepCloneXlation(TsDbIdMapping&, Tsrn::ErrorStatus*)
{
    if (!gContext)
        return;
    TsFwDeepCloneContextObj& c = *gContext;
    if (!c.deferredInstTargets.empty() && c.deferredInstTargets.size() == c.deferredInstSources.size()) {
        if (dcCanCloneTsMeObjects())
            for (std::size_t i = 0; i < c.deferredInstTargets.size(); ++i)
                if (c.deferredInstTargets[i] && c.deferredInstSources[i])
                    c.deferredInstTargets[i]->replicateNode(*c.deferredInstSources[i]);
        c.deferredInstTargets.clear();
        c.deferredInstSources.clear();
    }
    if (!c.deferredTsMeObjects.empty()) {
        // A wblock takes the deferred engine objects along now, through the
        // same id map as their owners (those already cloned stay as they are).
        if (c.type == TsDb::kDcWblock && c.idMap)
            for (const TsDbObjectId& id : c.deferredTsMeObjects) {
                if (!c.idMap->lookup(id).isNull())
                    continue;
                TsDbObject* source = nullptr;
                if (tsdbOpenObject(source, id, TsDb::kForRead) != Tsrn::eOk)
                    continue;
                TsDbObject* clone = nullptr;
                if (source->wblockClone(nullptr, clone, *c.idMap, 0) == Tsrn::eOk && clone)
                    clone->close();
                source->close();
            }
        c.deferredTsMeObjects.clear();
    }
}

void TsFwEditorReactor::abortDeepClone(TsDbIdMapping& idMap)
{
    // Parts made by the failed clone go; other clones are the host's to undo.
    for (const TsDbIdPair& pair : idMap.pairs()) {
        if (!pair.isCloned() || pair.value().isNull())
            continue;
        TsFwPart* part = nullptr;
        if (tsdbOpenObject(part, pair.value(), TsDb::kForWrite) == Tsrn::eOk) {
            part->erase(true);
            part->close();
        }
    }
    if (!gContext)
        return;
    gContext->deferredInstTargets.clear();
    gContext->deferredInstSources.clear();
    gContext->deferredTsMeObjects.clear();
    if (!isInsertKind(gContext->type))
        deleteDeepCloneContextObj();
}

void TsFwEditorReactor::connectExternals()
{
    if (!gContext)
        return;
    DbRefTsMeValArray<TsMeDGrNode>& nodes = gContext->externalNodesToConnect;
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId id = nodes[i].id();
        if (id.isNull() || id.isErased())
            continue;
        TsMeWriteAccess access(id);
        if (auto* depId = TsFwDepId::cast(access.object()))
            depId->makeConnection(nullptr, true);
    }
    nodes.removeAll();
}

void TsFwEditorReactor::settleModelState(TsDbIdMapping&)
{
    TsFwDeepCloneContextObj& c = *gContext;
    const TsDb::DeepCloneType t = c.type;
    auto currentMgr = [&]() -> TsFwDepMgr* {
        if (TsFwDepMgr* m = dcDepMgr())
            return m;
        DbRef<TsFwAppl> appl = TsFwService::appl();
        TsFwAppl* a = resident<TsFwAppl>(appl.id());
        return a ? resident<TsFwDepMgr>(a->depMgr().id()) : nullptr;
    };
    if (t == TsDb::kDcXrefBind || t == TsDb::kDcInsert || t == TsDb::kDcXrefInsert || t == TsDb::kDcInsertCopy ||
        t == TsDb::kDcWblkObjects) {
        if (t == TsDb::kDcWblkObjects)
            for (int i = 0; i < c.deferredExternalNodes.length(); ++i) {
                TsMeWriteAccess access(c.deferredExternalNodes[i].id());
                if (auto* node = TsMeDGrNode::cast(access.object()))
                    node->disconnectNode();
            }
        TsFwDepMgr* m = c.depMgr;
        if (!m || c.toDb == c.fromDb || !hasNamedAppl(c.toDb))
            return;
        int s;
        if (m->updateFailure())
            s = FwModelState::UpdateFailure;
        else if (isBusy(m))
            s = FwModelState::UpdateOnly;
        else {
            s = c.modelStateAtBegin;
            // The sources of the merge: an edited one makes the merged model
            // edited, a busy one makes it update-only.
            if (s != FwModelState::UpdateOnly && hasNamedAppl(c.fromDb)) {
                TsFwDbInfo* info = TsFwDbInfo::getDbInfo(c.fromDb);
                const TsFwDepMgr* d = info ? resident<TsFwDepMgr>(info->getDepMgr()) : nullptr;
                if (d && isBusy(d))
                    s = FwModelState::UpdateOnly;
                else if (d && s == FwModelState::Stable && d->modelState() == FwModelState::Edited)
                    s = FwModelState::Edited;
            }
        }
        if (s == FwModelState::UpdateFailure || s == FwModelState::UpdateOnly || s == FwModelState::Edited)
            changeTo(m, s);
    } else if (t == TsDb::kDcWblock) {
        if (!hasNamedAppl(c.fromDb))
            return;
        TsFwDepMgr* m = currentMgr();
        if (!m || m->hasToolBodyEditedDecorator())
            return;
        int s;
        if (m->updateFailure())
            s = FwModelState::UpdateFailure;
        else if (!c.toolBodyEditedAtBegin &&
                 (c.modelStateAtBegin == FwModelState::Stable || c.modelStateAtBegin == FwModelState::Edited))
            s = m->changedNodes().isEmpty() ? FwModelState::Stable : FwModelState::Edited;
        else
            s = FwModelState::UpdateOnly;
        changeTo(m, s);
        if (c.appl && !c.appl->activePartInst().isValid() && !m->hasPartInstanceInvalidDecorator()) {
            TsMeWriteAccess access(m->objectId());
            auto* state = new TsFwDepMgrStatePartInstInvalid(DbRef__TsFwDepMgr(m->objectId()));
            if (m->changeState(state) != Fw::eOk)
                delete state;
        }
    } else if (t == TsDb::kDcExplode || static_cast<int>(t) == 5 || t > TsDb::kDcWblkObjects) {
        TsFwDepMgr* m = currentMgr();
        if (!m)
            return;
        if (m->updateFailure())
            changeTo(m, FwModelState::UpdateFailure);
        else if (c.toolBodyEditedAtBegin ||
                 (c.modelStateAtBegin != FwModelState::Stable && c.modelStateAtBegin != FwModelState::Edited))
            changeTo(m, FwModelState::UpdateOnly);
    }
}

void TsFwEditorReactor::endDeepClone(TsDbIdMapping& idMap)
{
    if (!gContext)
        return;
    connectExternals();
    // External nodes nobody translated: their clones go.
    TsFwDeepCloneContextObj& c = *gContext;
    for (int i = 0; i < c.deferredExternalNodes.length(); ++i) {
        const TsDbObjectId node = c.deferredExternalNodes[i].id();
        TsDbIdPair pair(node, TsDbObjectId(), true, true, true);
        if (!c.idMap || !c.idMap->compute(pair) || pair.value().isNull())
            continue;
        TsDbObject* clone = nullptr;
        if (tsdbOpenObject(clone, pair.value(), TsDb::kForWrite) == Tsrn::eOk) {
            clone->erase(true);
            clone->close();
        }
        c.idMap->del(node);
    }
    // A wblock from a drawing without the modeller ends here; its context
    // waits for the end of the wblock.
    if (c.type == TsDb::kDcWblock && !hasNamedAppl(c.fromDb))
        return;
    settleModelState(idMap);
    if (!gContext)
        return;
    processClonePairs(gContext->idMap != nullptr ? gContext->idMap : &idMap);
    // The next clone merges each source scope into the global one once again.
    if (gContext->paramMgr != nullptr) {
        TsMeWriteAccess access(gContext->paramMgr->objectId());
        gContext->paramMgr->beginGlobalScopeMerge();
    }
    const TsDb::DeepCloneType t = gContext->type;
    if (!isInsertKind(t) && t != TsDb::kDcWblock)
        deleteDeepCloneContextObj();
    copyFeatureEditability(idMap);
}

void TsFwEditorReactor::copyFeatureEditability(const TsDbIdMapping& idMap)
{
    // A replicated feature is a new node that need not carry its source's
    // extended data: its editability comes over from the source here.
    for (const TsDbIdPair& pair : idMap.pairs()) {
        if (pair.key() == pair.value() || pair.value().isNull())
            continue;
        ResBufList attributes;
        {
            TsDbObject* source = nullptr;
            if (tsdbOpenObject(source, pair.key(), TsDb::kForRead) != Tsrn::eOk)
                continue;
            attributes = source->xData(TsFwFeature::kEditAppName);
            source->close();
        }
        if (attributes.size() < 2) // the application item alone: no attribute
            continue;
        TsDbObject* clone = nullptr;
        if (tsdbOpenObject(clone, pair.value(), TsDb::kForWrite) != Tsrn::eOk)
            continue;
        // The source's list replaces the clone's, so a clone that carried its
        // own copy does not get the attribute twice.
        if (TsFwFeature::cast(clone) != nullptr &&
            DbUtil::validateAppId(clone->database(), TsFwFeature::kEditAppName) == Tsrn::eOk)
            clone->setXData(attributes);
        clone->close();
    }
}

void TsFwEditorReactor::addDeepClonePair(const TsDbObjectId& source, const TsDbObjectId& replacement)
{
    gPairSources.push_back(source);
    gPairReplacements.push_back(replacement);
}

void TsFwEditorReactor::clearClonePairs()
{
    gPairSources.clear();
    gPairReplacements.clear();
}

void TsFwEditorReactor::processClonePairs(TsDbIdMapping* idMap)
{
    std::vector<TsDbObjectId> sources, replacements;
    sources.swap(gPairSources);
    replacements.swap(gPairReplacements);
    for (std::size_t i = 0; i < sources.size() && i < replacements.size(); ++i) {
        TsDbObjectId drop;
        TsDbIdPair pair(sources[i], TsDbObjectId(), false, true, false);
        if (idMap != nullptr && idMap->compute(pair)) {
            drop = !replacements[i].isNull() ? replacements[i] : pair.value();
            idMap->del(sources[i]);
        }
        // A replacement mapped onto itself leaves the map too.
        TsDbIdPair self(drop, TsDbObjectId(), false, true, false);
        if (!drop.isNull() && idMap != nullptr && idMap->compute(self) && self.value() == drop)
            idMap->del(drop);
        TsDbObject* object = nullptr;
        if (!drop.isNull() && tsdbOpenObject(object, drop, TsDb::kForWrite) == Tsrn::eOk) {
            object->erase(true);
            object->close();
        }
    }
}

// --- insert and wblock brackets ------------------------------------------------------

void TsFwEditorReactor::beginInsert(TsDbDatabase* to, const char*, TsDbDatabase* from)
{
    clearClonePairs();
    makeDeepCloneContextObj();
    gContext->toDb = to;
    gContext->fromDb = from;
    gContext->type = TsDb::kDcInsert;
}

void TsFwEditorReactor::beginInsert(TsDbDatabase* to, const TsGeMatrix3d&, TsDbDatabase* from)
{
    beginInsert(to, static_cast<const char*>(nullptr), from);
}

void TsFwEditorReactor::abortInsert(TsDbDatabase*) { deleteDeepCloneContextObj(); }

void TsFwEditorReactor::otherInsert(TsDbDatabase* to, TsDbIdMapping& idMap, TsDbDatabase* from)
{
    if (from == nullptr || to == nullptr || !hasNamedAppl(from))
        return;
    std::vector<TsDbObjectId> sources;
    for (const TsDbIdPair& pair : idMap.pairs())
        if (TsFwPart::cast(tsmePeekObject(pair.key())) != nullptr)
            sources.push_back(pair.key());
    const DbRef<TsFwDepMgr> srcDeps = TsFwAppl::getDepMgr(from);
    const DbRef<TsFwParamMgr> srcParams = TsFwAppl::getParamMgr(from);
    const DbRef<TsFwDepMgr> dstDeps = TsFwAppl::getDepMgr(to);
    TsFwParamMgr* made = dcParamMgr(nullptr, true);
    const DbRef<TsFwParamMgr> dstParams(made ? made->objectId() : TsFwAppl::getParamMgr(to).id());
    std::vector<TsDbObjectId> done;
    auto isDone = [&](const TsDbObjectId& id) { return std::find(done.begin(), done.end(), id) != done.end(); };
    auto cloneOf = [&](const TsDbObjectId& id) {
        TsDbIdPair pair(id, TsDbObjectId(), false, true, false);
        return idMap.compute(pair) ? pair.value() : TsDbObjectId();
    };
    for (const TsDbObjectId& p : sources) {
        if (isDone(p))
            continue;
        const TsDbObjectId pc = cloneOf(p);
        const DbRef<TsFwPart> part(p, TsDb::kForRead);
        if (pc.isNull() || !part.isOpen())
            continue;
        DbRefTsMeValArray<TsFwPart> tools;
        part->getToolBodies(tools);
        for (int i = tools.length() - 1; i >= 0; --i) {
            const TsDbObjectId b = tools[i].id();
            if (b.isNull() || isDone(b))
                continue;
            const TsDbObjectId bc = cloneOf(b);
            if (bc.isNull()) {
                const TsDbObjectId kept = getPartFromMap(b);
                if (!kept.isNull()) {
                    done.push_back(b);
                    done.push_back(kept);
                }
                continue;
            }
            if (const DbRef<TsFwPart> tool(b, TsDb::kForRead); tool.isOpen())
                tool->replicatePart(bc, srcDeps, srcParams, dstDeps, dstParams);
            done.push_back(b);
            done.push_back(bc);
        }
        part->replicatePart(pc, srcDeps, srcParams, dstDeps, dstParams);
        done.push_back(p);
        done.push_back(pc);
    }
}

void TsFwEditorReactor::endInsert(TsDbDatabase* to)
{
    // The insert replicated its parts after its clone ended: what they left
    // for the end of the clone runs now.
    tsmeRunEndOfDeepCloneQueue();
    if (gContext && gContext->depMgr) {
        // Bridge nodes the insert brought join their manager's bridge map.
        TsMeDGrNodeTsMeDbRefArray bridges;
        if (gContext->idMap != nullptr)
            for (const TsDbIdPair& pair : gContext->idMap->pairs()) {
                DbRef__TsFwPart body;
                TsDbObjectId mgr;
                {
                    const DbRef<TsFwBridgeNode> node(pair.value(), TsDb::kForRead);
                    if (!node.isOpen())
                        continue;
                    body = node->body();
                    mgr = node->depMgrId();
                }
                TsMeWriteAccess access(mgr);
                if (auto* owner = TsFwDepMgr::cast(access.object()))
                    owner->externalizePart(body, DbRef__TsFwDepNode(pair.value()));
                bridges.append(DbRef<TsMeDGrNode>(pair.value()));
            }
        connectExternals();
        // References the insert brought are refreshed; without any, the bridges
        // stand for parts of drawings that are not here: their users are suppressed.
        TsDbObjectIdArray xrefs;
        const TsMeInsertContext* insert = TsMeInsertContext::forDatabase(to);
        if (insert != nullptr && insert->getXrefs(xrefs) > 0) {
            refreshXrefs(xrefs, 0, 1);
        } else if (!bridges.isEmpty()) {
            TsMeWriteAccess access(gContext->depMgr->objectId());
            gContext->depMgr->unload(bridges, true);
        }
        TsMeWriteAccess access(gContext->depMgr->objectId());
        gContext->depMgr->updateModel(1, 1, nullptr);
    }
    deleteDeepCloneContextObj();
}

void TsFwEditorReactor::beginWblockObjects(TsDbDatabase* from, TsDbIdMapping&)
{
    if (!gContext)
        return;
    TsFwDeepCloneContextObj& c = *gContext;
    c.fromDb = from;
    if (!hasNamedAppl(from))
        return;
    TsFwDbInfo* dest = TsFwDbInfo::getDbInfo(c.toDb);
    if (!dest)
        return;
    c.scope = TsMeDatabase::getScope(c.toDb);
    useApplOf(c, c.toDb);
}

void TsFwEditorReactor::abortWblock(TsDbDatabase*)
{
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())) {
        info->staticData().stagsToXlate().clear();
        info->staticData().otagsToXlate().clear();
        info->staticData().mtagsToXlate().clear();
    }
}

void TsFwEditorReactor::endWblock(TsDbDatabase*)
{
    if (!gContext)
        return;
    connectExternals();
    if (gContext->idMap != nullptr)
        TsFwPart::translateAttributes(*gContext->idMap);
    deleteDeepCloneContextObj();
}
