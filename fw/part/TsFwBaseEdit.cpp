// Editing a base feature's body as a host 3D solid: the body goes out to model
// space placed by the instance it is edited in, a reactor watches the solid,
// and the next compute takes the solid's body back into the part.
#include "part/TsFwBase.h"

#include "app/TsDb3dSolidReactor.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateBaseEdited.h"
#include "depmgr/TsFwErrorMgr.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <qit/KlvxMenuGroup.h>
#include <qit/KlvxToolbar.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsme/UI_Msg.h>

#include <memory>

namespace {

// The message shown when the solid to be taken back is gone or empty.
constexpr unsigned kSolidLostMessage = 2007;

// The toolbar of the product's menus that offers the commands of a solid edit.
constexpr const char* kSolidEditToolbar = "TB_SOLIDEDITSTATE";

// Does nothing when the menus have no such toolbar.
void showSolidEditToolbar(bool visible)
{
    const std::unique_ptr<KlvxToolbar> toolbar(KlvxMenuGroup().Toolbar(kSolidEditToolbar));
    if (toolbar)
        toolbar->setVisible(visible);
}

// On failure the entity still belongs to the caller, who has to delete it.
Tsrn::ErrorStatus appendToModelSpace(TsDbDatabase* db, TsDbEntity* entity, TsDbObjectId& id)
{
    TsDbBlockTableRecord* ms = nullptr;
    if (db == nullptr || tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk)
        return Tsrn::eNotApplicable;
    const Tsrn::ErrorStatus es = ms->appendTsDbEntity(id, entity);
    ms->close();
    return es;
}

} // namespace

// False when the application object cannot be opened, which leaves the argument as it was, and
// also when the active instance has no part, which overwrites it.
bool TsFwBase::activePartInstance(TsFwPartInstance& instance)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    instance = appl->activePartInst();
    return !instance.part().isNull();
}

// The body still belongs to the solid, which is closed again by then; callers copy it and do not
// delete it.
bool TsFwBase::getBodyFromSolid(BODY*& body) const
{
    body = nullptr;
    if (mSolid.isNull())
        return false;
    TsDb3dSolid* solid = nullptr;
    if (tsdbOpenObject(solid, mSolid, TsDb::kForRead) != Tsrn::eOk)
        return false;
    body = dynamic_cast<BODY*>(solid->body());
    solid->close();
    return body != nullptr;
}

void TsFwBase::cleanup()
{
    assertWriteEnabled();
    if (!mSolid.isNull()) {
        // The reactor goes before the solid is erased, so that it does not take this erase for the
        // user's. It also has to precede the clearing of mSolid, without which uprootReactor
        // returns at once.
        uprootReactor();
        TsDb3dSolid* solid = nullptr;
        if (tsdbOpenObject(solid, mSolid, TsDb::kForWrite) == Tsrn::eOk) {
            solid->erase();
            solid->close();
        }
        mSolid = TsDbObjectId();
    }
    if (mSolidFaces != nullptr)
        mSolidFaces->clear();
    // Runs without a solid too, so a failed start of an edit also ends with clear flags and a
    // hidden toolbar.
    clearAllFlags();
    showSolidEditToolbar(false);
}

void TsFwBase::plantReactor()
{
    if (mSolid.isNull())
        return;
    assertWriteEnabled();
    auto* reactor = new TsDb3dSolidReactor(DbRef<TsDb3dSolid>(mSolid));
    TsDbObjectId id;
    TsDbDatabase* db = database() ? database() : tsdbWorkingDatabase();
    if (db == nullptr || db->addTsDbObject(id, reactor) != Tsrn::eOk) {
        // Until the database accepts the reactor it belongs to this method; mSolidReactor is set
        // only once it is in the database.
        delete reactor;
        return;
    }
    reactor->attach(mSolid);
    reactor->close();
    mSolidReactor = id;
}

void TsFwBase::uprootReactor()
{
    if (mSolidReactor.isNull() || mSolid.isNull())
        return;
    assertWriteEnabled();
    TsDb3dSolidReactor* reactor = nullptr;
    if (tsdbOpenObject(reactor, mSolidReactor, TsDb::kForWrite) == Tsrn::eOk) {
        reactor->detach(mSolid);
        reactor->disarm();
        reactor->erase();
        reactor->close();
    }
    // The id is forgotten even when the reactor could not be opened, so that a later edit starts
    // without it.
    mSolidReactor = TsDbObjectId();
}

Fw::Status TsFwBase::instanceTransform(const TsFwFeatureId&, TsGeMatrix3d& m) const
{
    // Parts combined as tool bodies are edited in place of their own part
    // instance until combine features exist.
    TsFwPartInstance instance;
    activePartInstance(instance);
    instance.updateTransform();
    instance.transform(m);
    return Fw::eOk;
}

Fw::Status TsFwBase::enterEditState(const TsFwFeatureId& id, const TsFwPartInstance& instance)
{
    DbRef<TsFwDepMgr> mgr = TsFwAppl::getDepMgr(database());
    if (mgr.open(TsDb::kForWrite) != Tsrn::eOk)
        return Fw::eGenericError;
    auto* state = new TsFwDepMgrStateBaseEdited(DbRef__TsFwDepMgr(mgr.id()), id, DbRef__TsFwFeature(objectId()),
                                                instance);
    const Fw::Status st = mgr->changeState(state);
    if (st != Fw::eOk)
        delete state;
    return st;
}

