/*
 * Turns user picks into database entities, part instances, solids or bodies. The prompting
 * functions loop over a single-answer reader until an answer fits, Enter is given or the input is
 * cancelled. pickPart passes an entity answer to getPartInstanceFromPick, which tries the direct
 * part lookup first and then works back from a display, a sketch curve or a block reference to the
 * part behind it. A point answer that hits no entity is instead tested against the bodies of the
 * part instances.
 */
#include "select/FwEntityPick.h"

#include "app/msgfile/MessageFile.h"
#include "feature/FwSketchItemPick.h"
#include "feature/TsFwFeature.h"
#include "feature/TsFwFeatureDisplay.h"
#include "part/TsFwPart.h"
#include "select/FwTopologyPick.h"

#include <gkr/entity_list.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbBody.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <memory>

namespace {

// The part a work feature's display or a curve of an unconsumed sketch
// belongs to; null for anything else.
TsDbObjectId partBehind(const TsDbObjectId& id, const TsGePoint3d& point)
{
    // A feature display leads straight to its feature and that feature's part. If either cast
    // fails, the id is still tried as a sketch curve.
    if (const auto* display = TsFwFeatureDisplay::cast(tsmePeekObject(id)))
        if (const TsFwFeature* f = TsFwFeature::cast(tsmePeekObject(display->feature().id())))
            return f->partId();
    // The sketch lookup goes through a replaceable function; when none is set, no curve can be
    // traced to a part.
    const FwSketchItemPick::ProfilePick pick = FwSketchItemPick::profilePick();
    if (pick == nullptr)
        return TsDbObjectId();
    // The lookup takes a pick list, so the single id and point are wrapped as a list of one
    // record.
    TsFwPickList picks;
    TsFwPickInfo record;
    record.entity = id;
    record.point = point;
    picks.pickPoint = point;
    picks.records.push_back(record);
    DbRef__TsFwFeature profile;
    if (pick(picks, TsDbObjectId(), profile) != Fw::eOk || profile.isNull())
        return TsDbObjectId();
    const TsFwFeature* f = TsFwFeature::cast(tsmePeekObject(profile.id()));
    return f != nullptr ? f->partId() : TsDbObjectId();
}

// The part shown by the block reference whose body the view ray through the
// point meets first.
bool partUnderPoint(const TsDbObjectId& reference, const TsGePoint3d& point, TsFwPartInstance& out)
{
    std::vector<TsFwPartInstance> all;
    if (getAllPartInsts(all) != Fw::eOk)
        return false;
    for (const TsFwPartInstance& inst : all) {
        // An instance's id array starts with the part and continues with the block references
        // around it. Fewer than two ids means no reference is involved, and the last id must be
        // the picked one. For example, {part, inner, outer} matches a pick of outer but not of
        // inner.
        if (inst.idArray().size() < 2 || inst.idArray().back() != reference)
            continue;
        ENTITY_LIST faces;
        // Instances are tried in the order getAllPartInsts returns them, and the first with a face
        // under the point wins. out is written only then.
        if (getFacesUnderCursor(faces, inst, 255, point) == Fw::eOk) {
            out = inst;
            return true;
        }
    }
    return false;
}

// One answer read as an entity pick: 5100 with the entity, 5000 Enter, -5002
// cancelled or out of answers, anything else: asked again.
int readOnePick(const char* prompt, DbRef<TsDbEntity>& entity, TsFwPickInfo& pick)
{
    // Maps the pick status to the codes the prompt loops test. Whatever is neither a pick, a
    // cancel nor Enter becomes TSRT_ERROR, which the loops take as a reason to ask again.
    const Fw::Status st = pickEntity(entity, pick, nullptr, prompt);
    if (st == Fw::eOk)
        return TSRT_NORM;
    if (st == Fw::eCancelled)
        return TSRT_CANCEL;
    if (st == Fw::eNoInput)
        return TSRT_NONE;
    return TSRT_ERROR;
}

// The same into a one-record pick list.
int readOnePick(const char* prompt, TsFwPickList& picks)
{
    DbRef<TsDbEntity> entity;
    TsFwPickInfo pick;
    const Fw::Status st = pickEntity(entity, pick, nullptr, prompt);
    if (st == Fw::eOk) {
        // The record must carry the entity id itself, because pickPart opens the entity from the
        // record and the local reference ends with this function.
        pick.entity = entity.id();
        picks.pickPoint = pick.point;
        picks.records.push_back(pick);
        return TSRT_NORM;
    }
    if (st == Fw::eCancelled)
        return TSRT_CANCEL;
    if (st == Fw::eNoInput)
        return TSRT_NONE;
    return TSRT_ERROR;
}

} // namespace

