/*
 * Answers queries and carries out changes on parts, features, tables and the model state for
 * callers that hold only object ids and databases. An id or database is turned into an open object
 * through Opened, DbRef or a peek, the object does the work, and the outcome goes back as a TsMe
 * status, a flag or a count. Active-part work goes either to the application object of a given
 * database or to the host application object of the current document. Sketch lookup, loft sections
 * and thread interference run through function pointers kept in file-level variables, so their
 * setters must be called before those paths do anything.
 */
#include "app/TsFwInternalApi.h"

#include "app/BlockRecordIterator.h"

#include "app/FwCommandHandlers.h"
#include "app/FwModellerInterface.h"
#include "params/CEQAssistant.h"
#include "select/FwAssociateToPrompt.h"
#include "app/FwSectionLines.h"
#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwService.h"
#include "depmgr/FwUpdateCommands.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateToolBodyEdited.h"
#include "feature/FwCombineQueries.h"
#include "feature/TsFwFeature.h"
#include "feature/TsFwFeatureDisplay.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamVersion.h"
#include "params/TsFwTableSection.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <kd/HatchPattern.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsRxDictionary.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbBody.h>
#include <tsdb/entities/TsDbExtents.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsImService.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeRestoreMgr.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStateMgr.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnSysVars.h>
#include <tsme/TsMeXInPlaceEdit.h>
#include <tsrn/TsRnCommandRunner.h>

#include <gkr/api.h>

#include <algorithm>

namespace {

// A null database stands for the working database of the current document, so callers may pass
// null to mean the drawing being worked on.
TsDbDatabase* orWorking(TsDbDatabase* db) { return db ? db : TsMeService::currentDoc().workingDatabase(); }

// The current document's host application object (recomputed when its cached
// reference is null).
TsDbObjectId hostApplId()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return info ? info->getHostAppl().id() : TsDbObjectId();
}

// An object of class T opened for read, or nothing; the open status tells why.
template <class T>
struct Opened {
    // Three outcomes leave the object pointer null: a null id, a failed open, and an object of
    // another class. Only the last gives eNotThatKindOfClass, which lets a caller tell a wrong
    // kind from an id that does not open.
    explicit Opened(const TsDbObjectId& id, TsDb::OpenMode mode = TsDb::kForRead)
    {
        if (id.isNull()) {
            status = Tsrn::eNullObjectId;
            return;
        }
        TsDbObject* obj = nullptr;
        status = tsdbOpenObject(obj, id, mode);
        if (status != Tsrn::eOk)
            return;
        object = T::cast(obj);
        if (!object) {
            // The object did open, but the pointer is null after the failed cast, so the
            // destructor will not close it. It has to be closed here or it would stay open.
            obj->close();
            status = Tsrn::eNotThatKindOfClass;
        }
    }
    // Closes only what the constructor kept. The scope of an Opened is therefore the time its
    // object stays open, and callers use inner braces to end it early.
    ~Opened()
    {
        if (object)
            object->close();
    }
    // Two copies would hold the same pointer and close the object twice, so copying is ruled out.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    T* object = nullptr;
    Tsrn::ErrorStatus status = Tsrn::eOk;
};

// 1033 for an object of an unloaded external reference, else 1008: the answer
// to an id that does not open as what the operation needs.
int wrongObject(const TsDbObjectId& id)
{
    // The id of an unloaded reference has lost its drawing.
    return !id.isNull() && id.database() == nullptr ? TsMe::eInUnloadedXref : TsMe::eWrongObject;
}

DbRef<TsFwDepMgr> depMgrOf(TsDbDatabase* db) { return TsFwAppl::getDepMgr(orWorking(db)); }

// Runs a query on the manager of a database while it is open for read, and gives the fallback when
// no manager opens. The fallback has the type the query returns, which is why callers write 0L
// beside lambdas that return long.
template <class F>
auto withDepMgr(TsDbDatabase* db, F f, decltype(f(std::declval<TsFwDepMgr&>())) fallback)
{
    DbRef<TsFwDepMgr> mgr(depMgrOf(db).id(), TsDb::kForRead);
    return mgr.isOpen() ? f(*mgr.operator->()) : fallback;
}

// The in-place-edit extension of an object's class, when it has one.
TsMeXInPlaceEdit* inPlaceEditOf(const TsDbObject* object)
{
    return object != nullptr ? TsMeXInPlaceEdit::cast(object->isA()->queryX(TsMeXInPlaceEdit::desc())) : nullptr;
}

// The active part instance of the current document's host application object.
TsFwPartInstance hostActiveInstance()
{
    DbRef<TsFwAppl> appl(hostApplId(), TsDb::kForRead);
    return appl.isOpen() ? appl->activePartInst() : TsFwPartInstance();
}

// True when the manager of `db` (or, while the active part lies in a drawing
// edited in place, of the host drawing) has tool bodies open; their number.
long editedToolBodies(TsDbDatabase* db)
{
    // An active decorator counts as at least one body: with the decorator on and a reported number
    // of 0 the result is 1. Without the decorator the reported number is not asked for and the
    // result is 0.
    const long own = withDepMgr(
        db, [](TsFwDepMgr& m) { return m.hasToolBodyEditedDecorator() ? std::max(1L, m.nbrEditedToolBodies()) : 0L; },
        0L);
    if (own > 0)
        return own;
    const TsMeDoc doc = TsMeService::currentDoc();
    TsDbDatabase* host = doc.hostDatabase();
    const TsFwPartInstance active = hostActiveInstance();
    TsDbDatabase* partDb = active.part().id().database();
    // The host's manager is asked only when the active part lies in another drawing than the host
    // and that drawing is in state 1. If the part is in the host itself, the answer is 0 here,
    // even when the database asked about was a different one.
    if (!host || !partDb || partDb == host || TsMeStateMgr::state(partDb) != 1)
        return 0;
    return withDepMgr(
        host, [](TsFwDepMgr& m) { return m.hasToolBodyEditedDecorator() ? std::max(1L, m.nbrEditedToolBodies()) : 0L; },
        0L);
}

