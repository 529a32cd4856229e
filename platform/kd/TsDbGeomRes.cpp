/*
 * Implements the stored side of geometric reference resolvers, their insert adjusters and the
 * reactors that watch for changes. A resolver holds the ids of its entity, reactor and adjuster
 * and owns its state; it opens the objects briefly and closes them before returning. When the
 * filter reactor is told of a change, it opens its resolver for write and marks the state changed.
 * The dwgIn and dwgOut pairs must keep the same field order, and each reader fills locals first,
 * so a failed read leaves that class's own members as they were.
 */
#include "TsDbGeomRes.h"
#include "TsRfFilterReactor.h"
#include "TsRfXGeom.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>

#include <cmath>

// Both resolver classes still have pure virtual methods, so they are registered without a
// constructor; a module derives the concrete ones.
TSRX_NO_CONS_DEFINE_MEMBERS(TsDbGeomRes, TsMeObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsDbCurveRes, TsDbGeomRes);
TSRX_DXF_DEFINE_MEMBERS(TsRfInsAdjuster, TsDbObject, 25, 0, 0, "TSRFINSADJUSTER", "KD");
TSRX_DXF_DEFINE_MEMBERS(TsRfReactor, KlvxReactor, 25, 0, 0, "TSRFREACTOR", "KD");
TSRX_DXF_DEFINE_MEMBERS(TsRfFilterReactor, TsRfReactor, 25, 0, 0, "TSRFFILTERREACTOR", "KD");
TSRX_NO_CONS_DEFINE_MEMBERS(TsRfXPoint, TsRxObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsRfXLine, TsRxObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsRfXCircArc, TsRxObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsRfXEllipse, TsRxObject);

namespace {
// Opens an object for read; null when it does not open or is erased.
template <class T>
T* openLive(const TsDbObjectId& id)
{
    if (id.isNull())
        return nullptr;
    T* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk || obj == nullptr)
        return nullptr;
    // The caller sees only null for an erased object and could not close it, so it is closed here.
    if (obj->isErased()) {
        obj->close();
        return nullptr;
    }
    return obj;
}
} // namespace

TsDbGeomRes::~TsDbGeomRes() = default;

void TsDbGeomRes::setEntityId(const TsDbObjectId& entity)
{
    assertWriteEnabled();
    mEntity = entity;
}

// Takes ownership and destroys the previous state, so a pointer got earlier from state() must not
// be used afterwards. Null is accepted and leaves the resolver without a state.
void TsDbGeomRes::setState(std::unique_ptr<TsRfGeomState> state)
{
    assertWriteEnabled();
    mState = std::move(state);
}

// Without a state there is nothing to mark, and the call has no further effect.
void TsDbGeomRes::setChangedState()
{
    assertWriteEnabled();
    if (mState)
        mState->setChanged(true);
}

void TsDbGeomRes::setReactorId(const TsDbObjectId& reactor)
{
    assertWriteEnabled();
    mReactor = reactor;
}

void TsDbGeomRes::setAdjusterId(const TsDbObjectId& adjuster)
{
    assertWriteEnabled();
    mAdjuster = adjuster;
}

// Copies the adjuster as a new database object rather than sharing its id, so that later changes
// to one do not move the other resolver's answers. On failure mAdjuster keeps its former value.
int TsDbGeomRes::copyAdjuster(const TsDbGeomRes& other)
{
    assertWriteEnabled();
    if (other.mAdjuster.isNull()) {
        mAdjuster = TsDbObjectId();
        return TsMe::eOk;
    }
    TsRfInsAdjuster* from = openLive<TsRfInsAdjuster>(other.mAdjuster);
    if (from == nullptr)
        return TsMe::eFail;
    TsGeMatrix3d m;
    // An adjuster that is not valid gives no transform, so m stays the identity and the copy is
    // marked not valid below.
    const bool valid = from->isValid() && from->getTransform(m) == TsMe::eOk;
    from->close();
    auto* copy = new TsRfInsAdjuster(m);
    if (!valid)
        copy->setValid(false);
    // This resolver must already be in a database, since the copy goes into the same one. Until
    // the add succeeds the copy belongs to this method, hence the delete; afterwards it is only
    // closed.
    TsDbObjectId id;
    if (database() == nullptr || database()->addTsDbObject(id, copy) != Tsrn::eOk) {
        delete copy;
        return TsMe::eFail;
    }
    copy->close();
    mAdjuster = id;
    return TsMe::eOk;
}

