/*
 * Ends a volume feature at a face, known by its kernel pointer while it is being picked and by a
 * cross-section id in the database once installed. The private install makes that transition: it
 * builds the id from the face and candidates, connects it to the feature and then forgets the
 * pointer. Afterwards the face and the candidates are looked up through the id. Filing and
 * replication carry the id and the face flags, never the pointer.
 */
#include "feature/volume/TsFwToFaceAsBdInfo.h"

#include "feature/volume/TsFwVolFeatWithTrim.h"

#include "app/TsFwVersion.h"
#include "depid/TsFwXsectId.h"
#include "feature/FwPartRead.h"
#include "part/TsFwPart.h"

#include <gkr/topology.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>

namespace {
// Face flags are filed from this modeller version on.
const TsFwVersion kFaceFlagsFiled(5, 0, 0, 6);
} // namespace

TsFwToFaceAsBdInfo::~TsFwToFaceAsBdInfo()
{
    mFace = nullptr;
    mCandidates = 0;
    mIndex = -1;
}

Fw::Status TsFwToFaceAsBdInfo::make(const TsFwBoundInfo& source, TsFwToFaceAsBdInfo*& target)
{
    if (target == nullptr)
        return Fw::Status(5000);
    target->mFlags = source.flags();
    // A source of another kind contributes only its flags; the target's id, face and candidates
    // stay as they were.
    if (const auto* f = dynamic_cast<const TsFwToFaceAsBdInfo*>(&source)) {
        target->mXsect = f->mXsect;
        target->mFace = f->mFace;
        target->mCandidates = f->mCandidates;
        target->mIndex = f->mIndex;
        target->mFaceFlags = f->mFaceFlags;
    }
    return Fw::Status(0);
}

void TsFwToFaceAsBdInfo::getCandidates(int& count, int& index) const
{
    if (!mXsect.isNull()) {
        DbRef<TsFwXsectId> id(mXsect.id(), TsDb::kForRead);
        // An id that cannot be opened is not an error here: the bound's own bytes answer.
        if (id.isOpen()) {
            count = id->numberCandidates();
            index = id->candidateIndex();
            return;
        }
    }
    count = mCandidates;
    index = mIndex;
}

void TsFwToFaceAsBdInfo::setCandidates(int count, int index)
{
    if (!mXsect.isNull()) {
        DbRef<TsFwXsectId> id(mXsect.id(), TsDb::kForWrite);
        if (id.isOpen()) {
            // Both values are narrowed to signed bytes, so they have to stay at or below 127. The
            // bound's own bytes are not updated when the id takes the values.
            id->setCandidates(static_cast<std::int8_t>(count), static_cast<std::int8_t>(index));
            return;
        }
    }
    mCandidates = static_cast<std::int8_t>(count);
    mIndex = static_cast<std::int8_t>(index);
}

Fw::Status TsFwToFaceAsBdInfo::install(DbRef<TsFwVolFeatWithTrim>& feature, bool edit)
{
    // Without a picked face no id is made, and a bound that already has one keeps it.
    if (mFace != nullptr) {
        // A feature being made is open for write already: read it as it is.
        const TsFwVolFeatWithTrim* open = TsFwVolFeatWithTrim::cast(tsmePeekObject(feature.id()));
        DbRef<TsFwVolFeatWithTrim> f;
        if (open == nullptr || !open->isReadEnabled()) {
            f.setId(feature.id());
            if (f.open(TsDb::kForRead) != Tsrn::eOk)
                return Fw::Status(5000);
            open = f.get();
        }
        DbRef<TsFwBodyId> bodyId;
        {
            FwPartRead part(open->part().id());
            if (part.get() == nullptr)
                return Fw::Status(5000);
            bodyId = part.get()->bodyId();
        }
        TsDbDatabase* db = edit ? open->database() : nullptr;
        // The pointer named open may belong to f, so the body id and the database had to be taken
        // from it before this release.
        f.release();
        auto* id = new TsFwXsectId(bodyId, mFace, mCandidates, mIndex);
        TsFwFeatureTsMeDbRefSet only;
        if (edit)
            only.add(feature.id());
        // Until it is added the id belongs to this method and is deleted on failure. Once added
        // the database owns it, so it is closed and never deleted.
        if (id->addToDatabase(1, db, edit ? 0 : 1, edit ? &only : nullptr) == nullptr) {
            delete id;
            return Fw::Status(5000);
        }
        const TsDbObjectId newId = id->objectId();
        id->close();
        DbRef<TsFwDepNode> node(newId);
        const Fw::Status st = TsFwVolFeatWithTrim::connect(feature, node);
        if (st != Fw::Status(0))
            return st;
        // Stored only after the connection succeeded; a failure above leaves the previous id and
        // the picked face in place.
        mXsect.setId(newId);
    }
    // The id finds the face from now on, so the raw kernel pointer is not kept.
    if (!mXsect.isNull() || edit)
        mFace = nullptr;
    // After a first install a bound on an extended face keeps its count and index. An edit, or a
    // plain face, resets them to 0 and -1.
    if (edit || !isTermToExtendedFace()) {
        mCandidates = 0;
        mIndex = -1;
    }
    setToPhysical();
    return Fw::Status(0);
}