void copyPath(const std::vector<TsDbObjectId>& from, TsDbObjectIdArray& to) { to.assign(from.begin(), from.end()); }

// Common body of the part-making methods. The output id is null unless a part was really made, and
// with abortOnFailure set a failure also aborts the running command through the application
// object.
int makePart(const TsDbObjectId& object, int noCentring, TsDbObjectId& part, int componentize, bool abortOnFailure)
{
    part = TsDbObjectId();
    // The last two arguments go in the opposite order to this function's own parameters:
    // componentize comes before noCentring. Both are ints, so a swap would compile without
    // complaint.
    const Fw::Status status = makeNewPartFromObject(object, part, componentize, noCentring);
    // A good status with a null id still counts as a failure, so both are tested.
    if (status == Fw::eOk && !part.isNull())
        return TsMe::eOk;
    part = TsDbObjectId();
    if (abortOnFailure) {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(nullptr).id(), TsDb::kForRead);
        if (appl.isOpen())
            appl->abortCommand();
    }
    return TsMe::eNoNewPart;
}

// The part of the object: a feature's, a feature display's feature's, a part itself.
TsFwInternalApi::SketchOfEntity gSketchOfEntity = nullptr;

// Tries the object as a part, then as a feature, then as a feature display, and returns a null id
// for anything else or for an id that does not open.
TsDbObjectId partOf(const TsDbObjectId& object)
{
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, object, TsDb::kForRead) != Tsrn::eOk)
        return {};
    TsDbObjectId part;
    if (TsFwPart::cast(obj))
        part = object;
    else if (TsFwFeature* feature = TsFwFeature::cast(obj))
        part = feature->part().id();
    else if (TsFwFeatureDisplay* display = TsFwFeatureDisplay::cast(obj)) {
        // The feature's id is read while the display is open, then the display is closed before
        // the feature is opened. This branch returns by itself because the shared close below
        // would close the display a second time.
        const TsDbObjectId featureId = display->feature().id();
        obj->close();
        Opened<TsFwFeature> feature(featureId);
        return feature ? feature->part().id() : TsDbObjectId();
    }
    obj->close();
    return part;
}

} // namespace

TsImService* TsFwInternalApi::service()
{
    // Only a successful lookup is remembered. While the service is not registered the member stays
    // null, and each call searches the dictionary again.
    if (mService)
        return mService;
    TsRxDictionary* services = tsrxServiceDictionary();
    mService = services ? TsImService::cast(services->at("FormwellServices")) : nullptr;
    return mService;
}

bool TsFwInternalApi::hasMutableActivePart(TsDbDatabase* db)
{
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(orWorking(db)).id(), TsDb::kForRead);
    return appl.isOpen() && appl->mutableActivePart();
}

// Reads the path from the application object of the given database, unlike activePartInstancePath,
// which asks the host application object of the current document. On eFail the output may still
// hold the single null id of a cleared part, so callers must go by the status.
int TsFwInternalApi::activePartPath(TsDbDatabase* db, TsDbObjectIdArray& path)
{
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(orWorking(db)).id(), TsDb::kForRead);
    if (!appl.isOpen())
        return TsMe::eFail;
    copyPath(appl->activePartInst().idArray(), path);
    // A cleared active part keeps a path of one null id: no path.
    return path.empty() || path.front().isNull() ? TsMe::eFail : TsMe::eOk;
}

int TsFwInternalApi::activePartInstancePath(TsDbObjectIdArray& path)
{
    // The validity test leaves visibility out, so a hidden active part still gives its path. An
    // invalid instance empties the output before failing.
    const TsFwPartInstance active = hostActiveInstance();
    if (!active.isValidIgnoreVisibility()) {
        path.clear();
        return TsMe::eFail;
    }
    copyPath(active.idArray(), path);
    return path.empty() ? TsMe::eFail : TsMe::eOk;
}

int TsFwInternalApi::clearActivePart(TsDbDatabase* db)
{
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(orWorking(db)).id(), TsDb::kForWrite);
    if (!appl.isOpen())
        return TsMe::eFail;
    appl->clearActivePart();
    return TsMe::eOk;
}

// Makes the part instance named by a path active, ending a running edit first if there is one. The
// path starts with the part and goes on with the references that hold it. With no valid active
// instance it either sets the path directly or starts an edit; otherwise it ends the current edit
// and then starts the new one.
int TsFwInternalApi::setActivePartPath(const TsDbObjectIdArray& path, int flag, int direct)
{
    // A path is made active through the part's in-place-edit extension: a
    // path into a reference starts the edit of that reference in place.
    if (path.empty() || path.front().isNull())
        return TsMe::eFail;
    TsMeXInPlaceEdit* edit = nullptr;
    {
        Opened<TsFwPart> part(path.front());
        if (!part)
            return part.status == Tsrn::eNotThatKindOfClass ? TsMe::eWrongObject : wrongObject(path.front());
        // The extension belongs to the object's class, so the pointer is still used after the part
        // is closed at the end of this block.
        edit = inPlaceEditOf(part.object);
    }
    if (edit == nullptr)
        return TsMe::eFail;
    // The check works on its own copy, so whatever it does to the array reaches neither the
    // caller's path nor the target given to startEdit.
    TsDbObjectIdArray checked = path;
    if (const TsMe::Status st = edit->isEditable(checked, flag != 0); st != TsMe::eOk)
        return st;
    TsDbObjectIdArray current;
    const bool hasCurrent = activePartInstancePath(current) == TsMe::eOk && !current.empty();
    // A mirror transforms each part once: making its own path active again is no change.
    if (hasCurrent && current == path && TsRnCommandRunner::current() == "KVMIRROR")
        return TsMe::eOk;
    TsDbObjectIdArray target = path;
    if (!hasCurrent) {
        // The direct way is taken on request, or when the path has more than one id and the host's
        // active instance already names the same part although it is not valid as an instance. For
        // a path of a part alone, with direct at 0, an edit is started instead.
        if (direct != 0 || (path.size() > 1 && hostActiveInstance().part().id() == path.front())) {
            DbRef<TsFwAppl> appl(hostApplId(), TsDb::kForWrite);
            if (!appl.isOpen())
                return TsMe::eFail;
            appl->setActivePart(TsFwPartInstance(DbRef<TsFwPart>(path.front()), path), 0);
            return TsMe::eOk;
        }
        return edit->startEdit(target, true);
    }
    TsMeXInPlaceEdit* running = nullptr;
    {
        // The edit to be ended belongs to the part that is active now, which may be of another
        // class than the new one, so its extension is looked up separately from the new part's.
        Opened<TsFwPart> part(current.front());
        running = part ? inPlaceEditOf(part.object) : nullptr;
    }
    if (running == nullptr)
        return TsMe::eFail;
    // Ending comes before starting, and a refusal to end is returned at once, leaving the new edit
    // unstarted.
    if (const TsMe::Status st = running->endEdit(current, false); st != TsMe::eOk)
        return st;
    return edit->startEdit(target, true);
}

