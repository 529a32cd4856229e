/*
 * Keeps the body a part starts from and hands it on as copies, so that work on the part's body
 * leaves this one alone. A compute first turns the marker into a real body, takes back an edited
 * solid, names the faces, and then gives a fresh copy to the part or unites it with the body being
 * modified. Filing writes a flag byte, the body and its face tags in an order the reader must
 * repeat exactly. The body pointer can be null, the marker or a live body, and only a live one may
 * reach the kernel.
 */
#include "part/TsFwBase.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwPartRead.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "part/FwPartTags.h"
#include "params/TsFwMetaTable.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/savres.h>
#include <gkr/topology.h>
#include <gkr/transf.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsme/TsMeWriteAccess.h>
#include <vmekcom/FwCustomFilters.h>

#include <cstdint>

FW_DEFINE_DATABASE(TsFwBase, TsFwVolumeFeat, "FWBASE")

namespace {

// Drawings from here on carry the face tags after a filed base body.
const TsFwVersion kStagsFiled(6, 0, 0, 3);

// The marker is not null but points at nothing, so a plain null test would let it through to the
// kernel.
bool liveBody(const BODY* body) { return body != nullptr && !TsFwBase::isMarker(body); }

// Null comes back for a null body, for the marker and for a failed copy alike; the caller owns
// what it gets.
BODY* copyOf(BODY* body)
{
    BODY* copy = nullptr;
    if (!liveBody(body) || !api_copy_body(body, copy).ok())
        return nullptr;
    return copy;
}

// The kernel transform of a host matrix (the kernel multiplies row vectors).
transf toTransf(const TsGeMatrix3d& m)
{
    // Each column of the host matrix becomes one row vector. A move by 5 along x has m(0, 3) = 5
    // and arrives as the fourth vector (5, 0, 0).
    return transf(vector(m(0, 0), m(1, 0), m(2, 0)), vector(m(0, 1), m(1, 1), m(2, 1)),
                  vector(m(0, 2), m(1, 2), m(2, 2)), vector(m(0, 3), m(1, 3), m(2, 3)));
}

// The filer kind and drawing version the kernel's tag records follow, for the
// length of one base filing.
class FilingContext {
public:
    // The initialisers save the static filer kind and version before the body overwrites them; the
    // destructor puts them back on every way out of the scope.
    FilingContext(const TsDbDwgFiler* filer, const TsFwVersion& version)
        : mKind(TsFwPart::getFilerType()), mVersion(TsFwPart::getDatabaseVersion())
    {
        TsFwPart::setFilerType(filer->filerType());
        TsFwPart::setDatabaseVersion(version);
    }
    ~FilingContext()
    {
        TsFwPart::setFilerType(mKind);
        TsFwPart::setDatabaseVersion(mVersion);
    }
    FilingContext(const FilingContext&) = delete;
    FilingContext& operator=(const FilingContext&) = delete;

private:
    int mKind;
    TsFwVersion mVersion;
};

} // namespace

TsFwBase::TsFwBase() = default;

TsFwBase::TsFwBase(const DbRef__TsFwPart& part, BODY* body) : TsFwVolumeFeat(part, true), mBaseBody(body) {}

TsFwBase::~TsFwBase()
{
    deleteBody();
    // This frees the list only; the surfaces in it belong to the solid's body.
    delete mSolidFaces;
}

// The assignment deletes the current body first, which is harmless here because the member
// initialiser has already made it null.
TsFwBase::TsFwBase(const TsFwBase& other) : TsFwVolumeFeat() { *this = other; }

TsFwBase& TsFwBase::operator=(const TsFwBase& other)
{
    if (this == &other)
        return *this;
    TsFwFeature::copyFields(const_cast<TsFwBase*>(&other));
    deleteBody();
    // The marker owns nothing and is copied as a value, while a live body is duplicated so that
    // two bases do not delete the same one. A failed copy leaves null.
    mBaseBody = isMarker(other.mBaseBody) ? other.mBaseBody : copyOf(other.mBaseBody);
    mSolid = other.mSolid;
    mEditTransform = other.mEditTransform;
    mSolidEdited = other.mSolidEdited;
    mSolidErased = other.mSolidErased;
    return *this;
}

BODY* TsFwBase::partBodyMarker() { return reinterpret_cast<BODY*>(~std::uintptr_t(0)); }

void TsFwBase::deleteBody()
{
    if (liveBody(mBaseBody))
        api_del_entity(mBaseBody);
    mBaseBody = nullptr;
}

