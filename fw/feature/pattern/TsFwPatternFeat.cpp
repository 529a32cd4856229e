// The pattern feature's record, its operation-type and patternability rules
// and its small operations. The compute is in TsFwPatternCompute.cpp, the
// combination of the instance bodies in TsFwPatternToolBody.cpp.
#include "feature/pattern/TsFwPatternFeat.h"

#include "feature/TsFwCosmeticFeat.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwVolumeFeat.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternComputeData.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

FW_DEFINE_DATABASE(TsFwPatternFeat, TsFwConstructionFeat, "TSRNPATTNFEAT")

namespace {
// Kind-of and exact class tests by name, for classes of folders the pattern does not include.
bool kindOf(const TsRxObject* object, const char* className)
{
    // A class name that is not registered gives null, and the answer is then false.
    const TsRxClass* cls = tsrxClassByName(className);
    return object != nullptr && cls != nullptr && object->isKindOf(cls);
}
// Compares the name of the object's own class, so unlike kindOf it does not accept derived
// classes.
bool exactly(const TsRxObject* object, const char* className)
{
    return object != nullptr && object->isA() != nullptr && std::strcmp(object->isA()->name(), className) == 0;
}
} // namespace

TsFwPatternFeat::TsFwPatternFeat() = default;

TsFwPatternFeat::TsFwPatternFeat(const DbRef__TsFwPart& part, bool install) : TsFwConstructionFeat(part, install) {}

TsFwPatternFeat::~TsFwPatternFeat()
{
    // The pattern owns its schedule and its fragment record. mpComputeData is left out because it
    // only borrows its record, for instance from ownData in compute or from the fragment record of
    // an outer pattern.
    delete mpSchedule;
    delete mpFragmentData;
}

// --- operation types and patternability ---------------------------------------------

int TsFwPatternFeat::operationType(const TsFwFeature* feature)
{
    if (feature == nullptr || feature->isA() == nullptr)
        return TsFwVolumeFeat::kNoOperation;
    if (const auto* volume = TsFwVolumeFeat::cast(feature)) {
        const int op = volume->operationType();
        // The alternate cut is reported as a plain cut, so both kinds can share a group.
        return op == TsFwVolumeFeat::kCutAlternate ? TsFwVolumeFeat::kCut : op;
    }
    if (kindOf(feature, "TsFwLocalModFeat"))
        return kNoBoolean;
    // A nested pattern answers with the type of the feature at its start index, so its answer
    // changes as the compute moves through it.
    if (const auto* pattern = TsFwPatternFeat::cast(feature))
        return pattern->currOperationType();
    if (TsFwCosmeticFeat::cast(feature) != nullptr)
        return kNoBoolean;
    return TsFwVolumeFeat::kNoOperation;
}

// A feature without a boolean goes with any group, and so does any feature with a group whose type
// is still open. Base and join mix in either order, while a join in a group of cuts is refused and
// opens a new group.
bool TsFwPatternFeat::operationTypesAreCompatible(const TsFwFeature* feature, int current)
{
    const int op = operationType(feature);
    if (op == kNoBoolean || current == kNoBoolean || op == current)
        return true;
    return (op == TsFwVolumeFeat::kBase && current == TsFwVolumeFeat::kJoin) ||
           (op == TsFwVolumeFeat::kJoin && current == TsFwVolumeFeat::kBase);
}

bool TsFwPatternFeat::isFeaturePatternable(const TsFwFeature* feature, Fw::Status& status)
{
    status = Fw::eOk;
    if (feature == nullptr) {
        status = kNotPatternable;
        return false;
    }
    if (const auto* volume = TsFwVolumeFeat::cast(feature)) {
        // An intersecting volume feature falls through to the refusal below; the other volume
        // features are accepted.
        if (volume->operationType() != TsFwVolumeFeat::kIntersect)
            return true;
    } else {
        for (const char* cls :
             {"TsFwFillet", "TsFwSurfCut", "TsFwFaceTaperFeat", "TsFwSplitFaces", "TsFwPatternFeat", "TsFwBendFeat"})
            if (exactly(feature, cls))
                return true;
        if (TsFwCosmeticFeat::cast(feature) != nullptr)
            return true;
    }
    status = kNotPatternable;
    return false;
}

