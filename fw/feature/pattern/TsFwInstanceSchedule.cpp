/*
 * Carries the part of an instance schedule that does not depend on its kind: the flag bits and the
 * set of suppressed ids, with their filing, cloning and transfer from traits. The range walks
 * consult that set to skip instances, and the trimming removes ids from it that fall outside a
 * range. The static helpers turn parameters and expressions into finite values and values into
 * counts, and leave their outputs untouched when they refuse a number or a text.
 */
#include "feature/pattern/TsFwInstanceSchedule.h"

#include "params/FwParamResult.h"

#include "feature/TsFwInstanceScheduleTraits.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPatternTraits.h"
#include "app/TsFwAppl.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

#include <cmath>
#include <cstdio>
#include <vector>

FW_DEFINE_RUNTIME(TsFwInstanceSchedule, TsMeInstanceSchedule);

void TsFwInstanceSchedule::scanRefs(DbRefTsMeValSet<TsDbObject>&) const {}

Fw::Status TsFwInstanceSchedule::getTraits(TsFwInstanceScheduleTraits& traits, int) const
{
    traits.setBitFlags(mFlags);
    traits.setSuppressedIds(mSuppressed);
    return Fw::eOk;
}

Fw::Status TsFwInstanceSchedule::applyTraits(TsFwPatternTraits*, bool)
{
    // The pattern traits that hand their schedule traits over come with the
    // pattern's creation and edit; until then a schedule is set up through its
    // setters and takeSuppressedIds.
    return Fw::eNotImplemented;
}

void TsFwInstanceSchedule::takeSuppressedIds(const TsFwInstanceScheduleTraits& traits)
{
    mSuppressed = traits.suppressedIds();
}

// The suppressed ids are taken over before the pattern is opened, so they have changed even when
// the result is null for want of a pattern. The returned pointer comes from the access object,
// which the caller must keep alive while using it.
TsFwPatternFeat* TsFwInstanceSchedule::beginApplyTraits(TsFwPatternTraits* patternTraits,
                                                        const TsFwInstanceScheduleTraits* traits,
                                                        std::unique_ptr<TsMeWriteAccess>& access)
{
    if (patternTraits == nullptr || traits == nullptr)
        return nullptr;
    takeSuppressedIds(*traits);
    DbRef__TsFwFeature feature;
    patternTraits->getFeature(feature);
    access = std::make_unique<TsMeWriteAccess>(feature.id());
    return TsFwPatternFeat::cast(access->object());
}

Fw::Status TsFwInstanceSchedule::getConsumedSketch(DbRefTsMeValArray<TsFwFeature>&) const { return Fw::eOk; }

Fw::Status TsFwInstanceSchedule::unInstall(const DbRef<TsFwPatternFeat>&) { return Fw::eGenericError; }

// Reads in the order dwgOutFields writes: flags, then ids. Other kinds of filer read nothing and
// just report the filer's status.
Tsrn::ErrorStatus TsFwInstanceSchedule::dwgInFields(TsDbDwgFiler* filer, TsDbDatabase*)
{
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    std::uint32_t flags = 0;
    if (Tsrn::ErrorStatus es = filer->readUInt32(&flags); es != Tsrn::eOk)
        return es;
    // Both fields are read into locals and assigned together, so a failed read leaves the schedule
    // with its former contents.
    Int32TsMeValSet ids(16);
    if (Tsrn::ErrorStatus es = ids.dwgInFields(filer); es != Tsrn::eOk)
        return es;
    mFlags = flags;
    mSuppressed = ids;
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwInstanceSchedule::dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase*) const
{
    // The same filer test as in dwgInFields; the two must accept the same kinds, or reading would
    // fall out of step with what was written.
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    if (Tsrn::ErrorStatus es = filer->writeUInt32(mFlags); es != Tsrn::eOk)
        return es;
    mSuppressed.dwgOutFields(filer);
    return filer->filerStatus();
}