int TsDbGeomRes::adjusterTransform(TsGeMatrix3d& out) const
{
    // Set first, so that every failure below leaves the caller with the identity and not with a
    // stale matrix.
    out = TsGeMatrix3d();
    if (mAdjuster.isNull())
        return TsMe::eOk;
    TsRfInsAdjuster* adjuster = openLive<TsRfInsAdjuster>(mAdjuster);
    if (adjuster == nullptr)
        return TsMe::eFail;
    TsGeMatrix3d m;
    const int es = adjuster->isValid() ? adjuster->getTransform(m) : TsMe::eFail;
    adjuster->close();
    if (es != TsMe::eOk)
        return es;
    // A scale of 2 on all three axes passes; 2 on x and 1 on y and z does not, because it would
    // turn a circle into an ellipse.
    if (!m.isUniScaledOrtho())
        return TsMe::eNotSupported;
    out = m;
    return TsMe::eOk;
}

int TsDbGeomRes::addToDatabase(TsDbDatabase* database, TsDbGeomRes* resolver, TsDbObjectId& id)
{
    id = TsDbObjectId();
    if (database == nullptr || resolver == nullptr || database->addTsDbObject(id, resolver) != Tsrn::eOk) {
        // Reset again, because the refused add was given id to fill.
        id = TsDbObjectId();
        return TsMe::eFail;
    }
    resolver->close();
    return TsMe::eOk;
}

int TsDbGeomRes::attachReactor(const TsDbObjectId&, TsRfContext*) { return TsMe::eNotSupported; }

int TsDbGeomRes::detachReactor() { return TsMe::eNotSupported; }

// The answer is in deleted and the status is eOk either way. A null id, or an entity that does not
// open, counts as deleted just like an erased one.
int TsDbGeomRes::objectWasDeleted(int& deleted, TsRfContext*)
{
    TsDbObject* entity = openLive<TsDbObject>(mEntity);
    deleted = entity == nullptr ? 1 : 0;
    if (entity)
        entity->close();
    return TsMe::eOk;
}

int TsDbGeomRes::getEntity(TsDbObjectId& entity, int& count, std::vector<std::vector<TsDbObjectId>>*& paths,
                           int& flag)
{
    entity = mEntity;
    count = 0;
    paths = nullptr;
    flag = 0;
    return TsMe::eOk;
}

// Appends to out without clearing it, so a caller can gather the dependencies of several resolvers
// in one list.
int TsDbGeomRes::getDependencies(const TsDbObjectId&, std::vector<TsDbObjectId>& out)
{
    if (!mEntity.isNull())
        out.push_back(mEntity);
    return TsMe::eOk;
}

int TsDbGeomRes::isEquivalentEnt(const TsDbGeomRes* other, int& equivalent) const
{
    // The classes must be identical, not merely related. Two resolvers of one class that both have
    // a null entity are equivalent.
    equivalent = other != nullptr && other->isA() == isA() && other->mEntity == mEntity ? 1 : 0;
    return TsMe::eOk;
}

// Makes the same test as objectWasDeleted, but reports it through the status.
int TsDbGeomRes::isValid() const
{
    TsDbObject* entity = openLive<TsDbObject>(mEntity);
    if (entity == nullptr)
        return TsMe::eFail;
    entity->close();
    return TsMe::eOk;
}

int TsDbGeomRes::displayRep(double, std::vector<TsGePoint3d*>&) { return TsMe::eNotSupported; }

Tsrn::ErrorStatus TsDbGeomRes::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mEntity);
    filer->writeSoftPointerId(mReactor);
    filer->writeHardPointerId(mAdjuster);
    // The flag tells the reader whether a state record follows; without it the reader could not
    // tell where this object's fields end.
    filer->writeBool(mState != nullptr);
    if (mState)
        return mState->write(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbGeomRes::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId entity, reactor;
    TsDbHardPointerId adjuster;
    bool hasState = false;
    filer->readSoftPointerId(&entity);
    filer->readSoftPointerId(&reactor);
    filer->readHardPointerId(&adjuster);
    filer->readBool(&hasState);
    // Checked before hasState is used, so a failed read does not start parsing a state.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    std::unique_ptr<TsRfGeomState> state;
    if (hasState) {
        const Tsrn::ErrorStatus ses = TsRfGeomState::read(filer, state);
        if (ses != Tsrn::eOk)
            return ses;
    }
    // Nothing can fail from here on, so the four members change together.
    mEntity = TsDbObjectId(entity);
    mReactor = TsDbObjectId(reactor);
    mAdjuster = TsDbObjectId(adjuster);
    mState = std::move(state);
    return Tsrn::eOk;
}

