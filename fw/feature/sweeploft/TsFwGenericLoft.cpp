/*
 * Keeps a loft's definition and its place in the feature graph, and supplies the compute with what
 * it builds the tool body from. The ordered list mSections is the shared state: an edge-loop
 * section carries a face id and edge ids, the other kinds one node id in sketch(), and much of the
 * code branches on that. Edits enter through apply(), which checks the traits, reconciles the
 * graph connections with the old list and then replaces it; getTraits() is the way back out.
 * makeToolBody() brings the loops up to date, reads the loft back through getTraits() and builds
 * from that copy. Edge ids released by dropLoopEdgeId() are only queued until the next
 * synchronizeLoopAsLoftXsections().
 */
#include "feature/sweeploft/TsFwGenericLoft.h"
#include "app/TrxApi.h"

#include "app/TsFwVersion.h"
#include "app/msgfile/MessageFile.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/sweeploft/TsFwLoftFeatTraits.h"
#include "feature/sweeploft/TsFwLoopUiObj.h"
#include "feature/FwObjectRead.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "params/TsFwParam.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>
#include <vmekcom/FwCustomFilters.h>

#include <new>

FW_DEFINE_RUNTIME(TsFwGenericLoft, TsFwGenericTrimVol)
FW_DEFINE_DATABASE(TsFwBasicLoft, TsFwGenericLoft, "FWBASICLOFT")

namespace {
// Answered for a section index out of range and for traits that fail the loft's checks; a sweep
// answers the same number for traits without a path.
constexpr Fw::Status kRefused = static_cast<Fw::Status>(5032);
constexpr Fw::Status kNotYet = static_cast<Fw::Status>(5024);

// Linear search with the one-argument isEqualTo(), a different question from the isEqualTo(...,
// true) that apply() asks when it looks for edits. The pointer returned belongs to the list and
// dies with its entry.
const TsFwLoftXsection* heldAs(const std::vector<std::unique_ptr<TsFwLoftXsection>>& list,
                               const TsFwLoftXsection& s)
{
    for (const auto& e : list)
        if (e->isEqualTo(s))
            return e.get();
    return nullptr;
}

bool holds(const std::vector<std::unique_ptr<TsFwLoftXsection>>& list, const TsFwLoftXsection& s)
{
    return heldAs(list, s) != nullptr;
}
} // namespace

TsFwGenericLoft::TsFwGenericLoft(const DbRef<TsFwVolFeatWithTrim>& feature) : TsFwGenericTrimVol(feature) {}

TsFwGenericLoft::~TsFwGenericLoft() = default;

const char* TsFwGenericLoft::uiName() const { return "Loft"; }
TsMeDBString TsFwGenericLoft::userName() const { return TsMeDBString("Loft"); }
unsigned long TsFwGenericLoft::customFilter() const { return FW_LOFT_FEAT; }

// The index counts from zero and the section handed out stays owned by the loft, so it must not be
// deleted or kept across apply(), which replaces the list. Past the end, out is null.
Fw::Status TsFwGenericLoft::getXsection(unsigned index, TsFwLoftXsection*& out) const
{
    out = index < mSections.size() ? mSections[index].get() : nullptr;
    return out != nullptr ? Fw::eOk : kRefused;
}

// Answers the first match; index is set to -1 when there is none, so a caller's old value never
// survives. The last argument has no effect here.
bool TsFwGenericLoft::haveEquivalentXsectionInLoft(const TsFwLoftXsection& section, int& index, bool) const
{
    for (std::size_t i = 0; i < mSections.size(); ++i)
        if (mSections[i]->isEqualTo(section)) {
            index = static_cast<int>(i);
            return true;
        }
    index = -1;
    return false;
}

// Only the value 1 selects the start; any other value, not just 0, gives the end. The out
// parameter is assigned even when the answer is an error, and is then null.
Fw::Status TsFwGenericLoft::getWeight(DbRef<TsFwParam>& param, int isStart) const
{
    param = mParams[isStart == 1 ? kStartWeight : kEndWeight];
    return param.isNull() ? Fw::eGenericError : Fw::eOk;
}