Fw::Status TsFwToFaceAsBdInfo::installInFeat(DbRef<TsFwVolFeatWithTrim>& feature) { return install(feature, false); }

Fw::Status TsFwToFaceAsBdInfo::installXsectId(DbRef<TsFwVolFeatWithTrim>& feature) { return install(feature, true); }

Fw::Status TsFwToFaceAsBdInfo::unInstallInFeat(DbRef<TsFwVolFeatWithTrim>& feature)
{
    // Without an id there is nothing to erase and the call still succeeds. A failed erase returns
    // early and keeps the reference.
    if (!mXsect.isNull()) {
        DbRef<TsMeDGrNode> node(mXsect.id());
        const Fw::Status st = TsFwVolFeatWithTrim::disconnectFromFeatAndErase(feature, node);
        if (st != Fw::Status(0))
            return st;
    }
    mXsect = DbRef<TsFwXsectId>();
    return Fw::Status(0);
}

Tsrn::ErrorStatus TsFwToFaceAsBdInfo::dwgOutFields(TsDbDwgFiler* filer) const
{
    // The base part goes first here and in dwgInFields; both must keep the same order.
    TsFwBoundInfo::dwgOutFields(filer);
    if (!files(filer))
        return filer->filerStatus();
    mXsect.dwgOutFields(filer, 0);
    filer->writeUInt8(mFaceFlags);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwToFaceAsBdInfo::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    TsFwBoundInfo::dwgInFields(filer, version);
    if (!files(filer))
        return filer->filerStatus();
    mXsect.dwgInFields(filer, 0);
    // Undo data comes from dwgOutFields, which writes the flags byte whatever the version, so it
    // must be read back. In an older file the byte is absent and mFaceFlags keeps its value.
    if (filer->filerType() == TsDb::kUndoFiler || !(version < kFaceFlagsFiled))
        filer->readUInt8(&mFaceFlags);
    return filer->filerStatus();
}

void TsFwToFaceAsBdInfo::scanRefs(TsDbObjectTsMeDbRefSet& set) const
{
    if (!mXsect.isNull())
        set.add(mXsect.id());
}

Fw::Status TsFwToFaceAsBdInfo::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwBoundInfo* source, int flag)
{
    TsFwBoundInfo::replicateNode(resolveDb, source, flag);
    const auto* from = dynamic_cast<const TsFwToFaceAsBdInfo*>(source);
    // The face flags are taken over whatever flag says; the id is replaced only when flag is 0.
    if (from != nullptr)
        mFaceFlags = from->mFaceFlags;
    if (flag != 0)
        return Fw::Status(0);
    if (from != nullptr && from != this) {
        mXsect = from->mXsect;
        // The source's picked face is not taken over, so the replica depends on its id alone.
        mFace = nullptr;
    }
    // Replication needs an id that opens; otherwise the result is 15.
    DbRef<TsMeDGrNode> old(mXsect.id(), TsDb::kForRead);
    if (!old.isOpen() || resolveDb == nullptr)
        return Fw::Status(15);
    const DbRef<TsMeDGrNode> replica = resolveDb->refNewNode(DbRef<TsMeDGrNode>(mXsect.id()), 0);
    mXsect.setId(replica.id());
    return Fw::Status(0);
}

Fw::Status TsFwToFaceAsBdInfo::convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical)
{
    if (toLogical != 0)
        setToLogical();
    else
        setToPhysical();
    // The part maps model topology onto its displayed body; the model body's
    // own entities stand for themselves on the way back.
    if (mFace != nullptr && toLogical != 0) {
        FwPartRead p(part.id());
        // If the part cannot be read or the mapped entity is not a face, the held face stays as it
        // is.
        if (p.get() != nullptr)
            if (auto* logical = dynamic_cast<FACE*>(p.get()->toLogical(mFace)))
                mFace = logical;
    }
    return Fw::Status(0);
}

Fw::Status TsFwToFaceAsBdInfo::getAsFace(FACE*& face) const
{
    if (mFace != nullptr) {
        face = mFace;
        return Fw::Status(0);
    }
    DbRef<TsFwXsectId> id(mXsect.id(), TsDb::kForRead);
    if (!id.isOpen())
        return Fw::Status(5000);
    FACE* found = nullptr;
    // The result goes through a local, so the caller's pointer is untouched on failure.
    if (id->getTarget(found, isOnLogical()) != Fw::Status(0) || found == nullptr)
        return Fw::Status(5000);
    face = found;
    return Fw::Status(0);
}

int TsFwToFaceAsBdInfo::isEqualTo(const TsFwBoundInfo& other) const
{
    const auto* f = dynamic_cast<const TsFwToFaceAsBdInfo*>(&other);
    if (f == nullptr || other.isAdp())
        return 0;
    // Equality rests on the cross-section id; candidates and face flags do not count.
    return mXsect.id() == f->mXsect.id() ? 1 : 0;
}