bool TsFwPatternFeat::isFeatureCollectionPatternable(const TsFwConstructionFeatTsMeDbRefArray& features,
                                                     Fw::Status& status)
{
    // The refusal is set in advance, so the early returns below all carry it.
    status = kNotPatternable;
    if (features.isEmpty())
        return false;
    // At least one feature must be a volume feature or a pattern. A fillet alone is refused
    // although it is patternable by itself; a fillet together with a join is accepted.
    bool carries = false;
    for (int i = 0; i < features.length(); ++i) {
        FwObjectRead<TsFwFeature> f(features[i].id());
        Fw::Status st = Fw::eOk;
        if (!isFeaturePatternable(f.get(), st))
            return false;
        carries = carries || TsFwVolumeFeat::cast(f.get()) != nullptr || TsFwPatternFeat::cast(f.get()) != nullptr;
    }
    if (!carries)
        return false;
    status = Fw::eOk;
    return true;
}

// --- data ---------------------------------------------------------------------------------

const TsFwConstructionFeatTsMeDbRefArray& TsFwPatternFeat::instancedFeatures() const
{
    assertReadEnabled();
    return mInstancedFeatures;
}

// Appends to out without clearing it first. With recursive set, a nested pattern comes before its
// own features: for A and a pattern of B and C the order is A, the pattern, B, C.
Fw::Status TsFwPatternFeat::getInstancedFeatures(TsFwConstructionFeatTsMeDbRefArray& out, bool recursive) const
{
    assertReadEnabled();
    for (int i = 0; i < mInstancedFeatures.length(); ++i) {
        out.append(mInstancedFeatures[i]);
        if (!recursive)
            continue;
        // A pattern that lists itself is not entered again, which would never end.
        if (mInstancedFeatures[i].id() == objectId())
            continue;
        FwObjectRead<TsFwPatternFeat> nested(mInstancedFeatures[i].id());
        if (nested && exactly(nested.get(), "TsFwPatternFeat"))
            nested->getInstancedFeatures(out, true);
    }
    return Fw::eOk;
}

TsFwInstanceSchedule* TsFwPatternFeat::schedule() const
{
    assertReadEnabled();
    return mpSchedule;
}

// The pattern takes ownership of the schedule and deletes the one it had. Passing the present
// schedule again is harmless, because the same pointer is not deleted.
void TsFwPatternFeat::setSchedule(TsFwInstanceSchedule* schedule)
{
    assertWriteEnabled();
    if (schedule != mpSchedule)
        delete mpSchedule;
    mpSchedule = schedule;
}

// The result is true only when the features all have the same colour and it is a real one. An
// empty list gives false, since color then stays kNoColor. After a false result color may still
// hold the first feature's value.
bool TsFwPatternFeat::allInstancedFeaturesHaveSameColor(int& color) const
{
    assertReadEnabled();
    color = kNoColor;
    for (int i = 0; i < mInstancedFeatures.length(); ++i) {
        FwObjectRead<TsFwFeature> f(mInstancedFeatures[i].id());
        const int c = f ? f->getFeatureColor() : kNoColor;
        if (i == 0)
            color = c;
        else if (c != color)
            return false;
    }
    return color != kNoColor;
}

bool TsFwPatternFeat::lastUnsuppressedInstance() const
{
    assertReadEnabled();
    // The count includes the seed. With the seed and one other instance it is 2 and the result is
    // true; with 3 it is false. A pattern without a schedule also gives true.
    return mpSchedule == nullptr || mpSchedule->numberOfInstances(false) < 3;
}

// Looks at the features without opening them. compute compares the count with the length of the
// list to tell whether only some are marked.
int TsFwPatternFeat::instancedFeaturesMarked() const
{
    assertReadEnabled();
    int marked = 0;
    for (int i = 0; i < mInstancedFeatures.length(); ++i)
        if (const auto* f = TsFwFeature::cast(tsmePeekObject(mInstancedFeatures[i].id()));
            f != nullptr && f->nodeMarked())
            ++marked;
    return marked;
}

void TsFwPatternFeat::setPatternFlagBitOn(std::uint32_t bits)
{
    assertWriteEnabled();
    mFlags |= bits;
}

void TsFwPatternFeat::setPatternFlagBitOff(std::uint32_t bits)
{
    assertWriteEnabled();
    mFlags &= ~bits;
}