Fw::Status TsFwGenericLoft::getLoftAngle(DbRef<TsFwParam>& param, int isStart) const
{
    param = mParams[isStart == 1 ? kStartAngle : kEndAngle];
    return param.isNull() ? Fw::eGenericError : Fw::eOk;
}

void TsFwGenericLoft::list() const
{
    // Linear is tested before closed, and cubic is what remains when neither holds; getTraits()
    // decides in the same order.
    const char* kind = isLoftTypeLinear() ? "Linear" : isLoftTypeClosed() ? "Closed" : "Cubic";
    tsutPrintf("\nLoft: %s, %u sections", kind, getXsectionCount());
    for (std::size_t i = 0; i < mSections.size(); ++i) {
        const TsFwLoftXsection& s = *mSections[i];
        tsutPrintf("\n  Section %u: %s", static_cast<unsigned>(i + 1),
                   s.isWorkPoint() ? "work point" : s.isLoop() ? "edge loop" : "sketch");
        if (s.isLoop() && !s.loopName().empty())
            tsutPrintf(" %s", s.loopName().c_str());
    }
}

// --- input ---------------------------------------------------------------------------

Fw::Status TsFwGenericLoft::getTraits(TsFwVolWithTrimTraits& traits, int flag) const
{
    // Fails with eBadInput for traits of another kind. Flag 0 resets the traits first; with any
    // other flag the sections are appended to whatever the traits already hold, so a reused object
    // can end up with both sets.
    auto* t = dynamic_cast<TsFwLoftFeatTraits*>(&traits);
    if (t == nullptr)
        return Fw::eBadInput;
    if (flag == 0)
        t->setToDefault();
    // The alternate cut is a cut as far as the traits are concerned, so callers see kCut for both.
    t->setOperationType(getOperationType() == TsFwVolumeFeat::kCutAlternate ? TsFwVolumeFeat::kCut
                                                                            : getOperationType());
    t->setTrimType(getTrimType());
    t->setFeature(DbRef__TsFwFeature(feature().id()));
    t->setLoftType(isLoftTypeLinear()   ? TsFwLoftFeatTraits::kLinear
                   : isLoftTypeClosed() ? TsFwLoftFeatTraits::kClosed
                                        : TsFwLoftFeatTraits::kCubic);
    t->setTwistType(mTwist);
    // A tangent end read back stays tangent: the compute refuses what it cannot honour.
    t->setTangentToFace(1, isTangentToFaceAtStartOn());
    t->setTangentToFace(0, isTangentToFaceAtEndOn());
    for (const auto& s : mSections) {
        if (Fw::Status st = t->appendXsection(*s); st != Fw::eOk)
            return st;
    }
    // The sections read back are the feature's own.
    for (const auto& s : t->sections())
        s->setState(TsFwLoftXsection::kOriginal);
    // Visits start weight, start angle, end weight, end angle, in that order. A parameter that was
    // never set is skipped, which leaves the value the traits already have, the default after flag
    // 0.
    for (int isStart = 1; isStart >= 0; --isStart) {
        for (bool weight : {true, false}) {
            const DbRef<TsFwParam>& p = mParams[weight ? (isStart ? kStartWeight : kEndWeight)
                                                       : (isStart ? kStartAngle : kEndAngle)];
            if (p.isNull())
                continue;
            // The text that drives the parameter is passed on, not a computed number, so what
            // apply() later hands to setParam() is again text.
            std::string text;
            if (Fw::Status st = drivingText(p, weight ? "weight" : "angle", text); st != Fw::eOk)
                return st;
            if (Fw::Status st = weight ? t->setWeight(text, isStart) : t->setAngle(text, isStart); st != Fw::eOk)
                return st;
        }
    }
    return Fw::eOk;
}

Fw::Status TsFwGenericLoft::edit(TsFwFeatureId& id)
{
    // Needs both the application interface and an owning feature; the interface's own answer is
    // passed back as the status.
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr || feature().isNull())
        return Fw::eGenericError;
    return static_cast<Fw::Status>(api->editFeature(feature().id(), id, 1));
}

