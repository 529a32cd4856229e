/*
 * Puts engine objects into a drawing and its naming scope, and links them to the drawing's audit
 * and post-read pass. The addToDatabase overloads end in the one that takes a context and an id,
 * which adds the object, sets the owner and then picks the scope. Objects that arrive by reading
 * their fields get their scope from dwgInFields instead.
 */
#include "TsMeObject.h"

#include "TsMeAuditContext.h"
#include "TsMeDGrNode.h"
#include "TsMeDatabase.h"
#include "TsMeScope.h"
#include "TsMeStatus.h"
#include "TsMeWriteAccess.h"

#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbDatabase.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeObject, TsDbObject);

TsMeObject::TsMeObject() = default;
TsMeObject::~TsMeObject() = default;

Tsrn::ErrorStatus TsMeObject::addToDatabase(const TsMeDatabaseContext& ctx)
{
    TsDbObjectId id;
    return addToDatabase(ctx, id);
}

Tsrn::ErrorStatus TsMeObject::addToDatabase(const TsMeDatabaseContext& ctx, TsDbObjectId& id)
{
    if (!ctx.database())
        return Tsrn::eNoDatabase;
    if (!isNotInDatabase())
        return Tsrn::eAlreadyInDb;
    Tsrn::ErrorStatus es = ctx.database()->addTsDbObject(id, this);
    if (es == Tsrn::eOk && !ctx.ownerId().isNull())
        es = setOwnerId(ctx.ownerId());
    if (es != Tsrn::eOk)
        return es;
    TsMeScope* scope = ctx.scope() != nullptr ? ctx.scope() : TsMeDatabase::getScope(ctx.database());
    // The default scope is remembered as a flag, not a pointer, so scope() stays null and a later
    // dwgInFields does not move the object into the drawing's scope.
    if (scope->isDefault())
        mInDefaultScope = true;
    else if (scope->add(id, 0) == TsMe::eOk)
        mScope = scope;
    return es;
}

Tsrn::ErrorStatus TsMeObject::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es == Tsrn::eOk)
        joinDrawingScope();
    return es;
}

void TsMeObject::joinDrawingScope()
{
    // Fields can be read more than once in an object's life, as on undo, so an object with a scope
    // keeps it. Without an id there is nothing to file yet.
    if (mScope != nullptr || mInDefaultScope || objectId().isNull())
        return;
    TsMeScope* scope = TsMeDatabase::getScope(database());
    if (scope != nullptr && scope->add(objectId(), 0) == TsMe::eOk)
        mScope = scope;
}

TsMeObject* TsMeObject::addToDatabase(TsMeDatabaseContext* ctx)
{
    if (ctx == nullptr)
        return nullptr;
    return addToDatabase(*ctx) == Tsrn::eOk ? this : nullptr;
}

TsMeObject* TsMeObject::addToDatabase(int persistence, TsDbDatabase* db)
{
    if (persistence != 0 && persistence != 1)
        return nullptr;
    if (db == nullptr)
        db = tsdbWorkingDatabase();
    // This context names no scope, so the object goes into the drawing's own.
    return addToDatabase(TsMeDatabaseContext(db, TsDbObjectId())) == Tsrn::eOk ? this : nullptr;
}

void TsMeObject::backup() { assertWriteEnabled(); }

int TsMeObject::doAudit(TsMeAuditReport&, bool) { return 0; }

int TsMeObject::audit(TsMeAuditContext&) { return 1; }

void TsMeObject::audit(TsDbAuditInfo* info)
{
    if (info == nullptr || !mAuditRequested)
        return;
    // Cleared before the audit runs, so one request gives one audit and a request made during it
    // stands for the next.
    mAuditRequested = false;
    TsMeAuditContext context(info->fixErrors());
    audit(context);
    // Each error the audit counted is one line of the drawing's audit, with
    // the audit's own description where it gave one.
    const std::vector<std::string>& lines = context.report().problems;
    // With 3 errors, 2 lines and 1 fix, errors 0 and 1 use their lines, error 2 gets the class
    // name and handle, and the flag is true for error 0 only.
    for (int i = 0; i < context.numErrors(); ++i) {
        std::string text = i < static_cast<int>(lines.size())
                               ? lines[i]
                               : std::string(isA()->name()) + " " + objectId().handle().toString() + ": error";
        info->errorFound(std::move(text), i < context.numFixes());
    }
}

void TsMeObject::postRestore() {}

void tsmePostRestoreDatabase(TsDbDatabase* db)
{
    if (!db)
        return;
    const bool recording = db->undoRecording();
    const bool modified = db->isDbModified();
    db->setUndoRecording(false);
    for (const TsDbObjectId& id : db->objectIds(false)) {
        // The class is tested by peeking first, so objects of other classes are not opened for
        // write.
        if (!TsMeObject::cast(tsmePeekObject(id)))
            continue;
        TsMeWriteAccess access(id);
        if (auto* obj = TsMeObject::cast(access.object()))
            obj->postRestore();
    }
    // Both settings go back only after the last object, since any postRestore may change the
    // drawing.
    db->setUndoRecording(recording);
    db->setDbModified(modified);
}
