/*
 * Makes loft features from checked traits and passes questions about weights, angles and loop
 * edges on to the TsFwGenericLoft held as the feature's computation object. loft() is the way to
 * that object and can give null, so its callers here test the result first. A stored record is the
 * base class's fields followed by the loft version, and reading must follow the same order as
 * writing.
 */
#include "feature/sweeploft/TsFwLoftFeat.h"

#include "feature/sweeploft/TsFwGenericLoft.h"
#include "feature/sweeploft/TsFwLoftFeatTraits.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrNode.h>

#include <new>

FW_DEFINE_DATABASE(TsFwLoftFeat, TsFwVolFeatWithTrim, "TSRNLOFTFEAT")

Fw::Status TsFwLoftFeat::make(const TsFwLoftFeatTraits& traits, DbRef<TsFwLoftFeat>& out)
{
    // Two checks are needed: the first counts reclaimed sections too, so a list of two with one
    // reclaimed passes it and is stopped by the second. The reason in why stays here; the caller
    // sees only 5032.
    TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
    int count = 0;
    if (!traits.passesLoftSufficiencyTest(count, why) || !traits.isValidForLoftGeometryType(traits.getLoftType(), why))
        return Fw::Status(5032);
    DbRef<TsFwVolFeatWithTrim> made;
    const Fw::Status st = install(new (std::nothrow) TsFwLoftFeat(traits.getPart()), traits, made);
    if (st == Fw::eOk)
        out = DbRef<TsFwLoftFeat>(made.id());
    return st;
}

// Null both when there is no computation object and when it is of another kind.
TsFwGenericLoft* TsFwLoftFeat::loft() const { return dynamic_cast<TsFwGenericLoft*>(computation()); }

Fw::Status TsFwLoftFeat::connect(DbRef<TsFwLoftFeat>& feature, DbRef<TsFwDepNode>& node)
{
    DbRef<TsFwVolFeatWithTrim> owner(feature.id());
    return TsFwVolFeatWithTrim::connect(owner, node);
}

Fw::Status TsFwLoftFeat::disconnectAndErase(DbRef<TsFwLoftFeat>& feature, DbRef<TsMeDGrNode>& node)
{
    DbRef<TsFwVolFeatWithTrim> owner(feature.id());
    return TsFwVolFeatWithTrim::disconnectFromFeatAndErase(owner, node);
}

Fw::Status TsFwLoftFeat::getWeight(DbRef<TsFwParam>& param, int isStart) const
{
    const TsFwGenericLoft* l = loft();
    return l != nullptr ? l->getWeight(param, isStart) : Fw::eGenericError;
}

Fw::Status TsFwLoftFeat::getAngle(DbRef<TsFwParam>& param, int isStart) const
{
    const TsFwGenericLoft* l = loft();
    return l != nullptr ? l->getLoftAngle(param, isStart) : Fw::eGenericError;
}

bool TsFwLoftFeat::removeSoftDependency(TsFwDepNode* node)
{
    if (node == nullptr || loft() == nullptr)
        return false;
    assertWriteEnabled();
    // The loft decides first: if it does not let the id go, the node stays connected and nothing
    // has changed.
    if (!loft()->dropLoopEdgeId(node->objectId()))
        return false;
    disconnectNode(DbRef<TsMeDGrNode>(node->objectId()));
    return true;
}

Tsrn::ErrorStatus TsFwLoftFeat::subErase(bool erasing)
{
    TsDbDatabase* db = database();
    // While an undo or a transaction abort replays, the database itself restores object states, so
    // the loft must not erase its objects a second time.
    const bool replaying = db != nullptr && (db->isUndoing() || db->isTransactionAborting());
    if (erasing && !replaying && loft() != nullptr) {
        assertWriteEnabled();
        // Runs before the base class erases the feature, while the computation object can still be
        // reached.
        loft()->deleteForErase();
    }
    return TsFwVolFeatWithTrim::subErase(erasing);
}

Tsrn::ErrorStatus TsFwLoftFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = TsFwVolFeatWithTrim::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    // Other filers get no version; dwgInFields tests the same two kinds, and the two conditions
    // must stay alike or the reader loses its place in the record.
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        filer->writeInt32(mLoftVersion);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwLoftFeat::dwgInFields(TsDbDwgFiler* filer)
{
    if (Tsrn::ErrorStatus es = TsFwVolFeatWithTrim::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    std::int32_t version = 0;
    filer->readInt32(&version);
    // The filer's status is tested before the number is used, so a short record reports the
    // filer's error and not a bad version.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A loft of a later skinning than this build knows is refused, not guessed.
    if (version < 1 || version > kCurrentLoftVersion)
        return Tsrn::eInvalidInput;
    // A loft record holds a loft: anything else is damage.
    if (computation() != nullptr && loft() == nullptr)
        return Tsrn::eInvalidInput;
    mLoftVersion = version;
    return Tsrn::eOk;
}