// Everything that can be refused from the traits alone is checked before the graph or a member is
// touched. After that the order matters: connections are compared against the old mSections, then
// the list is replaced, then flags, parameters and bounds follow.
Fw::Status TsFwGenericLoft::apply(const TsFwVolWithTrimTraits& traits, int isNew)
{
    const auto* t = dynamic_cast<const TsFwLoftFeatTraits*>(&traits);
    if (t == nullptr)
        return Fw::eBadInput;
    TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
    int count = 0;
    if (!t->passesLoftSufficiencyTest(count, why) || !t->isValidForLoftGeometryType(t->getLoftType(), why))
        return kRefused;
    if (t->getTrimType() != 0 && !t->isValidForTermination(why))
        return kRefused;
    // The loft works on its own copies, so the traits may be destroyed afterwards. Reclaimed
    // sections are left out here, and the pass over the old list below then disconnects them if
    // the loft held them.
    std::vector<std::unique_ptr<TsFwLoftXsection>> next;
    for (const auto& s : t->sections()) {
        if (s->isReclaimed())
            continue;
        TsFwLoftXsection* made = nullptr;
        if (Fw::Status st = TsFwLoftXsection::make(*s, made); st != Fw::eOk)
            return st;
        made->setState(0);
        next.emplace_back(made);
    }
    DbRef<TsFwVolFeatWithTrim> owner(feature().id());
    bool edited = false;
    // Without a feature there is no graph node to connect to, so only the members are filled. With
    // one, going from A, B, C to A, C, D connects D, disconnects B and leaves the connections of A
    // and C alone.
    if (!feature().isNull()) {
        // New sketches and loops become inputs; those no longer used leave the feature.
        for (auto& s : next) {
            // A section already held is connected already; connecting it again is avoided by the
            // continue at the end of this branch.
            if (const TsFwLoftXsection* kept = heldAs(mSections, *s)) {
                // A loop keeps the ids it was installed with.
                if (s->isLoop() && !s->isInstalled()) {
                    // The section from the traits may lack ids, and localPreCompute() refuses a
                    // loop that is not installed, so the copy of the held loop takes its place.
                    TsFwLoftXsection* copy = nullptr;
                    if (Fw::Status st = TsFwLoftXsection::make(*kept, copy); st != Fw::eOk)
                        return st;
                    s.reset(copy);
                    s->setState(0);
                }
                continue;
            }
            // A loop brings in several nodes through installInFeat(), while a sketch or work point
            // is one node connected directly.
            if (s->isLoop()) {
                if (Fw::Status st = s->installInFeat(owner, t); st != Fw::eOk)
                    return st;
            } else {
                DbRef<TsFwDepNode> node(s->sketch());
                if (Fw::Status st = TsFwVolFeatWithTrim::connect(owner, node); st != Fw::eOk)
                    return st;
            }
            edited = true;
        }
        for (const auto& s : mSections) {
            if (holds(next, *s))
                continue;
            if (s->isLoop()) {
                s->unInstallInFeat(owner);
            } else {
                DbRef<TsMeDGrNode> node(s->sketch());
                TsFwVolFeatWithTrim::disconnectFromFeatAndErase(owner, node);
            }
            edited = true;
        }
    }
    // Catches edits that change no connection. Going from A, B to B, A finds both sections held
    // above, yet position 0 now compares B with A and marks the edit. The loop stops as soon as
    // edited is set.
    if (next.size() == mSections.size())
        for (std::size_t i = 0; i < next.size() && !edited; ++i)
            edited = !next[i]->isEqualTo(*mSections[i], true); // a new start point too
    // Destroys the old sections, so every comparison with them has to come before this line.
    mSections = std::move(next);
    // Rebuilt from zero, so a bit the traits no longer ask for disappears. Cubic has no bit of its
    // own: it is the absence of both kLinear and kClosed.
    std::uint16_t flags = 0;
    if (t->getLoftType() == TsFwLoftFeatTraits::kLinear)
        flags |= kLinear;
    if (t->getLoftType() == TsFwLoftFeatTraits::kClosed)
        flags |= kClosed;
    if (t->isTangentToFaceStartOn())
        flags |= kTangentStart;
    if (t->isTangentToFaceEndOn())
        flags |= kTangentEnd;
    if (t->getTrimType() != 0)
        flags |= kTerminationOn;
    // Must run before the assignments below, which overwrite the old values it compares with.
    edited = edited || flags != mLoftFlags || t->getTwist() != mTwist;
    mLoftFlags = flags;
    mTermination = t->getTrimType();
    mTwist = t->getTwist();
    // Weights and angles drive an end only while it is tangent.
    for (int isStart = 1; isStart >= 0; --isStart) {
        // An end that is not tangent keeps the parameters it had; they are neither cleared nor
        // rewritten.
        if (!(isStart ? t->isTangentToFaceStartOn() : t->isTangentToFaceEndOn()))
            continue;
        if (Fw::Status st = setParam(TsMeDBString(t->getWeight(isStart).c_str()),
                                     mParams[isStart ? kStartWeight : kEndWeight]);
            st != Fw::eOk)
            return st;
        if (Fw::Status st = setParam(TsMeDBString(t->getAngle(isStart).c_str()),
                                     mParams[isStart ? kStartAngle : kEndAngle]);
            st != Fw::eOk)
            return st;
    }
    // The termination's work plane (or face) becomes an input of the feature.
    if (t->trimBrep() != nullptr)
        if (Fw::Status st = applyBoundInformation(*t, isNew, edited); st != Fw::eOk)
            return st;
    // The operation on a new loft is its first setting and not an edit, hence the isNew test.
    if (t->getOperationType() != getOperationType()) {
        edited = edited || isNew == 0;
        setOperationType(t->getOperationType());
    }
    // The feature is opened for write only when an existing loft really changed, so applying
    // identical traits does not mark it edited through this path.
    if (isNew == 0 && edited && !feature().isNull()) {
        TsMeWriteAccess access(feature().id());
        if (auto* f = TsFwVolFeatWithTrim::cast(access.object()))
            f->setFeatureEdited(true);
    }
    return Fw::eOk;
}