// Puts the patterned features in the order in which the part lists them: C, A becomes A, C when
// the part has A, B, C and then this pattern. The list is replaced only if each entry was found.
Fw::Status TsFwPatternFeat::orderInstancedFeatures()
{
    assertWriteEnabled();
    FwPartRead part(partId());
    if (!part)
        return Fw::eGenericError;
    const TsFwFeatureTsMeDbRefArray& all = part->getAllFeatures();
    TsFwConstructionFeatTsMeDbRefArray ordered;
    for (int i = 0; i < all.length() && ordered.length() < mInstancedFeatures.length(); ++i) {
        if (mInstancedFeatures.contains(all[i].id()) && !ordered.contains(all[i].id()))
            ordered.append(all[i].id());
        // The search ends at the pattern itself, so a patterned feature that stands behind it in
        // the part is not found and the ordering fails.
        if (all[i].id() == objectId())
            break;
    }
    if (ordered.length() != mInstancedFeatures.length())
        return Fw::eGenericError;
    mInstancedFeatures = ordered;
    return Fw::eOk;
}

DbRef__TsFwFeature TsFwPatternFeat::instancedFeature(int index) const
{
    // After the last increment mStartIndex equals the length of the list, so an index past the end
    // has to give a null reference here.
    if (index < 0 || index >= mInstancedFeatures.length())
        return DbRef__TsFwFeature();
    return DbRef__TsFwFeature(mInstancedFeatures[index].id());
}

int TsFwPatternFeat::currOperationType() const
{
    const TsDbObjectId id = instancedFeature(mStartIndex).id();
    // A pattern that lists itself would otherwise ask for its own type without end.
    if (id == objectId())
        return TsFwVolumeFeat::kNoOperation;
    FwObjectRead<TsFwFeature> f(id);
    return operationType(f.get());
}

// --- record -------------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwPatternFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwConstructionFeat::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Only the file and undo filers get the pattern's own fields; for the other kinds the base
    // class's fields are all there is. dwgInFields makes the same choice, and the two must agree.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // The order is flags, number of features, their ids, class name of the schedule and the
    // schedule's own fields. dwgInFields reads them in this order, so a change here needs the same
    // change there.
    if (const Tsrn::ErrorStatus st = filer->writeUInt32(mFlags); st != Tsrn::eOk)
        return st;
    filer->writeInt32(mInstancedFeatures.length());
    for (int i = 0; i < mInstancedFeatures.length(); ++i)
        filer->writeSoftPointerId(mInstancedFeatures[i].id());
    if (mpSchedule == nullptr || mpSchedule->isA() == nullptr) {
        // The reader expects a string at this place, so a pattern without a schedule writes a
        // fixed name for it.
        filer->writeString(kNoScheduleName);
        return filer->filerStatus();
    }
    filer->writeString(mpSchedule->isA()->name());
    mpSchedule->dwgOutFields(filer, database());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPatternFeat::dwgInFields(TsDbDwgFiler* filer)
{
    TsFwConstructionFeat::dwgInFields(filer);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->readUInt32(&mFlags);
    std::int32_t count = 0;
    filer->readInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Every reference takes at least a byte: a count beyond the record is damage.
    if (count < 0 || count > (1 << 24))
        return Tsrn::eInvalidInput;
    // The ids are gathered in a local list and stored only after the schedule's name has been
    // read, so a read error up to there leaves the pattern's old list in place.
    TsFwConstructionFeatTsMeDbRefArray features;
    for (std::int32_t i = 0; i < count && filer->filerStatus() == Tsrn::eOk; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        features.append(id);
    }
    std::string name;
    filer->readString(&name);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mInstancedFeatures = features;
    mUnknownScheduleName.clear();
    const TsRxClass* cls = name != kNoScheduleName ? tsrxClassByName(name.c_str()) : nullptr;
    const TsRxClass* base = tsrxClassByName("TsFwInstanceSchedule");
    // The class must be registered and derived from the schedule base before an object is created
    // from the name.
    if (cls == nullptr || base == nullptr || !cls->isDerivedFrom(base)) {
        // Unknown or no kind: the pattern has no schedule and its compute says
        // why. The unknown kind's fields are passed over: the rest of the
        // record is theirs.
        delete mpSchedule;
        mpSchedule = nullptr;
        if (name != kNoScheduleName) {
            mUnknownScheduleName = name;
            if (kind == TsDb::kFileFiler)
                filer->seek(0, 2);
        }
        return filer->filerStatus();
    }
    // On undo a schedule of the same kind is filled again in place, so pointers to it stay valid.
    // In the other cases it is replaced by a new object.
    if (kind == TsDb::kUndoFiler && mpSchedule != nullptr && mpSchedule->isA() == cls)
        return mpSchedule->dwgInFields(filer, filer->database() ? filer->database() : database());
    delete mpSchedule;
    mpSchedule = dynamic_cast<TsFwInstanceSchedule*>(const_cast<TsRxClass*>(cls)->create());
    if (mpSchedule == nullptr)
        return Tsrn::eInvalidInput;
    return mpSchedule->dwgInFields(filer, filer->database() ? filer->database() : database());
}