int TsFwInstanceSchedule::replicateNode(DGrNodeResolveDb*, const TsFwInstanceSchedule* source)
{
    if (source == nullptr)
        return kReplicateFailed;
    // The ids are instance numbers rather than object references, so they are copied as they are
    // and need no resolver.
    mFlags = source->mFlags;
    mSuppressed = source->mSuppressed;
    return 0;
}

// Without a resolver the answer is a null id, which mapRef then reports as a failure.
TsDbObjectId TsFwInstanceSchedule::mappedId(DGrNodeResolveDb* resolver, const TsDbObjectId& id)
{
    return resolver != nullptr ? resolver->refNewNode(DbRef<TsMeDGrNode>(id), 1).id() : TsDbObjectId();
}

Fw::Status TsFwInstanceSchedule::removeInvalidInstIds(std::uint32_t first, std::uint32_t last)
{
    // The ids to drop are gathered first so that the set is not altered while its values are being
    // walked. For the range 1 to 5, the set {0, 3, 7} keeps only 3.
    std::vector<std::int32_t> outside;
    for (std::int32_t v : mSuppressed.values())
        if (std::uint32_t(v) < first || std::uint32_t(v) > last)
            outside.push_back(v);
    for (std::int32_t v : outside)
        mSuppressed.remove(v);
    return Fw::eOk;
}

std::uint32_t TsFwInstanceSchedule::firstInRange(std::uint32_t from, std::uint32_t to, bool includeSuppressed) const
{
    // An empty range, such as 3 to 2, gives NullInstId at once. With 1 and 2 suppressed, the range
    // 1 to 5 gives 3, or 1 when suppressed ids are included.
    for (std::uint32_t id = from; id <= to && id != NullInstId; ++id)
        if (includeSuppressed || !isInstSuppressed(id))
            return id;
    return NullInstId;
}

std::uint32_t TsFwInstanceSchedule::lastInRange(std::uint32_t from, std::uint32_t to, bool includeSuppressed) const
{
    // The test for 0 is needed because the ids are unsigned: with from at 0, id >= from would
    // always hold and --id would wrap round to 4294967295. Id 0 is therefore never returned.
    for (std::uint32_t id = to; id >= from && id != 0; --id)
        if (includeSuppressed || !isInstSuppressed(id))
            return id;
    return NullInstId;
}

Fw::Status TsFwInstanceSchedule::countOf(double value, int& count, std::string* refusal)
{
    // Checked before the conversion: truncating a value outside int is undefined.
    if (!(value >= 0.0 && value < double(kMaxCount) + 1.0)) {
        if (refusal != nullptr) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "A count of %g is refused: counts run from 0 to %d.", value, kMaxCount);
            *refusal = buf;
        }
        return Fw::eGenericError;
    }
    count = static_cast<int>(value);
    return Fw::eOk;
}

Fw::Status TsFwInstanceSchedule::valueOf(const DbRef<TsFwParam>& param, double& value)
{
    return finiteParamResult(param, value);
}

Fw::Status TsFwInstanceSchedule::evaluateText(const std::string& text, double& value)
{
    DbRef<TsFwParamScope> scope;
    {
        // The scope reference is fetched in a block of its own, so the references to the
        // application and the part end before the expression is evaluated.
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
        if (appl.isNull() || appl.open(TsDb::kForRead) != Tsrn::eOk)
            return Fw::eGenericError;
        DbRef<TsFwPart> part(appl->activePart().id(), TsDb::kForRead);
        if (!part.isOpen())
            return Fw::eGenericError;
        scope = part->paramScope();
    }
    double v = 0.0;
    // The order matters: an empty text is never evaluated, and v is tested for being finite only
    // after an evaluation that succeeded.
    if (text.empty() || TsFwParam::evaluate(v, text, scope) != Fw::eOk || !std::isfinite(v))
        return Fw::eGenericError;
    value = v;
    return Fw::eOk;
}