Fw::Status getEntityFromPick(DbRef<TsDbEntity>& entity, const TsFwPickList& picks, const TsRxClass* classFilter,
                             TsGePoint3d* pickPoint)
{
    // Null ids, entities that do not open and entities of another class are passed over, not
    // treated as errors. Neither entity nor pickPoint is written unless a record matches.
    for (const TsFwPickInfo& record : picks.records) {
        if (record.entity.isNull())
            continue;
        DbRef<TsDbEntity> e(record.entity, TsDb::kForRead);
        if (!e.isOpen() || (classFilter != nullptr && !e->isKindOf(classFilter)))
            continue;
        // Only the id is handed over; the entity opened for the class test is a separate local
        // reference. The point returned is that of the whole list, not of the matching record.
        entity.setId(record.entity);
        if (pickPoint != nullptr)
            *pickPoint = picks.pickPoint;
        return Fw::eOk;
    }
    return Fw::eGenericError;
}

// The cases run from most to least direct, and instance is set only by the one that succeeds. The
// entity is examined only after the ordinary part lookup has failed.
Fw::Status getPartInstanceFromPick(const DbRef<TsDbEntity>& entity, const TsFwPickInfo& pick,
                                   TsFwPartInstance& instance, int allowExternal)
{
    const Fw::Status st = getPartFromPick(entity, pick, instance, allowExternal);
    // An external item is a final answer: going on to the fallbacks could turn it into a
    // misleading bad-input result.
    if (st == Fw::eOk || st == Fw::eNotInWorkingDrawing)
        return st;
    const TsDbObjectId picked = entity.id();
    const TsDbObject* object = tsmePeekObject(picked);
    if (object == nullptr)
        return Fw::eBadInput;
    // Outside a block reference the pick can only be a work feature's display or a sketch curve,
    // and the resulting instance needs no path.
    if (TsDbBlockReference::cast(object) == nullptr) {
        const TsDbObjectId part = partBehind(picked, pick.point);
        if (part.isNull())
            return Fw::eBadInput;
        instance = TsFwPartInstance(DbRef<TsFwPart>(part));
        return Fw::eOk;
    }
    // Without a nested hit there is no object to trace, so the point decides. This test also
    // guarantees that path has a front element to replace further down.
    if (pick.subEntity.isNull() || pick.path.empty())
        return partUnderPoint(picked, pick.point, instance) ? Fw::eOk : Fw::eBadInput;
    const TsDbObject* nested = tsmePeekObject(pick.subEntity);
    if (nested == nullptr)
        return Fw::eBadInput;
    // A nested object in another database belongs to an external drawing; the user is told here,
    // and the distinct status stops pickPart from asking again.
    if (nested->database() != TsMeService::currentDoc().workingDatabase()) {
        tsutPrintf("%s", messageOrDefault("\nSelected item is external.", 69, 59));
        return Fw::eNotInWorkingDrawing;
    }
    const TsDbObjectId part = partBehind(pick.subEntity, pick.point);
    if (part.isNull())
        return Fw::eBadInput;
    std::vector<TsDbObjectId> path = pick.path;
    // The path starts with the nested object that was hit, but an instance path starts with the
    // part. A path {display, inner, outer} becomes {part, inner, outer}, keeping the block
    // references that place the part.
    path.front() = part;
    instance = TsFwPartInstance(DbRef<TsFwPart>(part), path);
    return Fw::eOk;
}