void TsFwPatternFeat::preAudit() { TsMeObject::doAudit(); }

int TsFwPatternFeat::audit(TsMeAuditContext& context)
{
    // Repairs need the pattern open for write. If it cannot be upgraded, the errors are still
    // reported but nothing is changed.
    const bool fix = context.fixErrors() && (isWriteEnabled() || upgradeOpen() == Tsrn::eOk);
    // Entries that do not lead to a feature of this pattern's part.
    std::vector<int> wrong;
    for (int i = 0; i < mInstancedFeatures.length(); ++i) {
        const TsDbObjectId id = mInstancedFeatures[i].id();
        const auto* f = id.isNull() || id.isErased() ? nullptr : TsFwFeature::cast(tsmePeekObject(id));
        if (f == nullptr || f == this || f->partId() != partId())
            wrong.push_back(i);
    }
    // The entries are removed from the back so that the remaining indices stay right: with 1 and 3
    // wrong, removing 1 first would move the other one to 2.
    for (auto it = wrong.rbegin(); it != wrong.rend(); ++it) {
        const TsDbObjectId id = mInstancedFeatures[*it].id();
        const TsDbObject* obj = id.isNull() ? nullptr : tsmePeekObject(id);
        std::string text =
            "Pattern " + objectId().handle().toString() + " takes object " + id.handle().toString() +
            " for a patterned feature, but it is " +
            (obj != nullptr && obj->isA() != nullptr && !id.isErased()
                 ? std::string("a ") + obj->isA()->name() + (TsFwFeature::cast(obj) ? " of another part" : "")
                 : std::string("missing"));
        context.errorsFound(1);
        if (fix) {
            mInstancedFeatures.removeAt(*it);
            context.errorsFixed(1);
            text += "; it left the pattern";
        }
        context.report().report(text);
    }
    if (mpSchedule != nullptr && fix) {
        // The schedule counts what it drops; each gets its line here.
        const std::vector<std::int32_t> before = mpSchedule->suppressedIds().values();
        mpSchedule->audit(context);
        for (std::int32_t v : before)
            if (!mpSchedule->suppressedIds().contains(v)) {
                char id[16];
                // The id is printed as eight hexadecimal digits, 66 as 00000042, which fits the
                // buffer with its closing zero.
                std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(v));
                context.report().report("Pattern " + objectId().handle().toString() + " suppresses instance " + id +
                                        ", which its schedule does not have; it was dropped");
            }
    }
    // The result is 0 when wrong entries were found, even if they have been removed; instances
    // dropped by the schedule do not affect it.
    return wrong.empty() ? 1 : 0;
}

void TsFwPatternFeat::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    assertReadEnabled();
    for (int i = 0; i < mInstancedFeatures.length(); ++i)
        set.add(mInstancedFeatures[i].id());
    if (mpSchedule != nullptr)
        mpSchedule->scanRefs(set);
}

// --- delegations ------------------------------------------------------------------------

TsMeDBString TsFwPatternFeat::userName() const
{
    assertReadEnabled();
    // The fallback name matters because compute prints the user name when it reports that the
    // schedule is missing.
    return mpSchedule != nullptr ? mpSchedule->userName() : TsMeDBString("Pattern");
}

const char* TsFwPatternFeat::uiName() const
{
    assertReadEnabled();
    return mpSchedule != nullptr ? mpSchedule->uiName() : "Pattern";
}

unsigned long TsFwPatternFeat::customFilter() const
{
    assertReadEnabled();
    return mpSchedule != nullptr ? mpSchedule->customFilter() : 0;
}

Tsrn::ErrorStatus TsFwPatternFeat::setScaleFlag()
{
    assertWriteEnabled();
    return mpSchedule != nullptr ? mpSchedule->setScaleFlag() : Tsrn::eOk;
}