int TsDbCurveRes::endPoints(TsGePoint3d&, TsGePoint3d&, const TsDbObject*, TsRfContext*)
{
    return TsRf::eNoEndPoints;
}

TsRfInsAdjuster::TsRfInsAdjuster(const TsGeMatrix3d& transform) : mTransform(std::make_unique<TsGeMatrix3d>(transform))
{}

TsRfInsAdjuster::~TsRfInsAdjuster() = default;

void TsRfInsAdjuster::setValid(bool valid)
{
    assertWriteEnabled();
    mValid = valid;
}

// A missing matrix stands for the identity. When the adjuster is not valid, out is left untouched.
int TsRfInsAdjuster::getTransform(TsGeMatrix3d& out) const
{
    if (!mValid)
        return TsMe::eFail;
    out = mTransform ? *mTransform : TsGeMatrix3d();
    return TsMe::eOk;
}

void TsRfInsAdjuster::setTransform(const TsGeMatrix3d& transform)
{
    assertWriteEnabled();
    mTransform = std::make_unique<TsGeMatrix3d>(transform);
}

int TsRfInsAdjuster::checkAttach() const { return mValid ? TsMe::eOk : TsMe::eFail; }

Tsrn::ErrorStatus TsRfInsAdjuster::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The missing matrix is written out as an identity, so the record has 16 numbers in either
    // case, row by row, followed by the valid flag.
    const TsGeMatrix3d m = mTransform ? *mTransform : TsGeMatrix3d();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->writeDouble(m(r, c));
    filer->writeBool(mValid);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsRfInsAdjuster::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsGeMatrix3d m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double v = 0;
            filer->readDouble(&v);
            // One infinite or NaN entry would spoil every point the matrix moves, so the whole
            // record is refused.
            if (!std::isfinite(v))
                return Tsrn::eInvalidInput;
            m(r, c) = v;
        }
    bool valid = true;
    filer->readBool(&valid);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mTransform = std::make_unique<TsGeMatrix3d>(m);
    mValid = valid;
    return Tsrn::eOk;
}

TsRfReactor::~TsRfReactor() = default;

// While this is off, a filter reactor ignores changes; nothing is queued for when it is switched
// on again.
void TsRfReactor::setActiveNotification(bool active)
{
    assertWriteEnabled();
    mActive = active;
}

Tsrn::ErrorStatus TsRfReactor::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeBool(mActive);
    return filer->filerStatus();
}

// The flag follows the base class's fields, and derived reactors read theirs after it, so a field
// added here shifts everything they store.
Tsrn::ErrorStatus TsRfReactor::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    bool active = true;
    filer->readBool(&active);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mActive = active;
    return Tsrn::eOk;
}

TsRfFilterReactor::~TsRfFilterReactor() = default;

void TsRfFilterReactor::setReactorId(const TsDbObjectId& reactor)
{
    assertWriteEnabled();
    mReactor = reactor;
}

void TsRfFilterReactor::setOwningResolver(const TsDbObjectId& resolver)
{
    assertWriteEnabled();
    mResolver = resolver;
}

// Only marks the resolver's state; the geometry is not computed here but at a later updateState. A
// resolver that does not open for write is skipped silently, and that change leaves no mark.
void TsRfFilterReactor::modified(const TsDbObject*)
{
    if (!activeNotification() || mResolver.isNull())
        return;
    TsDbGeomRes* resolver = nullptr;
    if (tsdbOpenObject(resolver, mResolver, TsDb::kForWrite) != Tsrn::eOk || resolver == nullptr)
        return;
    // This asserts write access, which is why the resolver was opened for write above.
    resolver->setChangedState();
    resolver->close();
}

Tsrn::ErrorStatus TsRfFilterReactor::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsRfReactor::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mReactor);
    filer->writeSoftPointerId(mResolver);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsRfFilterReactor::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsRfReactor::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId reactor, resolver;
    filer->readSoftPointerId(&reactor);
    filer->readSoftPointerId(&resolver);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mReactor = TsDbObjectId(reactor);
    mResolver = TsDbObjectId(resolver);
    return Tsrn::eOk;
}