// --- base body ---------------------------------------------------------------

BODY* TsFwBase::getBaseBody() const
{
    assertReadEnabled();
    return mBaseBody;
}

void TsFwBase::setBaseBody(BODY* body)
{
    // Setting the body already held must do nothing: it would otherwise be deleted and then kept
    // as a dangling pointer.
    if (body == mBaseBody)
        return;
    deleteBody();
    mBaseBody = body;
}

void TsFwBase::takePartBody()
{
    if (!isMarker(mBaseBody))
        return;
    // Cleared first, so that a missing part, a part without a body or a failed copy ends as null
    // and not as the marker.
    mBaseBody = nullptr;
    FwPartRead part(partId());
    if (part)
        mBaseBody = copyOf(part->physicalBody());
    // The copy brings along the attributes of the part's body. They go, so that retagBaseBody
    // finds it untagged and numbers the faces for this base.
    if (mBaseBody)
        FwApp::stripAttributes(mBaseBody);
}

void TsFwBase::postRestore()
{
    assertWriteEnabled();
    TsFwConstructionFeat::postRestore();
    takePartBody();
    FwPartRead part(partId());
    // A part's design table is read again when its drawing is the one being worked on.
    if (part && database() != nullptr && database() == tsdbWorkingDatabase() && part->isTableDriven()) {
        TsMeWriteAccess access(part->table().id());
        if (auto* table = TsFwMetaTable::cast(access.object()))
            table->update(1);
    }
    // In a drawing other than the working one the part's history is marked disabled. computeBody
    // marks it enabled again after a solid edit there.
    if (part && database() != nullptr && database() != tsdbWorkingDatabase() && !part->isHistoryDisabled()) {
        TsMeWriteAccess access(partId());
        if (auto* p = TsFwPart::cast(access.object()))
            p->markHistoryDisabled();
    }
    // Runs for a body just taken from the part as well as for one that was read with the record.
    if (mBaseBody)
        retagBaseBody();
}

// --- flags -------------------------------------------------------------------

bool TsFwBase::isSolidEdited() const
{
    assertReadEnabled();
    return mSolidEdited;
}

bool TsFwBase::isSolidErased() const
{
    assertReadEnabled();
    return mSolidErased;
}

void TsFwBase::setSolidEdited(bool on)
{
    assertWriteEnabled();
    mSolidEdited = on;
}

void TsFwBase::setSolidErased(bool on)
{
    assertWriteEnabled();
    mSolidErased = on;
}

void TsFwBase::clearAllFlags()
{
    assertWriteEnabled();
    mSolidEdited = false;
    mSolidErased = false;
}

const TsDbObjectId& TsFwBase::editingSolid() const
{
    assertReadEnabled();
    return mSolid;
}

const TsGeMatrix3d& TsFwBase::editTransform() const
{
    assertReadEnabled();
    return mEditTransform;
}

// --- feature slots -------------------------------------------------------------

int TsFwBase::isUserCreated() const
{
    assertReadEnabled();
    // The marker counts as a body here, since it is not null.
    return mBaseBody != nullptr ? 1 : 0;
}

const char* TsFwBase::uiName() const { return messageOrDefault("Base", 26, 2); }

TsMeDBString TsFwBase::userName() const { return TsMeDBString(messageOrDefault("Base", 26, 1)); }

unsigned long TsFwBase::customFilter() const { return FW_SOLID_FEAT; }

// Copies no body: replicateNode sets that separately. A null source answers 1, success 0.
int TsFwBase::copyFields(TsFwBase* from)
{
    if (from == nullptr)
        return 1;
    TsFwConstructionFeat::copyFields(from);
    return 0;
}

Fw::Status TsFwBase::transformBy(const TsGeMatrix3d& xform)
{
    // Null and the marker have no geometry to move, so only the feature's own data is transformed
    // for them.
    if (liveBody(mBaseBody)) {
        assertWriteEnabled();
        checkDistributeHistory();
        outcome result;
        {
            FwAcisUtil::FwKernelBulletin block(result);
            result = api_apply_transf(mBaseBody, toTransf(xform));
            // Setting the body's transform to null after applying the new one works the move into
            // the geometry, so edges and vertices read in model coordinates without a further
            // transform.
            if (result.ok())
                result = api_change_body_trans(mBaseBody, nullptr);
        }
        FwHistory::currentHistoryMgr().clearCurrentDelta();
    }
    return TsFwVolumeFeat::transformBy(xform);
}