Fw::Status TsFwGenericLoft::unInstall()
{
    // Every section is tried; the first failure is answered.
    Fw::Status first = Fw::eOk;
    DbRef<TsFwVolFeatWithTrim> owner(feature().id());
    for (const auto& s : mSections) {
        if (s != nullptr && s->isLoop()) {
            if (const Fw::Status st = s->unInstallInFeat(owner); st != Fw::eOk && first == Fw::eOk)
                first = st;
            continue;
        }
        // A section that should have a node but has none counts as a failure, yet the loop goes on
        // so that the remaining sections are still released.
        if (s == nullptr || s->sketch().isNull()) {
            if (first == Fw::eOk)
                first = Fw::eGenericError;
            continue;
        }
        DbRef<TsMeDGrNode> node(s->sketch());
        const Fw::Status st = TsFwVolFeatWithTrim::disconnectFromFeatAndErase(owner, node);
        if (st != Fw::eOk && first == Fw::eOk)
            first = st;
    }
    // The bounds are released even when a section failed, and their status is reported only if
    // nothing failed before.
    if (const Fw::Status st = unInstallAllBounds(); st != Fw::eOk && first == Fw::eOk)
        first = st;
    return first;
}

// Only installed loops without a name object are handled. If making one fails the loop simply
// stays without it, which scanRefs() and replicateNode() allow for by testing loopObject() for
// null.
void TsFwGenericLoft::postRestore()
{
    // A loop read without its name gets the default one.
    FwObjectRead<TsFwVolFeatWithTrim> owner(feature().id());
    for (const auto& s : mSections) {
        if (!s->isLoop() || !s->isInstalled() || !s->loopObject().isNull())
            continue;
        TsDbObjectId named;
        if (TsFwLoopUiObj::make(owner ? owner->database() : nullptr, named) == Fw::eOk)
            s->setLoopObject(named);
    }
}

Fw::Status TsFwGenericLoft::deleteForErase()
{
    // A failing section does not stop the others; the first failure is the answer.
    Fw::Status first = Fw::eOk;
    for (const auto& s : mSections)
        if (const Fw::Status st = s->deleteForErase(); st != Fw::eOk && first == Fw::eOk)
            first = st;
    return first;
}