// The request goes to the host application object of the current document, while the database
// given is the one to be edited. A document without info, or an application object that does not
// open, gives eFail.
int TsFwInternalApi::startXrefEdit(TsDbDatabase* db, int flag)
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (info == nullptr)
        return TsMe::eFail;
    DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
    return appl.isOpen() ? appl->startXrefEdit(db, flag != 0) : TsMe::eFail;
}

int TsFwInternalApi::endXrefEdit(int flag)
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (info == nullptr)
        return TsMe::eFail;
    DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
    return appl.isOpen() ? appl->endXrefEdit(flag != 0) : TsMe::eFail;
}

bool TsFwInternalApi::isModelStable(TsDbDatabase* db)
{
    TsMeDbAccess access(2, 2);
    DbRef<TsFwDepMgr> mgr(depMgrOf(db).id(), TsDb::kForRead);
    if (!mgr.isOpen())
        return true;
    // A state of Stable is not enough: while the tool body decorator is present the model counts
    // as unstable. A database whose manager does not open has already been answered as stable
    // above.
    return mgr->modelState() == FwModelState::Stable && !mgr->hasToolBodyEditedDecorator();
}

bool TsFwInternalApi::isInTransientUpdateState(TsDbDatabase* db)
{
    return withDepMgr(db, [](TsFwDepMgr& m) { return m.isInTransientUpdateState() != 0; }, false);
}

bool TsFwInternalApi::isSketchAllowed(const TsDbObjectId&)
{
    // The model states' sketch rule is not built: no sketch is allowed here.
    return false;
}

int TsFwInternalApi::modelState(TsDbDatabase* db)
{
    // A drawing without a manager is stable.
    return withDepMgr(db, [](TsFwDepMgr& m) { return static_cast<int>(m.modelState()); },
                      static_cast<int>(FwModelState::Stable));
}

// Asks the manager for the state meant for commands, a separate query from modelState. The
// messages of echoNotAllowedInCurrentState and the test in isEditingExternalToolBody rest on this
// one.
int TsFwInternalApi::modelStateForCommands(TsDbDatabase* db)
{
    return withDepMgr(db, [](TsFwDepMgr& m) { return static_cast<int>(m.modelStateForCommands()); },
                      static_cast<int>(FwModelState::Stable));
}

int TsFwInternalApi::externalizePart(const TsDbObjectId& part)
{
    Opened<TsFwPart> p(part);
    if (!p)
        return wrongObject(part);
    return TsMe::eNotSupported;
}

// Queues the base node of each usable part and then runs one model update for them all. Null ids,
// objects that are not parts and parts without a base are passed over; for a null id, a feature
// and a good part, one node is queued.
int TsFwInternalApi::updateParts(const TsDbObjectIdArray& parts, int resetParts)
{
    const TsDbObjectId current = TsFwAppl::getDepMgr(nullptr).id();
    bool queued = false;
    for (const TsDbObjectId& id : parts) {
        if (id.isNull())
            continue;
        TsDbObjectId base;
        {
            // The part is open only long enough to read its base id, and it is closed before the
            // node is opened for write.
            Opened<TsFwPart> part(id);
            if (!part)
                continue;
            base = part->base().id();
        }
        if (base.isNull())
            continue;
        DbRef<TsFwDepNode> node(base, TsDb::kForWrite);
        // Only nodes of the working database's manager are queued, because that is the manager
        // updated below. A part from another drawing is skipped without an error.
        if (!node.isOpen() || node->getDepMgr().id() != current)
            continue;
        node->queueForUpdate();
        queued = true;
    }
    // With nothing queued there is nothing to update, and the call succeeds without touching the
    // model.
    if (!queued)
        return TsMe::eOk;
    DbRef<TsFwDepMgr> mgr(current, TsDb::kForWrite);
    if (!mgr.isOpen())
        return TsMe::eFail;
    return mgr->updateModel(resetParts, 0, nullptr) == Fw::eOk ? TsMe::eOk : TsMe::eFail;
}

int TsFwInternalApi::updateModel(int enterUpdateAll, int resetParts, int report, int eraseFailures)
{
    return FwUpdateCommands::internalUpdate(enterUpdateAll != 0, resetParts, report, eraseFailures != 0);
}

// Does its work only when the configuration value is not 0 and the document's static data asks for
// a deep update. Otherwise it returns eOk without refreshing anything.
int TsFwInternalApi::updateExternalConstraints(int flag)
{
    if (TsMeService::config("Assembly", "Update External Constraints") == 0)
        return TsMe::eOk;
    TsMeDoc doc = TsMeService::currentDoc();
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc);
    if (info == nullptr || !info->staticData().deepUpdateRequired())
        return TsMe::eOk;
    TsDbObjectIdArray terminals;
    doc.restoreMgr().getXrefTerminals(terminals);
    TsFwEditorReactor::refreshXrefs(terminals, 1, flag);
    // The request is cleared after the refresh, so further calls return early until something sets
    // it again.
    info->staticData().setDeepUpdateRequired(false);
    return TsMe::eOk;
}

void TsFwInternalApi::echoNotAllowedInCurrentState(const char* command)
{
    TsFwAppl::echoNotAllowedInCurrentState(command ? command : "", modelStateForCommands(nullptr));
}

