// The active part instance of a drawing and the making of new parts.
#include "app/TsFwAppl.h"

#include "app/TsFwActivePartInstMonitor.h"
#include "app/TsFwDocInfo.h"
#include "app/FwPartCreation.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/TsFwPart.h"

#include <asm/TsAsmInternalApi.h>
#include <qit/CI_Msg.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeXInPlaceEdit.h>

#include <initializer_list>
#include <utility>

namespace {
// The answer of makeDefaultPart when the host application object already has an active part; no
// part is made then.
constexpr Fw::Status kActivePartExists = static_cast<Fw::Status>(5033);

// Null when there is no assemblies service or it does not offer the internal interface. makePart
// treats that as a failure.
TsAsmInternalApi* assemblyService() { return dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi()); }

// The document of the drawing whose monitor watches the active path, when the
// drawing is the current document's own.
TsFwActivePartInstMonitor* currentMonitor(const TsDbDatabase* db)
{
    const TsMeDoc doc = TsMeService::currentDoc();
    // A drawing that is merely referenced by the current document gets null here. attachMonitor
    // then does nothing, and clearActivePart tells no reactor.
    if (doc.isNull() || doc.hostDatabase() != db)
        return nullptr;
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc);
    return info ? &info->staticData().activePartInstMonitor() : nullptr;
}

// Tries model space by opening it for read and closing it at once. Both setActivePart methods do
// nothing when this fails, as the sketches are activated in that space.
bool modelSpaceOpens(TsDbDatabase* db)
{
    TsDbObject* ms = nullptr;
    if (!db || tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
        return false;
    ms->close();
    return true;
}

// Passes the activation on to the part's sketches, once per (show, flag2)
// pair in order, the part open for write.
void activateSketches(const DbRef<TsFwPart>& part, const TsGeMatrix3d& m, const TsDbObjectId& owner,
                      std::initializer_list<std::pair<int, int>> calls)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForWrite);
    if (!p.isOpen())
        return;
    for (const auto& [show, flag2] : calls)
        p->makeActive(m, owner, show, flag2);
}

// The activation of a new active part: its sketches in model space, placed by
// the instance's mirror-corrected transform.
void activateInModelSpace(TsDbDatabase* db, const TsFwPartInstance& instance,
                          std::initializer_list<std::pair<int, int>> calls)
{
    TsGeMatrix3d m;
    instance.transform(m, 1);
    activateSketches(instance.part(), m, db->modelSpaceId(), calls);
}

// Drops the part-instance-invalid decorator of the manager when it carries one.
void removeInvalidDecorator(const DbRef<TsFwDepMgr>& mgr)
{
    // A null manager, or one that does not open for write, is passed over without an error, so the
    // activation goes on.
    DbRef<TsFwDepMgr> w(mgr.id());
    if (!w.isNull() && w.open(TsDb::kForWrite) == Tsrn::eOk && w->hasPartInstanceInvalidDecorator())
        w->removePartInstInvalid();
}
} // namespace

// Works on mActivePartInst as it is at the moment of the call. Callers therefore detach before
// they assign a new instance and attach afterwards; the other way round, the monitor would be
// asked to detach from the wrong path.
void TsFwAppl::attachMonitor(bool attach)
{
    TsFwActivePartInstMonitor* monitor = currentMonitor(database());
    if (!monitor)
        return;
    if (attach)
        monitor->attach(mActivePartInst);
    else
        monitor->detach(mActivePartInst);
}

// Tells the caller whether it may replace the active part. False means that an edit is still going
// on, and the active part has to stay as it is.
bool TsFwAppl::endInPlaceEdit()
{
    const TsDbObjectId part = mActivePartInst.part().id();
    // A reference drawing has no document of its own: it is edited in the current one.
    TsMeDoc doc = TsMeService::getTsMeDoc(database());
    if (doc.isNull())
        doc = TsMeService::currentDoc();
    // A part active outside the working drawing is in no edit of this document.
    if (part.database() != doc.workingDatabase()) {
        clearActivePart();
        return true;
    }
    // Ending the edit of a reference part would discard the reference's changes
    // and read its drawing again under this very object: the edit ends first.
    if (part.database() != doc.hostDatabase() && part.database() == doc.getActiveXref()) {
        const std::string& text = getMessage(4604);
        CI_Msg::message(text.empty() ? "\nNot available while a reference is edited in place." : text.c_str());
        return false;
    }
    const TsDbObject* obj = tsmePeekObject(part);
    // The edit interface is looked up on the class of the part object. If the object or the
    // interface is missing there is no edit to end, which counts as success.
    auto* edit = obj != nullptr ? TsMeXInPlaceEdit::cast(obj->isA()->queryX(TsMeXInPlaceEdit::desc())) : nullptr;
    if (edit == nullptr)
        return true;
    TsDbObjectIdArray path = mActivePartInst.idArray();
    // An instance without a path is edited as the part itself, so the path becomes the part's id
    // alone.
    if (path.empty())
        path.push_back(part);
    return edit->endEdit(path, false) == TsMe::eOk;
}