// Repeats until a part is found or a final status is reached. With allowNone, Enter returns eOk
// and leaves instance as the caller passed it, so a caller that must tell the two apart has to
// pass in an empty instance.
Fw::Status pickPart(TsFwPartInstance& instance, const char* prompt, int allowNone, int allowExternal)
{
    const char* text = prompt != nullptr ? prompt : messageOrDefault("\nSelect part: ", 69, 41);
    for (;;) {
        TsFwPickList picks;
        TsRnInputItem next;
        // The queued answer is only peeked at, so the reader chosen below still consumes it. A
        // comma marks coordinates: "10,20" is read as a point that may miss every entity, while an
        // answer without a comma must name one.
        const bool pointAnswer = TsRnInput::instance().peek(next) && next.kind == TsRnInputItem::kAnswer &&
                                 next.text.find(',') != std::string::npos;
        // A point answer may fall over the model; any other names an entity.
        const int rc = pointAnswer ? readEntityOrModelPick(text, picks) : readOnePick(text, picks);
        if (rc == TSRT_CANCEL)
            return Fw::eCancelled;
        if (rc == TSRT_NONE)
            return allowNone != 0 ? Fw::eOk : Fw::eNoInput;
        if (rc != TSRT_NORM) {
            // With no answers left, asking again would never end, so running out counts as a
            // cancel.
            if (TsRnInput::instance().exhausted())
                return Fw::eCancelled;
            continue; // the host has said what was wrong with the answer
        }
        TsFwPartInstance found;
        Fw::Status st = Fw::eBadInput;
        if (picks.records.empty() && !pointAnswer) {
            // Nothing was picked and no point was given to search from, so the question is
            // repeated without the not-a-part message.
            continue; // no such entity: the host has said so
        } else if (picks.records.empty()) {
            // A point over the model: the part whose body lies under it.
            std::vector<TsFwPartInstance> all;
            // The status is not needed: an empty list leaves st at eBadInput, which leads to the
            // message and another question.
            getAllPartInsts(all);
            for (const TsFwPartInstance& inst : all) {
                ENTITY_LIST faces;
                if (inst.isValid() != 0 && getFacesUnderCursor(faces, inst, 255, picks.pickPoint) == Fw::eOk) {
                    found = inst;
                    st = Fw::eOk;
                    break;
                }
            }
        } else {
            // Only the first record is resolved, even if the point answer hit several entities.
            const TsFwPickInfo& pick = picks.records.front();
            st = getPartInstanceFromPick(DbRef<TsDbEntity>(pick.entity), pick, found, allowExternal);
        }
        // Ends the prompt instead of asking again, unlike a pick that is simply not a part.
        if (st == Fw::eNotInWorkingDrawing)
            return st;
        if (st == Fw::eOk) {
            instance = found;
            return Fw::eOk;
        }
        tsutPrintf("%s", messageOrDefault("\nSelected item is not a part.", 69, 40));
    }
}

namespace {
// Shared loop behind pickSolid and pickBody. An entity is accepted when it casts to T, which
// includes classes derived from T; any other pick gets a message and the question is repeated.
template <class T>
Fw::Status pickOfClass(DbRef<T>& out, const char* prompt, int allowNone)
{
    const char* text = prompt != nullptr ? prompt : messageOrDefault("\nSelect object: ", 69, 37);
    for (;;) {
        DbRef<TsDbEntity> entity;
        TsFwPickInfo pick;
        const int rc = readOnePick(text, entity, pick);
        if (rc == TSRT_CANCEL)
            return Fw::eCancelled;
        if (rc == TSRT_NONE) {
            if (allowNone != 0) {
                // Cleared so that the caller can tell Enter, which gives eOk with a null
                // reference, from a real pick.
                out = DbRef<T>();
                return Fw::eOk;
            }
            return Fw::eNoInput;
        }
        if (rc != TSRT_NORM)
            continue;
        if (T::cast(tsmePeekObject(entity.id())) != nullptr) {
            out = DbRef<T>(entity.id());
            return Fw::eOk;
        }
        tsutPrintf("%s", messageOrDefault("\nInvalid selection. Keep trying.", 69, 39));
    }
}
} // namespace

Fw::Status pickSolid(DbRef<TsDb3dSolid>& solid, const char* prompt, int allowNone)
{
    return pickOfClass(solid, prompt, allowNone);
}

// Enter is not accepted as an empty answer here: it returns eNoInput and leaves body unchanged.
Fw::Status pickBody(DbRef<TsDbBody>& body, const char* prompt) { return pickOfClass(body, prompt, 0); }

// The pointer refers to a function-local static, so it stays valid between calls and must not be
// deleted. A write through it would change the null id for every other caller.
TsFwFeatureId* nullFeatureId()
{
    static TsFwFeatureId id;
    return &id;
}