Fw::Status TsFwBase::compute(const TsFwComputeContext& context)
{
    // The base class computes in the default normal context whatever the caller passed; the
    // caller's context only decides below how the body is delivered.
    const Fw::Status st = TsFwFeature::compute(TsFwComputeAsNormalContext::defaultContext());
    if (st != Fw::eOk)
        return st;
    assertWriteEnabled();
    // Must come before the null test: it leaves either a live body or null, and computeBody may
    // not be given the marker.
    if (isMarker(mBaseBody))
        postRestore();
    if (mBaseBody == nullptr) {
        // Without a body a normal compute empties the part's base body and goes on. The other
        // contexts need something to unite, so they fail.
        if (!TsFwComputeAsNormalContext::cast(&context))
            return Fw::eGenericError;
        TsMeWriteAccess access(partId());
        if (auto* part = TsFwPart::cast(access.object()))
            part->setBaseBody(nullptr);
    } else {
        const Fw::Status body = computeBody(context);
        if (body != Fw::eOk)
            return body;
    }
    // When computeBody succeeds it has already cleaned up and mSolid is null, so this serves the
    // path without a base body.
    if (!mSolid.isNull() && !mSolid.isErased())
        cleanup();
    return Fw::eOk;
}

// Delivers a copy of the base body in one of two ways: a normal context gives it to the part as
// its base body, the others unite it with the body the part is modifying. Until one of these
// succeeds the copy belongs to this method, so each failure after copying must delete it.
Fw::Status TsFwBase::computeBody(const TsFwComputeContext& context)
{
    if (mSolidEdited) {
        // The edited solid comes back outside the update's bulletin board.
        outcome ok;
        api_bb_end(ok);
        const Fw::Status st = solidToPart();
        // The board is opened again before the status is looked at, so a failed return also leaves
        // the caller with an open board.
        api_bb_begin();
        if (st != Fw::eOk)
            return st;
    }
    // Tagging and the test of mSolidEdited below both have to precede cleanup, which clears the
    // flags and the list of the solid's faces.
    const Fw::Status tagged = tagBaseFromSolidBody();
    if (mSolidEdited && database() != tsdbWorkingDatabase()) {
        TsMeWriteAccess access(partId());
        if (auto* part = TsFwPart::cast(access.object()))
            part->markHistoryEnabled();
    }
    // Done before the tagging status is checked, so the editing solid goes away even when naming
    // the faces failed.
    cleanup();
    if (tagged != Fw::eOk)
        return tagged;
    // An erased part takes no new body: it could not be handed over, and
    // nothing else would own the copy. Undoing the erase brings back the body
    // the part had.
    if (partId().isErased())
        return Fw::eOk;
    BODY* copy = nullptr;
    outcome result = api_copy_body(mBaseBody, copy);
    if (!result.ok() || copy == nullptr) {
        TsFwErrorMgr::registerAcisError(result);
        return Fw::eAcisError;
    }
    // The part's body carries its shape in model coordinates: the model-edge
    // references of sketches read edge and vertex geometry as it stands.
    if (copy->transform() != nullptr)
        result = api_change_body_trans(copy, nullptr);
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    if (part == nullptr) {
        // No part took the copy, so it is deleted here.
        api_del_entity(copy);
        return Fw::eGenericError;
    }
    if (TsFwComputeAsNormalContext::cast(&context)) {
        part->setBaseBody(copy);
        return Fw::eOk;
    }
    BODY* blank = part->bodyToModify();
    if (TsFwComputeAsInstanceContext::cast(&context)) {
        // The copy is moved into place by the instance's transform before the unite, and the move
        // is worked into its geometry as above.
        result = api_apply_transf(copy, toTransf(context.instanceTransform()));
        if (result.ok())
            result = api_change_body_trans(copy, nullptr);
    }
    if (result.ok())
        result = blank != nullptr ? api_unite(copy, blank) : outcome(Fw::eGenericError);
    if (!result.ok()) {
        api_del_entity(copy);
        TsFwErrorMgr::registerAcisError(result);
        return Fw::eAcisError;
    }
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwBase::subErase(bool erasing)
{
    // Only a genuine erase drops the body and detaches the base from its part. Un-erasing, undo
    // and an aborting transaction pass through without touching either.
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        assertWriteEnabled();
        deleteBody();
        if (!partId().isNull()) {
            TsMeWriteAccess access(partId());
            if (auto* part = TsFwPart::cast(access.object()))
                part->setBase(DbRef__TsFwBase());
        }
        TsFwConstructionFeat::subErase(erasing);
    }
    return Tsrn::eOk;
}