// --- filing -------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwGenericLoft::dwgOutFields(TsDbDwgFiler* filer) const
{
    // The base class writes first, and dwgInFields() reads in the same order: flags, termination,
    // twist, sections with their count, four parameters, names with their count. A field added
    // here needs its reading at the same position there.
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    // Other kinds of filer receive the base class's data only; the reader makes the same test, so
    // both sides skip the same fields.
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->writeUInt16(mLoftFlags);
    filer->writeInt32(mTermination);
    filer->writeInt32(mTwist);
    filer->writeUInt32(static_cast<std::uint32_t>(mSections.size()));
    for (const auto& s : mSections)
        s->dwgOutFields(filer);
    // All four are written whether set or not, because the reader takes exactly four without a
    // count.
    for (const DbRef<TsFwParam>& p : mParams)
        p.dwgOutFields(filer, 0);
    filer->writeUInt32(static_cast<std::uint32_t>(mLateralNames.size()));
    for (std::int32_t n : mLateralNames)
        filer->writeInt32(n);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwGenericLoft::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // The record is read into locals and moved into the members only at the end, so a failure
    // partway leaves this class's own fields as they were.
    std::uint16_t flags = 0;
    std::int32_t termination = 0, twist = 0;
    std::uint32_t count = 0;
    filer->readUInt16(&flags);
    filer->readInt32(&termination);
    filer->readInt32(&twist);
    filer->readUInt32(&count);
    // The count is not usable until the filer reports success, so this check precedes the range
    // tests.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A damaged record must not make us allocate or read without end.
    if (count > kMaxFiledSections || (termination != 0 && termination != 1 && termination != 3 && termination != 5))
        return Tsrn::eInvalidInput;
    std::vector<std::unique_ptr<TsFwLoftXsection>> sections;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto s = std::make_unique<TsFwLoftXsection>();
        if (Tsrn::ErrorStatus es = s->dwgInFields(filer); es != Tsrn::eOk)
            return es;
        // Sections are told apart by equality alone, as in apply(), so a list with two equal ones
        // is refused. The search repeats for each section, which the cap on count keeps bounded.
        if (holds(sections, *s))
            return Tsrn::eInvalidInput;
        sections.push_back(std::move(s));
    }
    DbRef<TsFwParam> params[4];
    for (DbRef<TsFwParam>& p : params)
        p.dwgInFields(filer, 0);
    std::uint32_t names = 0;
    filer->readUInt32(&names);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (names > 4 * kMaxFiledSections + 16)
        return Tsrn::eInvalidInput;
    std::vector<std::int32_t> lateral;
    // The filer's status is tested on each pass, so a record that ends early stops the loop at
    // once and does not run on to the filed count.
    for (std::uint32_t i = 0; i < names && filer->filerStatus() == Tsrn::eOk; ++i) {
        std::int32_t n = 0;
        filer->readInt32(&n);
        lateral.push_back(n);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mLoftFlags = flags;
    mTermination = termination;
    mTwist = twist;
    mSections = std::move(sections);
    for (int i = 0; i < 4; ++i)
        mParams[i] = params[i];
    mLateralNames = std::move(lateral);
    return Tsrn::eOk;
}

void TsFwGenericLoft::scanRefs(TsDbObjectTsMeDbRefSet& set) const
{
    TsFwGenericTrimVol::scanRefs(set);
    // Sections are not asked for their kind: whichever ids are set get reported. An id newly
    // stored in a section has to be added here as well to be seen by the scan.
    for (const auto& s : mSections) {
        if (!s->sketch().isNull())
            set.add(s->sketch());
        if (!s->faceId().isNull())
            set.add(s->faceId());
        for (const TsDbObjectId& id : s->edgeIds())
            set.add(id);
        if (!s->loopObject().isNull())
            set.add(s->loopObject());
    }
    for (const DbRef<TsFwParam>& p : mParams)
        if (!p.isNull())
            set.add(p.id());
}