// Hands the sketches back to the part's actual owner, where activation had used model space, and
// then redraws its instances. The last pair is (1, 0), while both activations finish with (1, 1).
void TsFwAppl::deactivateSketches(const TsFwPartInstance& instance, const TsGeMatrix3d& m)
{
    const DbRef<TsFwPart>& part = instance.part();
    const TsDbObject* obj = tsmePeekObject(part.id());
    const TsDbObjectId owner = obj != nullptr ? obj->ownerId() : TsDbObjectId();
    // A path of two or more ids gets (0, 0) and then (1, 0); a path of one id, or an empty one,
    // gets only (1, 0).
    if (instance.idArray().size() > 1)
        activateSketches(part, m, owner, {{0, 0}});
    activateSketches(part, m, owner, {{1, 0}});
    TsFwPartInstance::drawAllInstances(part, 1);
}

// Replaces the active part by this instance. A refusal is silent, so a caller that needs to know
// must look at the active part afterwards. allowInvisible waives the visibility test only; an
// instance that is invalid for another reason is still turned away.
void TsFwAppl::setActivePart(const TsFwPartInstance& instance, int allowInvisible)
{
    if (!modelSpaceOpens(database()) || !instance.isValidIgnoreVisibility() ||
        !(allowInvisible || instance.isVisible()))
        return;
    assertWriteEnabled();
    const DbRef<TsFwDepMgr> workingMgr = getDepMgr(TsMeService::getTsMeDoc(database()).workingDatabase());
    // A hidden active part counts here as well, so its activation is also ended before the new one
    // starts.
    if (mActivePartInst.isValidIgnoreVisibility()) {
        // A part in the working drawing may be under in-place edit, and if that edit will not end,
        // the old part stays active. A part in any other drawing is simply cleared.
        const bool inWorking = mActivePartInst.part().id().database() ==
                               TsMeService::getTsMeDoc(database()).workingDatabase();
        if (inWorking) {
            if (!endInPlaceEdit())
                return;
        } else {
            clearActivePart();
        }
    }
    attachMonitor(false);
    mActivePartInst = instance;
    activateInModelSpace(database(), instance, {{0, 0}, {1, 1}});
    TsFwPartInstance::drawAllInstances(instance.part(), 1);
    attachMonitor(true);
    removeInvalidDecorator(mDepMgr);
    // The working drawing can have a manager of its own, for instance while a reference is edited.
    // The comparison avoids treating one manager twice.
    if (workingMgr.id() != mDepMgr.id())
        removeInvalidDecorator(workingMgr);
    onActivatePart(instance.part().id());
}

// Activates a part without an instance path. A null part just ends the current activation: nothing
// is activated or attached, and the reactors are told with the null id. If the edit in progress
// will not end, the old part stays and no reactor is told.
void TsFwAppl::setActivePart(const DbRef<TsFwPart>& part)
{
    if (!modelSpaceOpens(database()))
        return;
    assertWriteEnabled();
    if (mActivePartInst.isValid() && !endInPlaceEdit())
        return;
    attachMonitor(false);
    mActivePartInst = part;
    if (!part.isNull()) {
        activateInModelSpace(database(), mActivePartInst, {{1, 1}});
        attachMonitor(true);
        removeInvalidDecorator(mDepMgr);
    }
    onActivatePart(part.id());
}

void TsFwAppl::clearActivePart()
{
    assertWriteEnabled();
    if (mActivePartInst.isValid()) {
        // The sketches go back to the part's own space, unreflected.
        TsGeMatrix3d m;
        // The part is open for read only within this if statement. That access has to be over
        // before deactivateSketches opens the same part for write.
        if (DbRef<TsFwPart> part(mActivePartInst.part().id(), TsDb::kForRead); part.isOpen() && part->isMirrored())
            m(2, 2) = -1.0;
        deactivateSketches(mActivePartInst, m);
    }
    // Reactors hear of the clearing only when this drawing is the current document's own.
    const bool current = currentMonitor(database()) != nullptr;
    attachMonitor(false);
    mActivePartInst = DbRef<TsFwPart>();
    if (current)
        onActivatePart(TsDbObjectId());
}

