// The cosmetic thread's displays: one per threaded face, matched after each update.
#include "feature/hole/KlvxExternalThreadFeat.h"

#include "feature/hole/FwThreadTags.h"

#include "app/FwPartUpdatedWork.h"
#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwEdgeId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwFeatureFaces.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwThreadDisplay.h"
#include "feature/localmod/TsFwFillet.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/face_split.h>
#include <qit/MPreciseDbl.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

using FwThread::firstStag;
using FwThread::nextStag;

// --- displays -------------------------------------------------------------------------------

int KlvxExternalThreadFeat::checkDisplay(const TsFwFeatureId& id, int index) const
{
    // Live displays are searched first, so an erased one is not revived while a live one already
    // fits the face.
    for (int i = 0; i < mDisplays.length(); ++i) {
        FwObjectRead<TsFwThreadDisplay> d(mDisplays[i].id());
        if (d && !d->isErased() && d->validate(id, index))
            return i;
    }
    for (int i = 0; i < mDisplays.length(); ++i) {
        // An erased display of the face (a thread shown again) is brought back.
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForRead, true);
        if (d.isOpen() && d->validate(id, index))
            return i;
    }
    return -1;
}

// Adds a display to the block that holds the part and answers its place in `mDisplays`, or -1 with
// the list unchanged.
int KlvxExternalThreadFeat::createThreadDisplay(const DbRef<TsFwPart>& part, const TsFwFeatureId& id, int index)
{
    assertWriteEnabled();
    TsDbObjectId block;
    {
        // The part is read in its own block, so it is closed again before its owner is opened for
        // write.
        FwObjectRead<TsFwPart> p(part.id());
        if (p)
            block = p->ownerId();
    }
    TsDbBlockTableRecord* owner = nullptr;
    if (block.isNull() || tsdbOpenObject(owner, block, TsDb::kForWrite) != Tsrn::eOk)
        return -1;
    auto* display = new (std::nothrow) TsFwThreadDisplay(DbRef__TsFwFeature(objectId()), id, mExternal, index);
    if (display == nullptr) {
        owner->close();
        return -1;
    }
    TsDbObjectId made;
    const Tsrn::ErrorStatus es = owner->appendTsDbEntity(made, display);
    owner->close();
    // A display the block refused still belongs to this code and is deleted. Once appended it
    // belongs to the drawing and is closed instead.
    if (es != Tsrn::eOk) {
        delete display;
        return -1;
    }
    display->close();
    mDisplays.append(DbRef<TsFwThreadDisplay>(made));
    return mDisplays.length() - 1;
}

// Reuses the display that fits the face, or creates one, then fills and draws it. False when none
// can be created or opened; the rest of the update goes on without it.
bool KlvxExternalThreadFeat::makeDisplay(const DbRef<TsFwPart>& part, FACE* face, int index, const TsFwFeatureId& id,
                                         int count)
{
    assertWriteEnabled();
    int i = checkDisplay(id, index);
    if (i < 0)
        i = createThreadDisplay(part, id, index);
    if (i < 0)
        return false;
    // Erased objects are accepted because `checkDisplay` may have answered an erased display,
    // which is brought back just below.
    DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite, true);
    if (!d.isOpen())
        return false;
    if (d->isErased())
        d->erase(false);
    int colour = getFeatureColor();
    // A thread without a colour of its own takes the part's, or 0 when the part cannot be read.
    if (colour == kNoColor) {
        FwObjectRead<TsFwPart> p(part.id());
        colour = p ? p->colorIndex() : 0;
    }
    d->setThreadData(face, count, mDisplayThreads, colour);
    // The lines are made while the face is alive: an undo or a reopen brings the
    // display back without it.
    d->makeDisplay();
    d->draw();
    return true;
}

// First step of an update: takes the displayed mark off the displays, erased ones included. Those
// still without it when `redrawThreadDisplay` runs are erased and leave the list.
void KlvxExternalThreadFeat::resetThreadDisplay()
{
    for (int i = 0; i < mDisplays.length(); ++i) {
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite, true);
        if (d.isOpen())
            d->setDisplayed(false);
    }
}

void KlvxExternalThreadFeat::redrawThreadDisplay()
{
    assertWriteEnabled();
    DbRefTsMeValArray<TsFwThreadDisplay> kept;
    for (int i = 0; i < mDisplays.length(); ++i) {
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite, true);
        // An entry that no longer opens, even as an erased object, drops out of the list here.
        if (!d.isOpen())
            continue;
        if (d->isDisplayed()) {
            kept.append(mDisplays[i]);
            continue;
        }
        if (!d->isErased()) {
            // The flag is raised around this one erase and lowered straight after, so it does not
            // carry over to a later erase of the same display.
            d->setEraseProgrammatically(1);
            d->erase();
            d->setEraseProgrammatically(0);
        }
    }
    mDisplays = kept;
}

