/*
 * Manages the state of a trim body: its making, copying and destruction, its compute record, and
 * the list of bounds. Questions about termination, operation and thin walls go to the traits when
 * there are any, and otherwise to the feature, which is opened for read if need be. The
 * termination type in turn decides which slot of the bound list getBoundsInfo returns. Bounds in
 * the list are plain pointers; only those made by makeCopy are also recorded for deletion.
 */
#include "feature/volume/TsFwTrimBrep.h"

#include "feature/volume/TsFwIntersectionGraphs.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include "depmgr/TsFwComputeContext.h"

#include <algorithm>
#include <new>

namespace {

// The feature as it is open now, else opened for read here.
template <class Fn>
auto withFeature(const DbRef__TsFwFeature& ref, Fn fn, decltype(fn(nullptr)) none)
{
    // An object already open for reading is used directly; otherwise it is opened only while fn
    // runs. So fn must return a value, not a pointer into the feature, and must accept null, which
    // the cast can yield.
    if (ref.isNull())
        return none;
    const TsDbObject* open = tsmePeekObject(ref.id());
    if (open != nullptr && open->isReadEnabled())
        return fn(TsFwVolFeatWithTrim::cast(open));
    DbRef<TsFwFeature> f(ref.id(), TsDb::kForRead);
    if (!f.isOpen())
        return none;
    return fn(TsFwVolFeatWithTrim::cast(f.get()));
}

} // namespace

TsFwTrimBrep::TsFwTrimBrep() { setToDefault(); }

TsFwTrimBrep::~TsFwTrimBrep()
{
    // mBounds may mix borrowed and owned pointers, so it is only emptied; deletion goes through
    // mOwnBounds.
    mBounds.clear();
    for (TsFwBoundInfo* b : mOwnBounds)
        delete b;
    mOwnBounds.clear();
    delete mpGraphs;
    mpGraphs = nullptr;
}

Fw::Status TsFwTrimBrep::make(TsFwFeatureTraits* traits, const DbRef__TsFwFeature& feature, TsFwTrimBrep*& result)
{
    result = nullptr;
    if (traits == nullptr && feature.isNull())
        return Fw::Status(5032);
    result = new (std::nothrow) TsFwTrimBrep;
    if (result == nullptr)
        return Fw::Status(6);
    // The feature is stored only when there are no traits, so a non-null mpTraits settles every
    // later query.
    if (traits != nullptr)
        result->mpTraits = traits;
    else
        result->mFeature = feature;
    return Fw::Status(0);
}

void TsFwTrimBrep::setToDefault()
{
    mData.setToDefault();
    mBounds.clear();
    mpTraits = nullptr;
    mFeature = DbRef__TsFwFeature();
    mLoops.clear();
    mpGraphs = nullptr;
}

Fw::Status TsFwTrimBrep::makeCopy(TsFwTrimBrep& target) const
{
    // The target's record borrows this one's bodies and graphs.
    target.mData.setToDefault();
    Fw::Status st = mData.makeCopy(target.mData);
    if (st != Fw::Status(0))
        return st;

    std::vector<TsFwBoundInfo*> copies;
    for (TsFwBoundInfo* b : mBounds) {
        TsFwBoundInfo* copy = nullptr;
        // A null bound is copied as null so that the others keep their positions, which tell the
        // from-bound from the to-bound. On failure the copies made so far are deleted and the
        // target's bounds stay as they were.
        if (b != nullptr && (st = TsFwBoundInfo::make(*b, copy)) != Fw::Status(0)) {
            delete copy;
            for (TsFwBoundInfo* c : copies)
                delete c;
            return st;
        }
        copies.push_back(copy);
    }
    target.mBounds = copies;
    // The copies are added to those the target already owns; copies from an earlier makeCopy live
    // until the target is destroyed.
    for (TsFwBoundInfo* c : copies)
        if (c != nullptr)
            target.mOwnBounds.push_back(c);
    target.mLoops.clear();
    if (mpGraphs != nullptr) {
        // The target gets its own set, since each trim body deletes the set it holds; sharing one
        // would delete it twice.
        auto* graphs = new (std::nothrow) TsFwIntersectionGraphs(mpGraphs->numberOfCandidates());
        if (graphs == nullptr)
            return Fw::Status(6);
        graphs->setSelectedIndex(mpGraphs->selectedIndex());
        for (int i = 0; i < mpGraphs->numberOfCandidates(); ++i)
            *graphs->candidateEdges(i) = *mpGraphs->candidateEdges(i);
        target.setIntersectionGraphs(graphs);
    }
    target.mpTraits = mpTraits;
    target.mFeature = mFeature;
    return Fw::Status(0);
}

Fw::Status TsFwTrimBrep::convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical)
{
    Fw::Status st = mData.convertBREPEntities(part, toLogical);
    // The candidate set is converted only after the record has succeeded.
    if (st == Fw::Status(0) && mpGraphs != nullptr)
        st = mpGraphs->convertBREPEntities(part, toLogical);
    return st;
}

// Pass a record other than this body's own, which getComputeData hands out: mData is emptied
// before the argument is read.
void TsFwTrimBrep::setComputeData(const TsFwVolTrimComputeData& data)
{
    // Forget, without releasing, what was held: it was borrowed or handed on.
    mData.setToDefault();
    delete mData.getContext();
    mData.getContext() = nullptr;
    mData = data;
    mData.setOwnsBodies(false);
    // The context pointer is shared too: keep a copy of our own.
    mData.getContext() = nullptr;
    if (data.context() != nullptr)
        mData.setContext(*data.context());
}