// Makes the copy in three steps: the base class creates the node, the copy receives its own body,
// and that body's face tags are replaced by ones made for the copy. A failed step of the base
// class, or an answer that is this very object, marks the kernel block as failed and leaves
// nothing more to do.
int TsFwBase::replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const
{
    outcome result;
    FwAcisUtil::FwKernelBulletin block(result);
    const int status = TsFwVolumeFeat::replicateNode(resolver, db, out);
    if (status != 0 || out.id() == objectId()) {
        result = outcome(Fw::eGenericError);
        return status;
    }
    TsFwBase* copy = nullptr;
    if (tsdbOpenObject(copy, out.id(), TsDb::kForWrite) != Tsrn::eOk)
        return status;
    copy->copyFields(const_cast<TsFwBase*>(this));
    // copyOf answers null for the marker, so a base whose body was not yet resolved is replicated
    // without one.
    copy->setBaseBody(copyOf(mBaseBody));
    auto* dep = dynamic_cast<DepResolverDb*>(resolver);
    // When the resolver names a target part, the copy also takes the plain feature fields and is
    // installed as that part's base.
    if (dep != nullptr && !dep->refPart().isNull()) {
        copy->TsFwFeature::copyFields(const_cast<TsFwBase*>(this));
        TsMeWriteAccess access(dep->refPart().id());
        if (auto* part = TsFwPart::cast(access.object()))
            part->setBase(DbRef__TsFwBase(out.id()));
    }
    if (copy->mBaseBody != nullptr) {
        ENTITY_LIST surfaces, tags;
        get_all_surfaces(copy->mBaseBody, surfaces);
        // The tags are gathered first and removed in a second loop, because removing one during
        // the walk would break the chain being followed.
        for (int i = 0; i < surfaces.count(); ++i)
            collectStagAttribs(surfaces[i], tags);
        for (int i = 0; i < tags.count(); ++i) {
            static_cast<ATTRIB*>(tags[i])->unhook();
            tags[i]->lose();
        }
        copy->cloneAttribStags(*this);
    }
    copy->close();
    return status;
}

// --- filing --------------------------------------------------------------------

Tsrn::ErrorStatus TsFwBase::dwgOutFields(TsDbDwgFiler* filer) const
{
    assertReadEnabled();
    (void)TsFwVolumeFeat::dwgOutFields(filer);
    const TsDb::FilerType kind = filer->filerType();
    const bool undo = kind == TsDb::kUndoFiler;
    if (kind != TsDb::kFileFiler && !undo)
        return filer->filerStatus();
    if (mBaseBody == nullptr) {
        filer->writeUInt8(kNoBody);
        return filer->filerStatus();
    }
    if (isMarker(mBaseBody)) {
        filer->writeUInt8(kPartBody);
        return filer->filerStatus();
    }
    if (!undo) {
        // The part saves its own body; when nothing follows the base it equals the base body.
        FwPartRead part(partId());
        // The index must also be 0 or more: a base not found in the part could otherwise match a
        // part without construction features. With both indexes 0 the record holds only flag 2;
        // with the base at 0 and the last feature at 3, flag 1 and the body follow.
        if (part && part->featureIndex(objectId()) == part->lastConstructionFeatureIndex() &&
            part->featureIndex(objectId()) >= 0) {
            filer->writeUInt8(kPartBody);
            return filer->filerStatus();
        }
    }
    filer->writeUInt8(kBodyFollows);
    Tsrn::ErrorStatus saved = Tsrn::eOk;
    {
        FilingContext context(filer, undo ? TsFwAppl::getImageVersion() : TsFwAppl::getDatabaseVersion(database()));
        // The session's save version is read first and put back after the save, also when the save
        // fails, so that other saves keep their format.
        int major = 0, minor = 0;
        api_get_save_version(major, minor);
        // The body goes in the kernel's newest record format.
        const outcome set = api_save_version(get_major_version(), get_minor_version());
        saved = set.ok() ? tsdbAcisSaveEntityToDwgFiler(filer, mBaseBody) : Tsrn::eInvalidInput;
        (void)api_save_version(major, minor);
    }
    if (saved != Tsrn::eOk)
        return saved;
    writeStags(filer);
    // Undo records alone carry the edit flags and the solid's id. dwgInFields reads them in this
    // same order.
    if (undo) {
        filer->writeBool(mSolidEdited);
        filer->writeBool(mSolidErased);
        DbRef<TsDbObject>(mSolid).dwgOutFields(filer);
    }
    return filer->filerStatus();
}