int TsFwInternalApi::partOfObject(const TsDbObjectId& object, TsDbObjectId& part)
{
    part = TsDbObjectId();
    TsDbObject* obj = nullptr;
    // This first open serves only to sort out the errors. An id that does not open gets the answer
    // of wrongObject, while an object that opens but leads to no part ends in eFail.
    if (object.isNull() || tsdbOpenObject(obj, object, TsDb::kForRead) != Tsrn::eOk)
        return wrongObject(object);
    // The object must be closed here because partOf opens it again by its id.
    obj->close();
    part = partOf(object);
    // An entity a sketch was built from gives the sketch's part.
    if (part.isNull() && gSketchOfEntity != nullptr) {
        // The registered function is asked only when the direct search found nothing. The sketch
        // it names then goes through partOf like any other feature.
        const TsDbObjectId sketch = gSketchOfEntity(object);
        if (!sketch.isNull())
            part = partOf(sketch);
    }
    return part.isNull() ? TsMe::eFail : TsMe::eOk;
}

// Registers the lookup that partOfObject falls back on. Passing null switches the fallback off.
void TsFwInternalApi::setSketchOfEntity(SketchOfEntity find) { gSketchOfEntity = find; }

// Adds to what the array already holds, so a caller who wants only this result must pass an empty
// one. A database without a manager adds nothing and still gives eOk.
int TsFwInternalApi::getAllParts(TsDbObjectIdArray& parts, TsDbDatabase* db, int unconsumedOnly, int modelSpaceOnly)
{
    DbRef<TsFwDepMgr> mgr(depMgrOf(db).id(), TsDb::kForWrite);
    if (!mgr.isOpen())
        return TsMe::eOk;
    TsFwDepMgr::PartArray found;
    // The flags are compared with 1 and not merely tested for non-zero, so a value of 2 acts like
    // 0.
    mgr->getAllParts(found, unconsumedOnly == 1 ? 1 : 0, modelSpaceOnly == 1 ? 1 : 0);
    for (int i = 0; i < found.length(); ++i)
        parts.push_back(found[i].id());
    return TsMe::eOk;
}

void TsFwInternalApi::instanceTransform(const TsDbObjectIdArray& path, TsGeMatrix3d& transform)
{
    transform.setToIdentity();
    if (path.empty())
        return;
    // The caller's path ends with the part, but TsFwPartInstance takes the part first. A path of
    // reference then part is turned into part then reference. Paths from activePartInstancePath
    // already start with the part and would have to be reversed before being passed in.
    std::vector<TsDbObjectId> reversed(path.rbegin(), path.rend());
    TsFwPartInstance instance(DbRef<TsFwPart>(reversed.front()), reversed);
    // The instance works out its transform here, and the next line reads it. An empty path has
    // returned earlier with the identity.
    instance.updateTransform();
    instance.transform(transform);
}

// Looks at the target side of each id pair and adds those that are parts and not erased. The
// search through the array keeps an id from being added twice, including ids the caller had put
// there before.
int TsFwInternalApi::partsInIdMapping(const TsDbIdMapping& mapping, TsDbObjectIdArray& parts)
{
    for (TsDbIdMappingIter it(mapping); !it.done(); it.next()) {
        TsDbIdPair pair;
        it.getMap(pair);
        Opened<TsFwPart> part(pair.value());
        if (part && !part->isErased() && std::find(parts.begin(), parts.end(), pair.value()) == parts.end())
            parts.push_back(pair.value());
    }
    return TsMe::eOk;
}

int TsFwInternalApi::outermostInstanceReference(const TsDbObjectId& part, TsDbObjectId& reference)
{
    reference = TsDbObjectId();
    {
        // Opened only to check that the id is a part, and closed again before the instance search
        // below uses it.
        Opened<TsFwPart> p(part);
        if (!p)
            return TsMe::eFail;
    }
    TsFwPartInstance instance;
    if (!FwModellerInterface::findAnyPartInst(DbRef<TsFwPart>(part), instance) || instance.idArray().empty())
        return TsMe::eFail;
    // Instance paths run from the part outwards, so the last id is the outermost reference. If the
    // path holds a single id, that same id is returned.
    reference = instance.idArray().back();
    return TsMe::eOk;
}