// Matches displays to the part's current faces in three passes: clear the marks on the threads'
// displays, make or refresh one display per threaded face, then drop the displays left over. The
// order matters, since the last pass relies on the marks of the first two.
void KlvxExternalThreadFeat::displayExtThreadFeats(const TsDbObjectId& partId)
{
    DbRef<TsFwPart> part(partId, TsDb::kForRead);
    if (!part.isOpen() || !part->hasExternalThreads())
        return;
    TsFwFeatureTsMeDbRefArray threads;
    part->getFeature(KlvxExternalThreadFeat::desc(), threads);
    BODY* body = part->getBody();
    // The part is closed before any thread is opened for write; `makeDisplay` opens it again by id
    // when it needs it.
    part.release();
    for (int i = 0; i < threads.length(); ++i) {
        DbRef<KlvxExternalThreadFeat> t(threads[i].id(), TsDb::kForWrite);
        if (t.isOpen())
            t->resetThreadDisplay();
    }
    ENTITY_LIST faces;
    if (body != nullptr)
        api_get_faces(body, faces);
    // The face's place in the body's list goes to the display with the feature id, and both are
    // used to find it again on the next update.
    for (int index = 0; index < faces.count(); ++index) {
        auto* face = static_cast<FACE*>(faces[index]);
        if (!FwHole::isValidConicalFace(face))
            continue;
        for (ATTRIB_STAG* s = firstStag(face->geometry()); s != nullptr; s = nextStag(s)) {
            const TsFwFeatureId& id = s->featureId();
            // The pieces below and above a thread carry its tags too, but get no lines.
            if (id.surfaceId() != kThreaded)
                continue;
            DbRef<KlvxExternalThreadFeat> t(id.leafFeature().id(), TsDb::kForWrite);
            if (!t.isOpen())
                continue;
            double length = FwHole::getCylinderLength(face);
            // Also catches a NaN length. The stand-by length of 1 keeps the face in the update
            // instead of skipping it.
            if (!(length > 0))
                length = 1.0;
            const int count = t->computeThreads(length);
            // A display that cannot be made leaves the face without lines; the thread
            // is closed on every path by its reference.
            t->makeDisplay(DbRef<TsFwPart>(partId), face, index, id, count);
            // One display per face: the first threaded tag whose feature opens is the one used.
            break;
        }
    }
    for (int i = 0; i < threads.length(); ++i) {
        DbRef<KlvxExternalThreadFeat> t(threads[i].id(), TsDb::kForWrite);
        if (t.isOpen())
            t->redrawThreadDisplay();
    }
}

// Shows or hides the existing displays without remaking their lines. The setting is kept as well,
// because `makeDisplay` passes it to displays filled later. Erased displays are not opened here
// and stay erased.
void KlvxExternalThreadFeat::setDisplayThreads(bool on)
{
    assertWriteEnabled();
    mDisplayThreads = on;
    for (int i = 0; i < mDisplays.length(); ++i) {
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite);
        if (d.isOpen())
            d->setVisibility(on ? TsDb::kVisible : TsDb::kInvisible);
    }
}

// Erases the live displays and empties the list, including entries that did not open.
void KlvxExternalThreadFeat::eraseDisplays()
{
    for (int i = 0; i < mDisplays.length(); ++i) {
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite);
        if (!d.isOpen() || d->isErased())
            continue;
        d->setEraseProgrammatically(1);
        d->erase();
        d->setEraseProgrammatically(0);
    }
    mDisplays.removeAll();
}

// Drops the entries that cannot be read and answers how many went. The displays themselves are not
// touched.
int KlvxExternalThreadFeat::auditDisplays()
{
    assertWriteEnabled();
    DbRefTsMeValArray<TsFwThreadDisplay> kept;
    for (int i = 0; i < mDisplays.length(); ++i) {
        FwObjectRead<TsFwThreadDisplay> d(mDisplays[i].id());
        if (d)
            kept.append(mDisplays[i]);
    }
    const int dropped = mDisplays.length() - kept.length();
    mDisplays = kept;
    return dropped;
}

void KlvxExternalThreadFeat::preAudit() { TsMeObject::doAudit(); }

int KlvxExternalThreadFeat::audit(TsMeAuditContext& context)
{
    int stale = 0;
    // Counted before anything is changed, so an audit without fixing still reports the number.
    for (int i = 0; i < mDisplays.length(); ++i)
        if (!FwObjectRead<TsFwThreadDisplay>(mDisplays[i].id()))
            ++stale;
    if (stale > 0) {
        // The thread is upgraded to write just when fixing was asked for. If that fails, the
        // missing displays are reported as found but not as fixed.
        const bool fix = context.fixErrors() && (isWriteEnabled() || upgradeOpen() == Tsrn::eOk);
        if (fix)
            auditDisplays();
        context.errorsFound(stale);
        if (fix)
            context.errorsFixed(stale);
        context.report().report(std::string("Thread ") + objectId().handle().toString() + ": " +
                                std::to_string(stale) + " thread display(s) missing" + (fix ? "; dropped" : ""));
    }
    int errorsFound = 0, errorsFixed = 0;
    // The base class counts its own errors from zero, and they are added to those already reported
    // above.
    TsFwFeature::audit(errorsFound, errorsFixed);
    context.errorsFound(errorsFound);
    context.errorsFixed(errorsFixed);
    return 1;
}

Tsrn::ErrorStatus KlvxExternalThreadFeat::subErase(bool erasing)
{
    const Tsrn::ErrorStatus es = TsFwCosmeticFeat::subErase(erasing);
    // The displays go once the base class has accepted the erase. During an undo or an aborted
    // transaction the drawing restores their state itself, and erasing them here would interfere.
    if (es == Tsrn::eOk && erasing && !isUndoing() && !isTransactionAborting())
        eraseDisplays();
    return es;
}