// No count is written, so the reader depends on finding the same tags in the same order on the
// restored body.
void TsFwBase::writeStags(TsDbDwgFiler* filer) const
{
    if (!liveBody(mBaseBody))
        return;
    ENTITY_LIST surfaces;
    get_all_surfaces(mBaseBody, surfaces);
    for (int i = 0; i < surfaces.count(); ++i) {
        ENTITY_LIST tags;
        collectStagAttribs(surfaces[i], tags);
        for (int j = 0; j < tags.count(); ++j)
            static_cast<ATTRIB_STAG*>(tags[j])->featureId().dwgOutFields(filer, 0);
    }
}

void TsFwBase::readStags(TsDbDwgFiler* filer)
{
    if (!liveBody(mBaseBody))
        return;
    // A file follows its drawing's version, taken from the filer's database while this object is
    // in none; other filers follow the image version.
    const TsFwVersion version =
        filer->filerType() == TsDb::kFileFiler ? TsFwAppl::getDatabaseVersion(database() ? database() : filer->database())
                                               : TsFwAppl::getImageVersion();
    ENTITY_LIST surfaces;
    get_all_surfaces(mBaseBody, surfaces);
    for (int i = 0; i < surfaces.count() && filer->filerStatus() == Tsrn::eOk; ++i) {
        ENTITY_LIST tags;
        collectStagAttribs(surfaces[i], tags);
        for (int j = 0; j < tags.count() && filer->filerStatus() == Tsrn::eOk; ++j) {
            auto* tag = static_cast<ATTRIB_STAG*>(tags[j]);
            TsFwFeatureId id = tag->featureId();
            // The tag keeps its present id unless the read succeeds, and the loops stop at the
            // first filer error.
            if (id.dwgInFields(filer, version, 0) == Tsrn::eOk)
                tag->setFeatureId(id);
        }
    }
}

Tsrn::ErrorStatus TsFwBase::dwgInFields(TsDbDwgFiler* filer)
{
    assertWriteEnabled(false, false);
    Tsrn::ErrorStatus es = TsFwVolumeFeat::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    const bool undo = kind == TsDb::kUndoFiler;
    if (kind != TsDb::kFileFiler && !undo)
        return filer->filerStatus();
    TsDbDatabase* db = database() ? database() : filer->database();
    const TsFwVersion version = undo ? TsFwAppl::getImageVersion() : TsFwAppl::getDatabaseVersion(db);
    // The old body goes before anything is read, so a record that breaks off leaves null and not a
    // stale body.
    deleteBody();
    std::uint8_t flag = kNoBody;
    if (filer->readUInt8(&flag) != Tsrn::eOk)
        return filer->filerStatus();
    if (flag == kBodyFollows) {
        ENTITY* restored = nullptr;
        {
            FilingContext context(filer, version);
            es = tsdbAcisRestoreEntityFromDwgFiler(filer, restored);
        }
        if (es != Tsrn::eOk || restored == nullptr) {
            if (restored != nullptr)
                api_del_entity(restored);
            // A restore that reports success but gives no entity is turned into a filer error, so
            // the record is not taken as read.
            if (es == Tsrn::eOk) {
                filer->setFilerStatus(Tsrn::eInvalidInput);
                es = Tsrn::eInvalidInput;
            }
            return es;
        }
        mBaseBody = dynamic_cast<BODY*>(restored);
        if (mBaseBody == nullptr) {
            api_del_entity(restored);
            filer->setFilerStatus(Tsrn::eInvalidInput);
            return Tsrn::eInvalidInput;
        }
        if (undo || !(version < kStagsFiled))
            readStags(filer);
        if (undo) {
            filer->readBool(&mSolidEdited);
            filer->readBool(&mSolidErased);
            DbRef<TsDbObject> solid;
            solid.dwgInFields(filer);
            mSolid = solid.id();
        }
    } else if (flag != kNoBody) {
        mBaseBody = partBodyMarker();
        // A part read before its base holds its body already: the base takes
        // its copy now, before anything (a roll-back) can empty the part.
        if (!undo) {
            FwPartRead part(partId());
            if (part && part->physicalBody())
                takePartBody();
        }
    }
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    return filer->filerStatus();
}