// Counts the parts in model space that hold real content, stopping at two, so a result of 2 means
// two or more. With firstOnly set, the first part that is not erased gives 1 whatever its features
// are.
int TsFwInternalApi::countModelSpaceParts(TsDbDatabase* db, int firstOnly)
{
    db = orWorking(db);
    if (!db)
        return 0;
    std::vector<TsDbObjectId> entities;
    {
        TsDbBlockTableRecord* space = nullptr;
        if (tsdbOpenObject(space, db->modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
            return 0;
        // The ids are collected first and the block record is closed, so that no part is opened
        // while the record is still being walked.
        BlockRecordIterator it(space);
        space->close();
        // Without a usable iterator the answer is 5000, which lies outside the 0 to 2 of a normal
        // count.
        if (it.status() != Tsrn::eOk)
            return 5000;
        for (TsDbBlockTableRecordIterator* i = it.iterator(); !i->done(); i->step())
            entities.push_back(i->objectId());
    }
    int count = 0;
    for (const TsDbObjectId& id : entities) {
        Opened<TsFwPart> part(id);
        if (!part || part->isErased())
            continue;
        if (firstOnly)
            return 1;
        const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
        bool hasSketch = false;
        // If the sketch class is not registered the loop below does not run, and parts are then
        // judged only by their feature number and whether they are materialized.
        const TsRxClass* sketch = tsrxClassByName("TsFwSketchFeat");
        for (int i = 0; sketch && i < features.length() && !hasSketch; ++i) {
            Opened<TsFwFeature> f(features[i].id());
            hasSketch = f && f->isKindOf(sketch);
        }
        // A part counts if it has a sketch, or if it is materialized with more than one feature. A
        // materialized part with a single feature that is no sketch does not count; the same part
        // with two features does.
        if ((features.length() > 1 && part->isMaterialized()) || hasSketch)
            if (++count >= 2)
                break;
    }
    return count;
}

std::uint8_t TsFwInternalApi::editHatchSettings(CWnd* parent)
{
    HatchPattern pattern;
    pattern.initTSRNHatchPattern();
    CHatchPatternDlg dialog(parent);
    dialog.setHatchPattern(pattern);
    if (dialog.DoModal() != IDOK)
        return 0;
    const HatchPattern& chosen = dialog.getHatchPattern();
    // The host's answers are not looked at: the dialog checked the values.
    resbuf rb{};
    // The one buffer is used for all the variables. Its type tag must be changed together with the
    // union member that is filled, so the tag is set again before the short and before the string.
    rb.restype = TSRT_REAL;
    rb.resval.rreal = chosen.scale;
    tsedSetVar("HPSCALE", &rb);
    rb.resval.rreal = chosen.angle;
    tsedSetVar("HPANG", &rb);
    rb.resval.rreal = chosen.spacing;
    tsedSetVar("HPSPACE", &rb);
    rb.restype = TSRT_SHORT;
    rb.resval.rint = chosen.doubleHatch ? 1 : 0;
    tsedSetVar("HPDOUBLE", &rb);
    // A local copy, because rstring needs a writable character pointer and the chosen pattern is
    // const. The copy has to live until the variable is set.
    std::string name = chosen.name;
    rb.restype = TSRT_STR;
    rb.resval.rstring = name.data();
    tsedSetVar("HPNAME", &rb);
    return 1;
}

void TsFwInternalApi::unsuppressPartNodes(const TsDbObjectId& part, int includeToolBodies, int withAffected)
{
    Opened<TsFwPart> p(part, TsDb::kForWrite);
    if (p)
        p->unsuppressNodes(includeToolBodies != 0, withAffected != 0);
}

int TsFwInternalApi::setSuppressColor(int, int) { return TsMe::eNotSupported; }

int TsFwInternalApi::getSuppressColor(TsDbDatabase*) { return TsMe::eNotSupported; }

bool TsFwInternalApi::isEmptyDefaultPart(const TsDbObjectId& part)
{
    Opened<TsFwPart> p(part);
    return p && p->emptyDefaultPart();
}

bool TsFwInternalApi::isPartMaterialized(const TsDbObjectId& part)
{
    Opened<TsFwPart> p(part);
    return p && p->isMaterialized();
}

namespace {
TsFwInternalApi::LoftSections gLoftSections = nullptr;
} // namespace

// Registers the reader behind both loft section methods. Until it is set, or after null is passed,
// they return eNotSupported with an empty array.
void TsFwInternalApi::setLoftSections(LoftSections read) { gLoftSections = read; }

// Reads all sections into a separate array and passes on only those of the loop class, in their
// original order. If reading fails the status is returned and the output is empty.
int TsFwInternalApi::loftLoopCrossSections(const TsDbObjectId& loft, TsDbObjectIdArray& sections)
{
    sections.clear();
    TsDbObjectIdArray all;
    const int st = loftCrossSections(loft, all);
    if (st != TsMe::eOk)
        return st;
    const TsRxClass* loop = tsrxClassByName("TsFwLoopUiObj");
    for (const TsDbObjectId& id : all) {
        TsDbObject* o = nullptr;
        // Without the loop class each id is skipped, and the result is an empty array with eOk.
        // Ids that do not open are left out in the same way.
        if (loop == nullptr || tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        if (o->isKindOf(loop))
            sections.push_back(id);
        o->close();
    }
    return TsMe::eOk;
}

int TsFwInternalApi::loftCrossSections(const TsDbObjectId& loft, TsDbObjectIdArray& sections)
{
    sections.clear();
    return gLoftSections != nullptr ? gLoftSections(loft, sections) : TsMe::eNotSupported;
}

int TsFwInternalApi::activePartSketchCount()
{
    const TsFwPartInstance active = hostActiveInstance();
    Opened<TsFwPart> part(active.part().id());
    if (!part)
        return 0;
    const TsRxClass* sketch = tsrxClassByName("TsFwSketchFeat");
    int count = 0;
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    for (int i = 0; sketch && i < features.length(); ++i) {
        Opened<TsFwFeature> f(features[i].id());
        // Sketches already consumed by another feature are left out: three sketch features with
        // one of them consumed give 2. countModelSpaceParts does not make this distinction.
        if (f && f->isKindOf(sketch) && !f->isFlagBitOn(TsFwFeature::kConsumed))
            ++count;
    }
    return count;
}

int TsFwInternalApi::featureExtents(const TsDbObjectId& feature, TsDbExtents& extents)
{
    Opened<TsFwFeature> f(feature);
    if (!f)
        return wrongObject(feature);
    f->getGeomExtents(extents);
    return TsMe::eOk;
}

int TsFwInternalApi::deleteFeature(const TsDbObjectId& feature, int)
{
    Opened<TsFwFeature> f(feature);
    if (!f)
        return wrongObject(feature);
    return TsMe::eNotSupported;
}

// Queues nodes for erasing; the erasing itself is not done in this loop. Null ids, ids from
// another database and objects that are not nodes are skipped without affecting the result.
int TsFwInternalApi::eraseNodes(TsDbDatabase* db, const TsDbObjectIdArray& nodes)
{
    db = orWorking(db);
    int result = TsMe::eOk;
    for (const TsDbObjectId& id : nodes) {
        if (id.isNull() || id.database() != db)
            continue;
        Opened<TsFwDepNode> node(id, TsDb::kForWrite);
        // One refusal turns the result into eFail, but the remaining nodes are still queued, so a
        // failure does not mean that nothing was done.
        if (node && node->queueForErase() != Fw::eOk)
            result = TsMe::eFail;
    }
    return result;
}

namespace {

// The stored instance's path into `path` (replacing what it held); 1008 for
// anything but a combine that opens, `path` then left alone.
int instancePath(bool (*query)(const TsDbObjectId&, TsFwPartInstance&), const TsDbObjectId& combine,
                 TsDbObjectIdArray& path)
{
    TsFwPartInstance instance;
    if (combine.isNull() || !query(combine, instance))
        return TsMe::eWrongObject;
    const std::vector<TsDbObjectId>& ids = instance.idArray();
    path.assign(ids.begin(), ids.end());
    return TsMe::eOk;
}

// The instance a path names: its first entry must be a part.
bool instanceOfPath(const TsDbObjectIdArray& path, TsFwPartInstance& out)
{
    if (path.empty() || TsFwPart::cast(tsmePeekObject(path.front())) == nullptr)
        return false;
    // The ids are copied into a vector of their own, so the instance does not depend on the
    // caller's array. The transform is brought up to date before the instance is handed out.
    out = TsFwPartInstance(DbRef<TsFwPart>(path.front()), std::vector<TsDbObjectId>(path.begin(), path.end()));
    out.updateTransform();
    return true;
}

} // namespace

int TsFwInternalApi::toolBodyInstPath(const TsDbObjectId& combine, TsDbObjectIdArray& path)
{
    return instancePath(&FwCombineQueries::toolBodyInst, combine, path);
}

// The path must start with the part, which is the order toolBodyInstPath gives. Past that check,
// the returned status is that of FwCombineQueries.
int TsFwInternalApi::setToolPartInstance(const TsDbObjectId& combine, const TsDbObjectIdArray& path, int flag1,
                                         int flag2)
{
    TsFwPartInstance instance;
    if (!instanceOfPath(path, instance))
        return TsMe::eWrongObject;
    return FwCombineQueries::setToolBodyInst(combine, instance, flag1 != 0, flag2 != 0);
}

int TsFwInternalApi::blankBodyInstPath(const TsDbObjectId& combine, TsDbObjectIdArray& path)
{
    return instancePath(&FwCombineQueries::blankBodyInst, combine, path);
}

int TsFwInternalApi::setBasePartInstance(const TsDbObjectId& combine, const TsDbObjectIdArray& path)
{
    TsFwPartInstance instance;
    if (!instanceOfPath(path, instance))
        return TsMe::eWrongObject;
    return FwCombineQueries::setBlankBodyInst(combine, instance);
}

namespace {

// The table's versions (its master section's) and the active one.
int tableVersions(const TsDbObjectId& tableId, TsDbObjectId& table, TsDbObjectIdArray& versions,
                  TsDbObjectId& active)
{
    const auto* t = TsFwMetaTable::cast(tsmePeekObject(tableId));
    if (t == nullptr)
        return TsMe::eWrongObject;
    table = tableId;
    versions.clear();
    active = TsDbObjectId();
    // A table whose master section cannot be read still succeeds, with no versions and a null
    // active id. Callers must therefore not take eOk to mean that an active version exists.
    if (const auto* master = TsFwTableSection::cast(tsmePeekObject(t->masterSection().id()))) {
        for (const TsDbObjectId& v : master->versions())
            versions.push_back(v);
        active = master->activeVersion();
    }
    return TsMe::eOk;
}

// The write access lasts for the whole function, so the update runs while it is held. An id that
// is not a table is ignored.
void updateTable(const TsDbObjectId& id)
{
    TsMeWriteAccess access(id);
    if (auto* t = TsFwMetaTable::cast(access.object()))
        t->update(0);
}

} // namespace

int TsFwInternalApi::partTableVersions(const TsDbObjectId& part, TsDbObjectId& table, TsDbObjectIdArray& versions,
                                       TsDbObjectId& active)
{
    if (TsFwPart::cast(tsmePeekObject(part)) == nullptr)
        return TsMe::eWrongObject;
    const DbRef<TsFwPart> p(part, TsDb::kForRead);
    const TsFwPart* open = p.isOpen() ? p.get() : nullptr;
    // Only a part driven by a table goes on; any other part gets eWrongObject, and the three
    // outputs keep what they held.
    if (open == nullptr || !open->isTableDriven())
        return TsMe::eWrongObject;
    return tableVersions(open->table().id(), table, versions, active);
}

int TsFwInternalApi::versionName(const TsDbObjectId& version, std::string& name)
{
    const auto* v = TsFwParamVersion::cast(tsmePeekObject(version));
    if (v == nullptr)
        return TsMe::eWrongObject;
    name = v->name();
    return TsMe::eOk;
}

// Does for the parameter manager of a database what partTableVersions does for a part, and gives
// eWrongObject when that manager is missing or not table driven.
int TsFwInternalApi::globalTableVersions(TsDbObjectId& table, TsDbObjectIdArray& versions, TsDbObjectId& active,
                                         TsDbDatabase* db)
{
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(orWorking(db)).id()));
    if (mgr == nullptr || !mgr->isTableDriven())
        return TsMe::eWrongObject;
    return tableVersions(mgr->table().id(), table, versions, active);
}

int TsFwInternalApi::makeNewPartAndComponent(const TsDbObjectId& object, int noCentring, TsDbObjectId& part)
{
    // Componentizes the new part and aborts the running command on failure. makeNewPartOnly does
    // neither, so there the caller has to deal with a failure itself.
    return makePart(object, noCentring, part, 1, true);
}

int TsFwInternalApi::makeNewPart(const TsDbObjectId& object, TsDbObjectId& part)
{
    return makeNewPartAndComponent(object, 0, part);
}

int TsFwInternalApi::makeNewPartOnly(const TsDbObjectId& object, int noCentring, TsDbObjectId& part)
{
    return makePart(object, noCentring, part, 0, false);
}

// Applies one visibility to the chosen kinds of work features in all parts of the working
// drawing's manager. The returned ids are the parts that could be opened for write, whether or not
// their visibility was different before.
TsDbObjectIdArray TsFwInternalApi::setWorkFeatureVisibility(int visibility, int planes, int points, int axes,
                                                            int threads)
{
    TsDbObjectIdArray changed;
    if (!planes && !points && !axes && !threads)
        return changed;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(nullptr).id(), TsDb::kForWrite);
    if (!mgr.isOpen())
        return changed;
    TsFwDepMgr::PartArray parts;
    mgr->getAllParts(parts, 0, 0);
    // The manager is released before the parts are opened for write; from here on only the
    // collected list is needed.
    mgr.release();
    // Any value other than kInvisible is taken as visible.
    const auto shown = visibility == TsDb::kInvisible ? TsDb::kInvisible : TsDb::kVisible;
    const FwSectionLines::Hooks* threadHooks = threads ? FwSectionLines::hooks(FwSectionLines::kThread) : nullptr;
    for (int i = 0; i < parts.length(); ++i) {
        std::vector<TsDbObjectId> features;
        {
            Opened<TsFwPart> part(parts[i].id(), TsDb::kForWrite);
            if (!part)
                continue;
            if (planes)
                part->setWorkPlaneVisibility(shown);
            if (points)
                part->setWorkPointVisibility(shown);
            if (axes)
                part->setWorkAxisVisibility(shown);
            if (threadHooks != nullptr)
                for (int k = 0; k < part->getAllFeatures().length(); ++k)
                    features.push_back(part->getAllFeatures()[k].id());
        }
        // Threads show or hide their lines through their own kind, with the part closed.
        for (const TsDbObjectId& f : features) {
            bool thread = false;
            {
                Opened<TsDbObject> feature(f);
                thread = feature && threadHooks->isLine != nullptr && threadHooks->isLine(feature.object);
            }
            // The second argument says hide: 1 for invisible, 0 for visible, the reverse of what a
            // show function might lead one to expect.
            if (thread && threadHooks->show != nullptr)
                threadHooks->show(f, shown == TsDb::kInvisible ? 1 : 0);
        }
        changed.push_back(parts[i].id());
    }
    return changed;
}