Fw::Status TsFwGenericLoft::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    if (Fw::Status st = TsFwGenericTrimVol::replicateNode(resolveDb, source, flag); st != Fw::eOk)
        return st;
    const auto* from = dynamic_cast<const TsFwGenericLoft*>(&source);
    if (from == nullptr)
        return Fw::Status(1000);
    // A non-zero flag copies these three values and stops; sections and parameters of this loft
    // then stay as they are.
    mLoftFlags = from->mLoftFlags;
    mTermination = from->mTermination;
    mTwist = from->mTwist;
    if (flag != 0)
        return Fw::eOk;
    if (resolveDb == nullptr)
        return Fw::Status(1000);
    // A null id maps to null without asking the resolver. The callers below therefore treat a null
    // result for a non-null source as a failure, with status 1000.
    auto replica = [&](const TsDbObjectId& id) {
        return id.isNull() ? TsDbObjectId() : resolveDb->refNewNode(DbRef<TsMeDGrNode>(id), 0).id();
    };
    mSections.clear();
    for (const auto& s : from->mSections) {
        if (s->isLoop()) {
            // The loop's ids stand for their replicas; the tags keep their places.
            std::vector<TsDbObjectId> edges;
            // The replicas are pushed in source order, because the segment tags are copied
            // unchanged and have to line up with their edges. One edge without a replica fails the
            // whole loop, since leaving it out would shift the rest.
            for (const TsDbObjectId& e : s->edgeIds()) {
                edges.push_back(replica(e));
                if (edges.back().isNull())
                    return Fw::Status(1000);
            }
            const TsDbObjectId face = replica(s->faceId());
            if (face.isNull())
                return Fw::Status(1000);
            auto loop = std::make_unique<TsFwLoftXsection>(
                TsFwLoftXsection::loopOfIds(face, std::move(edges), s->segmentTags()));
            // The replica is named as the loop it copies, in this loft's drawing.
            if (!s->loopObject().isNull()) {
                // This pointer hides the outer one of the same name: inside this block it is the
                // opened name object, not the source loft.
                TsFwLoopUiObj* from = nullptr;
                if (tsdbOpenObject(from, s->loopObject(), TsDb::kForRead) != Tsrn::eOk)
                    return Fw::Status(15);
                FwObjectRead<TsFwVolFeatWithTrim> owner(feature().id());
                TsDbObjectId named;
                const Fw::Status st = TsFwLoopUiObj::make(*from, owner ? owner->database() : nullptr, named);
                // Closed before the status is looked at, so the object is released on failure too.
                from->close();
                if (st != Fw::eOk)
                    return st;
                loop->setLoopObject(named);
            }
            mSections.push_back(std::move(loop));
            continue;
        }
        const TsDbObjectId id = replica(s->sketch());
        if (id.isNull())
            return Fw::Status(1000);
        auto profile = std::make_unique<TsFwLoftXsection>(s->kind(), id);
        // A copy skinned from another start would twist away from its source.
        profile->takeStartPointOf(*s);
        mSections.push_back(std::move(profile));
    }
    // A parameter unset in the source is unset here as well; only one that was set and found no
    // replica is an error.
    for (int i = 0; i < 4; ++i) {
        mParams[i].setId(replica(from->mParams[i].id()));
        if (!from->mParams[i].isNull() && mParams[i].isNull())
            return Fw::Status(1000);
    }
    return Fw::eOk;
}

// --- graph queries ------------------------------------------------------------------

void TsFwGenericLoft::getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) const
{
    if (out == nullptr)
        return;
    // Sections without a sketch() id, edge loops among them, contribute nothing; getDeleteGroup()
    // and getConsumedSketch() pick by the same test.
    for (const auto& s : mSections)
        if (!s->sketch().isNull())
            out->append(DbRef<TsFwDepNode>(s->sketch()));
}

void TsFwGenericLoft::getDeleteGroup(TsFwDepNodeTsMeDbRefArray& out) const
{
    for (const auto& s : mSections)
        if (!s->sketch().isNull())
            out.append(DbRef<TsFwDepNode>(s->sketch()));
}

Fw::Status TsFwGenericLoft::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    for (const auto& s : mSections)
        if (!s->sketch().isNull())
            out.append(DbRef<TsFwFeature>(s->sketch()));
    return Fw::eOk;
}

Fw::Status TsFwGenericLoft::consume()
{
    // Work points also keep their node in sketch(), so a node that is not a sketch feature, or
    // cannot be opened, is passed over without an error. blank() and unblank() do likewise.
    for (const auto& s : mSections) {
        if (s->sketch().isNull())
            continue;
        TsMeWriteAccess access(s->sketch());
        if (auto* sketch = TsFwSketchFeat::cast(access.object()))
            sketch->setFlagBitOn(TsFwFeature::kConsumed);
    }
    return Fw::eOk;
}