Fw::Status TsFwTrimBrep::getComputeData(TsFwVolTrimComputeData*& data)
{
    data = &mData;
    return Fw::Status(0);
}

int TsFwTrimBrep::getTrimType() const
{
    if (mpTraits != nullptr) {
        const auto* t = TsFwVolWithTrimTraits::cast(mpTraits);
        // 0 stands for no known termination; getBoundsInfo then leaves its output untouched.
        return t != nullptr ? t->getTrimType() : 0;
    }
    return withFeature(
        mFeature, [](const TsFwVolFeatWithTrim* f) { return f != nullptr ? f->getTrimType() : 0; }, 0);
}

int TsFwTrimBrep::getOperationType() const
{
    if (mpTraits != nullptr) {
        const auto* t = TsFwVolWithTrimTraits::cast(mpTraits);
        return t != nullptr ? t->getOperationType() : TsFwVolumeFeat::kJoin;
    }
    return withFeature(
        mFeature,
        [](const TsFwVolFeatWithTrim* f) { return f != nullptr ? static_cast<int>(f->getOperationType()) : 2; },
        static_cast<int>(TsFwVolumeFeat::kJoin));
}

bool TsFwTrimBrep::isThinInfoPresent() const
{
    if (mpTraits != nullptr) {
        const auto* t = TsFwVolWithTrimTraits::cast(mpTraits);
        // Volume feature type 4 counts as thin even when no thin info is present.
        return t != nullptr && (t->isThinInfoPresent() || t->getVolumeFeatureType() == 4);
    }
    return withFeature(
        mFeature,
        [](const TsFwVolFeatWithTrim* f) {
            return f != nullptr && (f->isThinInfoExtendOn() || f->getVolumeFeatureType() == 4);
        },
        false);
}

Fw::Status TsFwTrimBrep::getPart(DbRef<TsFwPart>& part) const
{
    if (mpTraits != nullptr) {
        part = mpTraits->getPart();
        return Fw::Status(0);
    }
    const TsFwFeature* feature = TsFwFeature::cast(tsmePeekObject(mFeature.id()));
    // Declared outside the block so that the feature stays open until its part has been read
    // below.
    DbRef<TsFwFeature> opened;
    if (feature == nullptr || !feature->isReadEnabled()) {
        opened.setId(mFeature.id());
        if (mFeature.isNull() || opened.open(TsDb::kForRead) != Tsrn::eOk)
            return Fw::Status(5000);
        feature = opened.get();
    }
    part = feature->part();
    return Fw::Status(0);
}

Fw::Status TsFwTrimBrep::setBoundInfo(const TsFwBoundInfoTsMePtrArray& array)
{
    mBounds = array;
    return Fw::Status(0);
}

Fw::Status TsFwTrimBrep::getBoundInfo(TsFwBoundInfoTsMePtrArray& array) const
{
    array = mBounds;
    return Fw::Status(0);
}

Fw::Status TsFwTrimBrep::setBoundsInfo(TsFwBoundInfo* boundInfo, int isFrom)
{
    // Slot 0 is the from-bound and slot 1 the to-bound. Setting from and then to gives [from, to];
    // a lone to-bound lands in slot 0, where types 1, 3 and 8 look for it. With two bounds held, a
    // call for the to-bound changes nothing.
    if (isFrom == 1) {
        if (mBounds.empty())
            mBounds.push_back(boundInfo);
        else
            mBounds[0] = boundInfo;
    } else if (mBounds.size() == 1) {
        mBounds.push_back(boundInfo);
    } else if (mBounds.empty()) {
        mBounds.push_back(boundInfo);
    }
    return Fw::Status(0);
}

Fw::Status TsFwTrimBrep::getBoundsInfo(TsFwBoundInfo*& boundInfo, int isFrom) const
{
    const int type = getTrimType();
    // A slot that is not filled yet gives null, as the to-bound of type 5 does while only the
    // from-bound is set.
    auto at = [&](size_t i) { return i < mBounds.size() ? mBounds[i] : nullptr; };
    if (type == 5)
        boundInfo = at(isFrom == 1 ? 0 : 1);
    else if (type == 1 || type == 3 || type == 8)
        boundInfo = at(0);
    return Fw::Status(0);
}

bool TsFwTrimBrep::doesBoundsInfoHaveExtFaceTrim() const
{
    return std::any_of(mBounds.begin(), mBounds.end(), [](const TsFwBoundInfo* b) {
        const auto* f = dynamic_cast<const TsFwToFaceAsBdInfo*>(b);
        return f != nullptr && f->isTermToExtendedFace();
    });
}

void TsFwTrimBrep::setIntersectionGraphs(TsFwIntersectionGraphs* graphs)
{
    // Passing the set already held must not delete it, hence the comparison.
    if (mpGraphs != graphs)
        delete mpGraphs;
    mpGraphs = graphs;
}

Fw::Status TsFwTrimBrep::getToolBody(BODY*& body) const
{
    body = nullptr;
    if (mData.toolBody() == nullptr)
        return Fw::Status(5000);
    body = mData.toolBody();
    return Fw::Status(0);
}