int TsFwInternalApi::updateCommand()
{
    FwUpdateCommands::runUpdateCommand(0);
    return TsMe::eOk;
}

int TsFwInternalApi::updateAll()
{
    onUpdateAll();
    return TsMe::eOk;
}

// Updates the table of the parameter manager first and then the tables of the parts. Objects
// without a table are passed over.
int TsFwInternalApi::updateTables()
{
    if (const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(orWorking(nullptr)).id())))
        if (mgr->isTableDriven())
            updateTable(mgr->table().id());
    TsFwDepMgr::PartArray parts;
    {
        // The manager is open for write only while the list is read, and is closed again before
        // any table is updated.
        DbRef<TsFwDepMgr> graph(depMgrOf(nullptr).id(), TsDb::kForWrite);
        if (graph.isOpen())
            graph->getAllParts(parts, 0, 0);
    }
    for (int i = 0; i < parts.length(); ++i) {
        TsDbObjectId table;
        {
            const DbRef<TsFwPart> p(parts[i].id(), TsDb::kForRead);
            const TsFwPart* open = p.isOpen() ? p.get() : nullptr;
            if (open != nullptr && open->isTableDriven())
                table = open->table().id();
        }
        if (!table.isNull())
            updateTable(table);
    }
    return TsMe::eOk;
}