void TsFwGenericLoft::blank()
{
    for (const auto& s : mSections) {
        if (s->sketch().isNull())
            continue;
        TsMeWriteAccess access(s->sketch());
        if (auto* sketch = TsFwSketchFeat::cast(access.object()))
            sketch->blank();
    }
}

void TsFwGenericLoft::unblank()
{
    for (const auto& s : mSections) {
        if (s->sketch().isNull())
            continue;
        TsMeWriteAccess access(s->sketch());
        if (auto* sketch = TsFwSketchFeat::cast(access.object()))
            sketch->unblank();
    }
}

// --- compute ------------------------------------------------------------------------

Fw::Status TsFwGenericLoft::localPreCompute(TsFwVolTrimComputeData& data)
{
    // A missing context is a generic error, while everything wrong with the sections answers 5000:
    // fewer than two of them, a loop without installed edges, or a node that is gone.
    if (data.context() == nullptr)
        return Fw::eGenericError;
    if (mSections.size() < 2)
        return Fw::Status(5000);
    for (const auto& s : mSections) {
        if (s->isLoop()) {
            if (!s->isInstalled() || s->edgeIds().empty())
                return Fw::Status(5000);
            continue;
        }
        // The peek is the quick test; only when it finds nothing is the node really opened, and
        // only a failed open refuses the compute.
        if (s->sketch().isNull() || tsmePeekObject(s->sketch()) == nullptr) {
            DbRef<TsFwFeature> held(s->sketch(), TsDb::kForRead);
            if (!held.isOpen())
                return Fw::Status(5000);
        }
    }
    return Fw::eOk;
}

// The first loop that gives the id up ends the search. The node itself is not touched here, only
// remembered, and false means that no loop held it.
bool TsFwGenericLoft::dropLoopEdgeId(const TsDbObjectId& id)
{
    for (const auto& s : mSections)
        if (s->isLoop() && s->dropEdgeId(id)) {
            mDroppedEdgeIds.push_back(id);
            return true;
        }
    return false;
}

Fw::Status TsFwGenericLoft::synchronizeLoopAsLoftXsections()
{
    // Without a feature nothing is synchronized, and the queued ids stay queued.
    if (feature().isNull())
        return Fw::eOk;
    // Ids let go earlier in the update go now, when nothing computes them.
    for (const TsDbObjectId& id : mDroppedEdgeIds) {
        TsMeWriteAccess access(id);
        auto* node = TsMeDGrNode::cast(access.object());
        // A node that still has successors feeds something else and must survive; only one without
        // any is disconnected and then erased.
        if (node != nullptr && !node->isErased() && node->successorConnections().empty()) {
            node->disconnectNode();
            node->erase();
        }
    }
    // The whole queue is emptied, including nodes kept because of their successors, so these are
    // not tried again on the next call.
    mDroppedEdgeIds.clear();
    DbRef<TsFwVolFeatWithTrim> owner(feature().id());
    for (const auto& s : mSections) {
        if (!s->isLoop())
            continue;
        bool changed = false;
        if (Fw::Status st = s->synchronizeWithLoop(owner, changed); st != Fw::eOk)
            return st;
    }
    return Fw::eOk;
}

Fw::Status TsFwGenericLoft::makeToolBody(TsFwVolTrimComputeData& data)
{
    // An edge loop follows what the features before the loft made of its edges.
    if (Fw::Status st = synchronizeLoopAsLoftXsections(); st != Fw::eOk)
        return st;
    // Filled only after the synchronization, because the sections are copied into the traits and
    // would otherwise carry the loops' old edges into the build.
    TsFwLoftFeatTraits traits;
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    // The names are this compute's own: two lofts in one update never mix them.
    std::vector<std::int32_t> names;
    const Fw::Status st = makeToolBodyFromTraits(traits, data, &names);
    // A failed build leaves the names of the last successful one in place.
    if (st == Fw::eOk)
        mLateralNames = std::move(names);
    return st;
}