// True when the active part is loaded, can be read and lies in the working drawing of its
// document. A part of a reference that is not being edited therefore gives false.
bool TsFwAppl::mutableActivePart() const
{
    const DbRef<TsFwPart>& part = mActivePartInst.part();
    if (part.isNull() || part.isUnloaded())
        return false;
    DbRef<TsFwPart> read(part.id(), TsDb::kForRead);
    if (!read.isOpen())
        return false;
    const TsMeDoc doc = TsMeService::getTsMeDoc(part.id().database());
    return !doc.isNull() && doc.workingDatabase() == part.id().database();
}

// Only forgets the part if it is the active one. Unlike clearActivePart it does not open the part
// or touch its sketches, since the part is on its way out.
void TsFwAppl::partIsBeingErased(const DbRef<TsFwPart>& part)
{
    assertWriteEnabled();
    if (!part.isNull() && part.id() == mActivePartInst.part().id())
        mActivePartInst = DbRef<TsFwPart>();
}

Fw::Status TsFwAppl::makeNewPart(DbRef<TsFwPart>& part, TsMeDatabaseContext* context, int activate, int noCentring,
                                 BODY* body, int componentize)
{
    return makePart(part, context, TsDbObjectId(), body, activate, noCentring, componentize);
}

Fw::Status TsFwAppl::makeNewPart(DbRef<TsFwPart>& part, TsMeDatabaseContext* context, const TsDbObjectId& solid,
                                 int activate, int noCentring, int componentize)
{
    return makePart(part, context, solid, nullptr, activate, noCentring, componentize);
}

// Makes the block, then the part in it, then if asked an instance path, and updates the model
// before activating. The output part is reset first, so it is null after a failure up to its
// making; a later error returns with the part already set.
Fw::Status TsFwAppl::makePart(DbRef<TsFwPart>& part, TsMeDatabaseContext* context, const TsDbObjectId& solid,
                              BODY* body, int activate, int noCentring, int componentize)
{
    part = DbRef<TsFwPart>();
    TsAsmInternalApi* api = assemblyService();
    TsDbObjectId block, assembly;
    TsDbDatabase* db = context ? context->database() : nullptr;
    if (!api || !db || api->newPartBlock(db, block, assembly) != 0) {
        // No part takes the body: it is not left behind.
        FwApp::deleteBody(body);
        return Fw::eGenericError;
    }
    // A solid takes precedence, and body is used only when the solid id is null. Both may be null,
    // as when makeDefaultPart calls.
    part = solid.isNull() ? TsFwPart::make(context, body, block) : TsFwPart::make(context, solid, block);
    if (part.isNull())
        return Fw::eGenericError;
    if (noCentring) {
        DbRef<TsFwPart> w(part.id(), TsDb::kForWrite);
        if (w.isOpen())
            w->disableCentering();
    }
    const DbRef<TsFwDepMgr> mgr = getDepMgr(db);
    TsFwPartInstance instance;
    if (componentize) {
        TsDbObjectIdArray path;
        if (api->newPartInstancePath(part.id(), assembly, path) != 0)
            return Fw::eGenericError;
        instance = TsFwPartInstance(part, path);
    }
    Fw::Status status = Fw::eOk;
    {
        // The inner block closes the manager before setActivePart runs, because that opens
        // managers for write itself to remove their decorator.
        DbRef<TsFwDepMgr> w(mgr.id(), TsDb::kForWrite);
        status = w.isOpen() ? w->updateModel(1, 1, nullptr) : Fw::eGenericError;
    }
    // Without componentize there is no instance to activate, so activate has no effect then. The
    // status returned is that of the model update; activation neither depends on it nor changes
    // it.
    if (componentize && activate)
        setActivePart(instance, 0);
    return status;
}

Fw::Status TsFwAppl::makeDefaultPart(DbRef<TsFwPart>& part, int noCentring)
{
    // Without document info there is no host object to ask, and the part is made straight away.
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (info) {
        DbRef<TsFwAppl> host(info->getHostAppl().id(), TsDb::kForRead);
        if (host.isOpen() && !host->activePart().isNull())
            return kActivePartExists;
    }
    TsFwDepNodeDbContext context;
    // Starts from neither body nor solid, and asks for an instance that becomes the active part.
    return makeNewPart(part, &context, 1, noCentring, nullptr, 1);
}