bool TsFwInternalApi::isToolBodyEdited(TsDbDatabase* db) { return editedToolBodies(db) > 0; }

// Gives the manager's own number when it is above 0. With the decorator on but a number of 0, or
// with the edit running in the host, editedToolBodies supplies the answer. Values are capped
// before narrowing: 40000 comes back as 32767, where a plain cast would give a negative number.
std::int16_t TsFwInternalApi::editedToolBodyCount(TsDbDatabase* db)
{
    const long n = withDepMgr(db, [](TsFwDepMgr& m) { return m.hasToolBodyEditedDecorator() ? m.nbrEditedToolBodies() : 0L; }, 0L);
    if (n > 0)
        return static_cast<std::int16_t>(std::min<long>(n, INT16_MAX));
    return static_cast<std::int16_t>(std::min<long>(editedToolBodies(db), INT16_MAX));
}

int TsFwInternalApi::updateToolBodies()
{
    TsFwDepMgrStateToolBodyEdited::updateAllToolBodyEdits();
    return TsMe::eOk;
}

int TsFwInternalApi::updateActivePart()
{
    TsFwDepMgrStateToolBodyEdited::updateToolBodyEdit();
    return TsMe::eOk;
}

// The assistant is created with new and no reference to it is kept here. A null field gives null
// instead of an assistant, and a null text is replaced by an empty one.
CEQAssistant* TsFwInternalApi::makeEquationAssistant(InputField* field, const char* text, CWnd* window)
{
    return field != nullptr ? new CEQAssistant(field, text != nullptr ? text : "", window) : nullptr;
}

CEQAssistant* TsFwInternalApi::makeEquationAssistantFor(unsigned long allowedVariables, const char* text,
                                                        CWnd* window)
{
    return new CEQAssistant(CI_Bitfield(static_cast<unsigned>(allowedVariables)), text != nullptr ? text : "",
                            window);
}

bool TsFwInternalApi::associateToPrompt(unsigned long allowedVariables, unsigned long assocTypes, std::string& text,
                                        InputField* field)
{
    return FwAssociateToPromptObj::doPrompt(CI_Bitfield(static_cast<unsigned>(allowedVariables)),
                                            CI_Bitfield(static_cast<unsigned>(assocTypes)), text, field);
}

bool TsFwInternalApi::hatchPatternDialog(CWnd*) { return false; }

// Replaces the id in place, going from the display to its feature and on to the feature's part. If
// the id is no display, or the feature does not open, it stays as it was, so a part's id can be
// passed through unchanged.
void TsFwInternalApi::displayToPart(TsDbObjectId& object)
{
    Opened<TsFwFeatureDisplay> display(object);
    if (!display)
        return;
    const TsDbObjectId feature = display->feature().id();
    Opened<TsFwFeature> f(feature);
    if (f)
        object = f->part().id();
}

void TsFwInternalApi::copyPartProperties(const TsDbObjectId& source, const TsDbObjectId& target)
{
    // The same id on both sides is turned away because the object would otherwise be opened for
    // write while still open for read.
    if (source.isNull() || target.isNull() || source == target)
        return;
    Opened<TsFwPart> from(source);
    if (!from)
        return;
    Opened<TsFwPart> to(target, TsDb::kForWrite);
    if (to)
        to->setPropertiesFrom(from.object, true);
}

