// The pattern's contribution from one collected tool body: a copy placed at
// every visited instance, its faces named for the instance, the copies merged
// into one body (bodies that do not meet are only combined) and that body met
// with the part in one boolean.
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternFeat.h"

#include "acisutil/FwProgressPolling.h"
#include "depid/ATTRIB_FACE_MERGE_LISTENER.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/TsFwVolumeFeat.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "part/FwPartTags.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/stages.h>
#include <tsme/TsMeWriteAccess.h>

#include <new>
#include <vector>

Fw::Status TsFwPatternFeat::pushParentsOnStags(BODY* body, const TsFwParentFeatureIdList& list)
{
    ENTITY_LIST surfaces;
    get_all_surfaces(body, surfaces);
    for (ENTITY* s = surfaces.first(); s != nullptr; s = surfaces.next()) {
        ENTITY_LIST tags;
        collectStagAttribs(s, tags);
        for (ENTITY* t = tags.first(); t != nullptr; t = tags.next()) {
            auto* tag = static_cast<ATTRIB_STAG*>(t);
            TsFwFeatureId id = tag->featureId();
            id.append(list);
            tag->setFeatureId(id);
        }
    }
    return Fw::eOk;
}

namespace {
// The instance bodies still held; whatever is left on any exit is deleted.
class Slots {
public:
    explicit Slots(std::size_t n) : mSlots(n, nullptr) {}
    ~Slots()
    {
        // Out of memory, not even a deletion can be recorded: what is left goes
        // when the failed update discards its kernel board.
        try {
            for (BODY* b : mSlots)
                if (b != nullptr)
                    api_del_entity(b);
        } catch (const std::bad_alloc&) {
        }
    }
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    BODY*& operator[](std::size_t i) { return mSlots[i]; }
    std::size_t size() const { return mSlots.size(); }
    BODY* take(std::size_t i)
    {
        BODY* b = mSlots[i];
        mSlots[i] = nullptr;
        return b;
    }

private:
    std::vector<BODY*> mSlots;
};

// The user may break off a combination (many instances take long): the kernel
// polls while it works, and the loops ask between their steps. A break leaves
// no pending kernel error behind.
class UserBreak {
public:
    UserBreak() { FwAcisUtil::beginProgressPolling(); }
    ~UserBreak()
    {
        const outcome ended = FwAcisUtil::endProgressPolling();
        if (mBroken || ended.error_number() == GKR_INTERRUPT) {
            clear_pending_error();
            clear_warnings();
        }
    }
    UserBreak(const UserBreak&) = delete;
    UserBreak& operator=(const UserBreak&) = delete;
    bool asked()
    {
        if (!mBroken && FwAcisUtil::pollUserBreak() != 0)
            mBroken = true;
        return mBroken;
    }

private:
    bool mBroken = false;
};

// An independent copy of the collected body: every tag of its faces and curves
// comes along, the surface-modification tags too (a kernel copy leaves those).
BODY* copyToolBody(BODY* source, outcome& result)
{
    BODY* copy = nullptr;
    result = api_copy_body(source, copy);
    if (!result.ok() || copy == nullptr)
        return nullptr;
    const auto& from = source->entities(GK_FACE);
    const auto& to = copy->entities(GK_FACE);
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
        copySurfaceIdTags(from[i], to[i]);
    return copy;
}

Fw::Status failedWith(const outcome& result)
{
    if (result.error_number() == GKR_INTERRUPT)
        return Fw::eCancelled;
    TsFwErrorMgr::registerAcisError(result);
    return Fw::ePatternCompositeToolBody;
}

// Merges the body of slot `from` into slot `into`: bodies that do not meet are
// only combined, so each keeps its faces (and their names) as they are.
Fw::Status mergeSlots(Slots& slots, std::size_t into, std::size_t from)
{
    BODY* target = slots[into];
    BODY* other = slots[from];
    bool unite = false;
    if (get_body_box(other) && get_body_box(target)) {
        BODY* graph = nullptr;
        outcome staged;
        api_bb_begin();
        staged = bool_stage_one(other, target, graph);
        api_bb_end(staged);
        if (!staged.ok()) {
            if (staged.error_number() == GKR_INTERRUPT)
                return Fw::eCancelled;
            // The kernel's reason goes with the failure.
            TsFwErrorMgr::registerAcisError(staged);
            return Fw::eGenericError;
        }
        unite = graph == nullptr || graph->wire() != nullptr;
        if (graph != nullptr)
            api_del_entity(graph);
    }
    const outcome merged = unite ? api_unite(other, target) : api_combine_body(other, target);
    if (!merged.ok())
        return failedWith(merged);
    slots.take(from);
    return Fw::eOk;
}
} // namespace