// The state change comes first, so that a refusal leaves the part and the base body untouched.
// Then the placement is stored, the part is rolled back and the body is sent out. partToSolid
// needs the stored placement.
Fw::Status TsFwBase::edit(TsFwFeatureId& id)
{
    assertWriteEnabled();
    TsFwPartInstance instance;
    if (!activePartInstance(instance))
        return Fw::eGenericError;
    if (const Fw::Status st = enterEditState(id, instance); st != Fw::eOk)
        return st;
    const Fw::Status st = instanceTransform(id, mEditTransform);
    if (st != Fw::eOk)
        return st;
    setFeatureEdited(true);
    {
        // This scope closes the part's write access before partToSolid opens the part for reading.
        TsMeWriteAccess access(partId());
        if (auto* part = TsFwPart::cast(access.object())) {
            if (database() != tsdbWorkingDatabase())
                part->markHistoryDisabled();
            // The edit starts from the part as it was before its base.
            (void)part->rollback(DbRef__TsFwFeature(objectId()), 1);
        }
    }
    (void)partToSolid();
    showSolidEditToolbar(true);
    return Fw::eOk;
}

Fw::Status TsFwBase::partToSolid()
{
    assertWriteEnabled();
    if (isMarker(mBaseBody))
        return Fw::eGenericError;
    if (mBaseBody == nullptr)
        return Fw::eOk;
    auto* solid = new TsDb3dSolid;
    BODY* copy = nullptr;
    const outcome copied = api_copy_body(mBaseBody, copy);
    if (!copied.ok() || copy == nullptr) {
        delete solid;
        cleanup();
        TsFwErrorMgr::registerAcisError(copied);
        return Fw::eAcisError;
    }
    // The numbers go onto the copy before the solid takes it; they are what lets the faces be
    // recognised when the body returns.
    tagSolidFromBaseBody(copy);
    TsDbObjectId id;
    if (solid->setBody(copy) != Tsrn::eOk) {
        // A refused copy still belongs to this method. Once setBody succeeds, deleting the solid
        // is enough.
        api_del_entity(copy);
        delete solid;
        cleanup();
        return Fw::eGenericError;
    }
    // Puts the solid where the instance shows the part. With an instance moved 10 along x, a point
    // at x = 2 appears at 12, and the inverse in solidToPart brings it back to 2.
    solid->transformBy(mEditTransform);
    if (appendToModelSpace(database() ? database() : tsdbWorkingDatabase(), solid, id) != Tsrn::eOk) {
        delete solid; // the solid deletes the body it holds
        cleanup();
        return Fw::eGenericError;
    }
    // Set before plantReactor, which does nothing while mSolid is null.
    mSolid = id;
    plantReactor();
    DbRef<TsFwPart> part(partId(), TsDb::kForRead);
    if (part.isOpen()) {
        TsFwAppl::copyObjectData(part.get(), id);
        part.release();
    }
    solid->setVisibility(TsDb::kVisible, true);
    solid->draw();
    if (mSolidFaces == nullptr)
        mSolidFaces = new ENTITY_LIST;
    mSolidFaces->clear();
    // Remembers the surfaces the solid has at the start, so that ones added by the edit can be
    // told apart from them.
    get_all_surfaces(solid->body(), *mSolidFaces);
    solid->close();
    // Set as soon as the solid is out, so the next compute fetches the body whether or not the
    // user changed it.
    mSolidEdited = true;
    return Fw::eOk;
}

// Replaces the base body with a copy of the edited solid's body, moved back into part coordinates.
// A lost or erased solid is not an error: the base keeps its former body and the compute goes on
// with that.
Fw::Status TsFwBase::solidToPart()
{
    assertWriteEnabled();
    if (mSolid.isNull())
        return Fw::eOk;
    uprootReactor();
    TsDb3dSolid* solid = nullptr;
    // The last argument lets an erased solid open as well, so its state can be tested below.
    const bool opened = tsdbOpenObject(solid, mSolid, TsDb::kForRead, true) == Tsrn::eOk;
    BODY* body = opened ? dynamic_cast<BODY*>(solid->body()) : nullptr;
    if (!opened || solid->isErased() || body == nullptr) {
        Klvx::UI_Msg::Display(TsFwAppl::getMessage(kSolidLostMessage).c_str());
        if (opened)
            solid->close();
        mSolidErased = true;
        return Fw::eOk;
    }
    if (mSolidErased) {
        solid->close();
        return Fw::eOk;
    }
    BODY* copy = nullptr;
    if (api_copy_body(body, copy).ok() && copy != nullptr) {
        // The old body is deleted only once the copy exists, so a failed copy leaves the base as
        // it was. transformBy works on the body just set, so the order matters.
        setBaseBody(copy);
        transformBy(mEditTransform.inverse());
    }
    // The reverse of the copy in partToSolid: object data changed on the solid during the edit
    // goes back to the part.
    TsFwAppl::copyObjectData(solid, partId());
    solid->close();
    return Fw::eOk;
}