// Needs two things at once: the working drawing is in the tool body state, and the active part
// lives in another database. A tool body edited within the working drawing gives false.
bool TsFwInternalApi::isEditingExternalToolBody()
{
    TsDbDatabase* working = TsMeService::currentDoc().workingDatabase();
    if (modelStateForCommands(working) != FwModelState::ToolBodyEdited)
        return false;
    const TsFwPartInstance active = hostActiveInstance();
    return !active.part().isNull() && active.part().id().database() != working;
}

int TsFwInternalApi::reactivateActivePart(const TsDbObjectId& part)
{
    const TsFwPartInstance active = hostActiveInstance();
    if (part.isNull() || active.part().id() != part)
        return TsMe::eOk;
    Opened<TsFwPart> p(part, TsDb::kForWrite);
    if (!p)
        return TsMe::eOk;
    // Read before the first call, so that both calls get the same owner even if the first one
    // changes it. A null id, or a part that is not the active one, has already returned eOk with
    // nothing done.
    const TsDbObjectId owner = p->ownerId();
    p->makeActive(TsGeMatrix3d::kIdentity, owner, 0, 0);
    p->makeActive(TsGeMatrix3d::kIdentity, owner, 1, 1);
    return TsMe::eOk;
}

int TsFwInternalApi::reactivateActivePartInModelSpace(const TsDbObjectId& part)
{
    const TsFwPartInstance active = hostActiveInstance();
    if (part.isNull() || active.part().id() != part)
        return TsMe::eOk;
    TsGeMatrix3d transform;
    // The transform comes from the active instance and not from the part, so both calls below
    // place the part where the instance stands. reactivateActivePart uses the identity instead.
    active.transform(transform, 1);
    Opened<TsFwPart> p(part, TsDb::kForWrite);
    if (!p)
        return TsMe::eOk;
    const TsDbObjectId owner = p->ownerId();
    TsDbDatabase* db = p->database();
    p->makeActive(transform, owner, 0, 0);
    // The second call names model space as the owner, while the first uses the owner the part has
    // now. A part without a database gets only the first call.
    if (db)
        p->makeActive(transform, db->modelSpaceId(), 1, 1);
    return TsMe::eOk;
}

namespace {
TsFwInternalApi::ThreadInterference gThreadInterference = nullptr;
} // namespace

void TsFwInternalApi::setThreadInterference(ThreadInterference work) { gThreadInterference = work; }

void TsFwInternalApi::processThreadInterference(BODY* body)
{
    // Both the registered function and a body are needed; if either is missing the body is left as
    // it is.
    if (gThreadInterference != nullptr && body != nullptr)
        gThreadInterference(body);
}

bool TsFwInternalApi::partHasExternalThreads(const TsDbObjectId& part)
{
    Opened<TsFwPart> p(part);
    return p && p->hasExternalThreads();
}

bool TsFwInternalApi::partHasTappedHoles(const TsDbObjectId& part)
{
    Opened<TsFwPart> p(part);
    return p && p->hasTappedHoles();
}

// False means only that there is no active part, and the name is then left alone. An active part
// whose base does not open as a feature gives true with an empty name.
bool TsFwInternalApi::activePartBaseName(std::string& name)
{
    const TsFwPartInstance active = hostActiveInstance();
    if (active.part().isNull())
        return false;
    TsDbObjectId base;
    {
        Opened<TsFwPart> part(active.part().id());
        if (part)
            base = part->base().id();
    }
    Opened<TsFwFeature> feature(base);
    name = feature ? feature->name() : std::string();
    return true;
}

bool TsFwInternalApi::isNodeFlagged(const TsDbObjectId& node)
{
    Opened<TsMeDGrNode> n(node);
    return n && n->isFlagBitOn(0x800);
}

// Accepts a part, a TsDbBody or a TsDb3dSolid. A null body is refused before anything is opened,
// and an object of another kind is closed again and answered with eWrongObject.
int TsFwInternalApi::setObjectBody(const TsDbObjectId& object, BODY* body)
{
    if (!body)
        return TsMe::eWrongObject;
    TsDbObject* obj = nullptr;
    if (object.isNull() || tsdbOpenObject(obj, object, TsDb::kForWrite) != Tsrn::eOk)
        return wrongObject(object);
    // This value stands if no branch takes the object, and also if a part's base does not open as
    // a TsFwBase.
    int result = TsMe::eWrongObject;
    if (TsFwPart* part = TsFwPart::cast(obj)) {
        const TsDbObjectId base = part->base().id();
        Opened<TsFwBase> b(base, TsDb::kForWrite);
        if (b) {
            // The base feature keeps the body; the part shows a copy of it.
            b->setBaseBody(body);
            BODY* copy = nullptr;
            if (api_copy_body(body, copy).ok() && copy) {
                part->setBody(copy);
                result = TsMe::eOk;
            } else {
                result = TsMe::eFail;
            }
        }
    } else if (auto* host = dynamic_cast<TsDbBody*>(obj)) {
        // Here, and for a solid below, the body itself is handed over without a copy, because
        // there is only one object to hold it.
        result = host->setBody(body) == Tsrn::eOk ? TsMe::eOk : TsMe::eFail;
    } else if (auto* solid = dynamic_cast<TsDb3dSolid*>(obj)) {
        result = solid->setBody(body) == Tsrn::eOk ? TsMe::eOk : TsMe::eFail;
    }
    obj->close();
    return result;
}

int TsFwInternalApi::partFeatureCount(const TsDbObjectId& part)
{
    TsDbObject* obj = nullptr;
    if (part.isNull() || tsdbOpenObject(obj, part, TsDb::kForRead) != Tsrn::eOk)
        return TsMe::eWrongObject;
    TsFwPart* p = TsFwPart::cast(obj);
    // An object that opens but is not a part has a count of 0, whereas a null id or one that does
    // not open has already returned eWrongObject in place of a count.
    const int count = p ? p->getAllFeatures().length() : 0;
    obj->close();
    return count;
}