Fw::Status TsFwPatternFeat::applyCurrentToolBody(const TsFwComputeContext& context, int operationType)
{
    BODY* collected = nullptr;
    if (const Fw::Status st = popToolBody(collected); st != Fw::eOk)
        return st;
    // The collected body is only the source of the copies.
    struct Drop {
        BODY* body;
        ~Drop()
        {
            try {
                if (body != nullptr)
                    api_del_entity(body);
            } catch (const std::bad_alloc&) {
            }
        }
    } drop{collected};
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* blank = part != nullptr ? part->bodyToModify() : nullptr;
    if (blank == nullptr || mpSchedule == nullptr)
        return Fw::eGenericError;
    // Nothing was collected (every feature of the group was excluded or failed).
    if (collected->entities(GK_LUMP).empty())
        return Fw::eOk;

    const int n = mpSchedule->numberOfInstances(false);
    // Declared before the slots: the copies go before polling ends.
    UserBreak userBreak;
    Slots slots(static_cast<std::size_t>(n > 0 ? n : 0));
    std::size_t placed = 0;
    TsFwParentFeatureIdList parents(context.parentFeatureIdList());
    TsMeInstanceIterator it(mpSchedule);
    it.init(context.isA() != TsFwComputeAsNormalContext::desc());
    for (; !it.done() && placed < slots.size(); ++it) {
        if (userBreak.asked())
            return Fw::eCancelled;
        const std::uint32_t id = it.instId();
        TsGeMatrix3d xform;
        if (const Fw::Status st = instanceTransform(id, context, xform); st != Fw::eOk)
            return st;
        outcome r;
        BODY* copy = copyToolBody(collected, r);
        if (copy == nullptr)
            return failedWith(r);
        slots[placed] = copy;
        parents.append(TsFwArrayParentFeatureId(DbRef__TsFwFeature(objectId()), static_cast<long>(id)));
        pushParentsOnStags(copy, parents);
        delete parents.remove();
        r = api_apply_transf(copy, FwDepId::kernelTransf(xform));
        if (r.ok())
            r = api_change_body_trans(copy, nullptr);
        if (!r.ok())
            return failedWith(r);
        FwVolume::attachToolFaceAttribs(copy);
        ++placed;
    }
    // A balanced pairwise tree, so that each body takes part in log n merges.
    for (std::size_t g = 1; g < placed; g *= 2)
        for (std::size_t h = 0; h + g < placed; h += 2 * g) {
            if (slots[h + g] == nullptr)
                continue;
            if (slots[h] == nullptr) {
                slots[h] = slots.take(h + g);
                continue;
            }
            if (userBreak.asked())
                return Fw::eCancelled;
            if (const Fw::Status st = mergeSlots(slots, h, h + g); st != Fw::eOk)
                return st;
        }
    // A schedule of the seed alone places nothing: the part stays as it is.
    BODY* merged = placed > 0 ? slots.take(0) : nullptr;
    if (merged == nullptr)
        return Fw::eOk;
    outcome result;
    const bool asTool = TsFwComputeAsToolBodyContext::cast(&context) != nullptr;
    if (asTool || operationType == TsFwVolumeFeat::kBase || operationType == TsFwVolumeFeat::kJoin) {
        result = api_unite(merged, blank);
    } else if (operationType == TsFwVolumeFeat::kCut) {
        result = api_subtract(merged, blank);
    } else {
        api_del_entity(merged);
    }
    FwVolume::removeToolFaceAttribs(blank);
    if (!result.ok()) {
        // A failed boolean leaves the tool with the caller.
        if (!merged->is_deleted())
            api_del_entity(merged);
        return failedWith(result);
    }
    return Fw::eOk;
}