void TsFwPatternFeat::list() const
{
    assertReadEnabled();
    if (mpSchedule == nullptr)
        return;
    tsutPrintf("\n%s : %s", mpSchedule->userName().c_str(), name());
    mpSchedule->list();
}

Fw::Status TsFwPatternFeat::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    assertReadEnabled();
    // Having no schedule is not an error: nothing is added, and eachConsumedSketch then has
    // nothing to visit.
    return mpSchedule != nullptr ? mpSchedule->getConsumedSketch(out) : Fw::eOk;
}

namespace {
// Opens each sketch the schedule consumes for write and passes it to f; entries that are not
// sketches are skipped.
template <class F>
void eachConsumedSketch(const TsFwPatternFeat& pattern, F f)
{
    TsFwFeatureTsMeDbRefArray sketches;
    pattern.getConsumedSketch(sketches);
    for (int i = 0; i < sketches.length(); ++i) {
        TsMeWriteAccess access(sketches[i].id());
        if (auto* sketch = TsFwSketchFeat::cast(access.object()))
            f(*sketch);
    }
}
} // namespace

// Marks the pattern together with its sketches, so that the flags agree. computeCleanUp calls this
// after a successful compute, and unconsume takes both marks back.
Fw::Status TsFwPatternFeat::consume()
{
    assertWriteEnabled();
    setFlagBitOn(kConsumed);
    eachConsumedSketch(*this, [](TsFwSketchFeat& s) { s.setFlagBitOn(TsFwFeature::kConsumed); });
    return Fw::eOk;
}

Fw::Status TsFwPatternFeat::unconsume()
{
    assertWriteEnabled();
    setFlagBitOff(kConsumed);
    eachConsumedSketch(*this, [](TsFwSketchFeat& s) { s.setFlagBitOff(TsFwFeature::kConsumed); });
    return Fw::eOk;
}

void TsFwPatternFeat::blank()
{
    eachConsumedSketch(*this, [](TsFwSketchFeat& s) { s.blank(); });
}

void TsFwPatternFeat::unblank()
{
    eachConsumedSketch(*this, [](TsFwSketchFeat& s) { s.unblank(); });
}

namespace {
// The parent lists of a nested pattern reach its own features.
template <class F>
Fw::Status forwardToFeatures(const TsFwConstructionFeatTsMeDbRefArray& features, F f)
{
    // A failure does not stop the loop: the remaining features still get the list, and the first
    // failure is returned. For eOk, eGenericError, eOk the result is eGenericError.
    Fw::Status first = Fw::eOk;
    for (int i = 0; i < features.length(); ++i) {
        TsMeWriteAccess access(features[i].id());
        auto* feature = TsFwConstructionFeat::cast(access.object());
        const Fw::Status st = feature != nullptr ? f(*feature) : Fw::eGenericError;
        if (first == Fw::eOk)
            first = st;
    }
    return first;
}
} // namespace

// A nested pattern passes the list on in the same way, so it reaches the plain features at
// whatever depth they stand.
Fw::Status TsFwPatternFeat::pushParentFeatures(TsFwParentFeatureIdList& list)
{
    return forwardToFeatures(mInstancedFeatures, [&](TsFwConstructionFeat& f) {
        auto* nested = TsFwPatternFeat::cast(&f);
        return nested != nullptr ? nested->pushParentFeatures(list) : f.pushParentFeatures(list);
    });
}

Fw::Status TsFwPatternFeat::popParentFeatures(TsFwParentFeatureIdList& list)
{
    return forwardToFeatures(mInstancedFeatures, [&](TsFwConstructionFeat& f) {
        auto* nested = TsFwPatternFeat::cast(&f);
        return nested != nullptr ? nested->popParentFeatures(list) : f.popParentFeatures(list);
    });
}

// Creates the record in which per-instance failures are counted. The caller receives it through
// data and has to free it, as the fragment and ownData do; mpComputeData only points to the same
// object.
Fw::Status TsFwPatternFeat::make(TsFwFeatureComputeData*& data)
{
    assertWriteEnabled();
    const int instances = mpSchedule != nullptr ? mpSchedule->numberOfInstances(false) : 0;
    mpComputeData =
        new (std::nothrow) TsFwPatternComputeData(objectId(), mInstancedFeatures.length(), std::max(instances - 1, 0));
    data = mpComputeData;
    return Fw::eOk;
}
