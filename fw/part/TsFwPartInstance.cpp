/*
 * Describes one occurrence of a part in a drawing: the part plus a path of ids that starts with
 * the part and goes outward through the block references containing it. The transform from the
 * part to the outermost level is derived from that path and cached, and updateTransform brings the
 * cache up to date. The validity and visibility checks open the objects along the path afresh on
 * each call. Filing writes part, path and matrix, and reading follows the same order.
 */
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbEntity.h>

#include <cmath>

namespace {

// Records of drawings older than this end after the path.
const TsFwVersion kTransformFiled(1, 2, 0, 17);

// An object opened for read and closed when the holder goes.
class ReadOpen {
public:
    explicit ReadOpen(const TsDbObjectId& id)
    {
        // After a failed open the pointer must be null, because the destructor closes whatever it
        // holds.
        if (!id.isNull() && tsdbOpenObject(mObj, id, TsDb::kForRead) != Tsrn::eOk)
            mObj = nullptr;
    }
    ~ReadOpen()
    {
        if (mObj)
            mObj->close();
    }
    // A copy would close the same object a second time.
    ReadOpen(const ReadOpen&) = delete;
    ReadOpen& operator=(const ReadOpen&) = delete;
    TsDbObject* get() const { return mObj; }
    template <class T>
    T* as() const
    {
        return mObj ? T::cast(mObj) : nullptr;
    }

private:
    TsDbObject* mObj = nullptr;
};

bool isPartObject(const TsDbObject* obj)
{
    // The class is looked up by name at run time, so nothing counts as a part while that class is
    // not registered. Derived classes count too.
    const TsRxClass* partClass = tsrxClassByName("TsFwPart");
    return obj && partClass && obj->isA() && obj->isA()->isDerivedFrom(partClass);
}

bool isInvisible(const TsDbObject* obj)
{
    // A null object or one that is not an entity counts as not invisible.
    const TsDbEntity* ent = obj ? TsDbEntity::cast(obj) : nullptr;
    return ent && ent->visibility() == TsDb::kInvisible;
}

// A reference to a missing object reads as a null id and is accepted.
bool readOk(Tsrn::ErrorStatus es) { return es == Tsrn::eOk || es == Tsrn::eNullObjectId; }

} // namespace

TsFwPartInstance::TsFwPartInstance(const DbRef<TsFwPart>& part, const std::vector<TsDbObjectId>& path)
    : mPart(part), mPath(path)
{
    // An empty path stands for the part by itself, which keeps the part's id at the front.
    if (mPath.empty())
        mPath.push_back(part.id());
    updateTransform();
}

TsFwPartInstance::~TsFwPartInstance() = default;

TsFwPartInstance& TsFwPartInstance::operator=(const DbRef<TsFwPart>& part)
{
    mPart = part;
    // A path of one id holds no block reference, so identity is its transform and nothing needs
    // opening.
    mPath.assign(1, part.id());
    mTransform.setToIdentity();
    return *this;
}

void TsFwPartInstance::setPart(const DbRef<TsFwPart>& part)
{
    // The path stays as it was; isValidIgnoreVisibility gives 0 while its first id differs from
    // the new part's.
    mTransform.setToIdentity();
    mPart = part;
}

void TsFwPartInstance::setIdArray(const std::vector<TsDbObjectId>& path)
{
    mPath = path;
    updateTransform();
}

bool TsFwPartInstance::operator==(const TsFwPartInstance& other) const
{
    // The transform is left out because it follows from the path.
    return mPart.id() == other.mPart.id() && mPath == other.mPath;
}

TsGeMatrix3d TsFwPartInstance::computeTransform() const
{
    TsGeMatrix3d m;
    for (std::size_t i = 1; i < mPath.size(); ++i) {
        // Each outer reference is multiplied in from the left, so the innermost acts first. If the
        // first reference moves by (10, 0, 0) and the next scales by 2, the point (1, 0, 0)
        // becomes (11, 0, 0), then (22, 0, 0). Ids that do not open as block references add
        // nothing.
        ReadOpen ref(mPath[i]);
        if (const TsDbBlockReference* br = ref.as<TsDbBlockReference>())
            m.preMultBy(br->blockTransform());
    }
    return m;
}

int TsFwPartInstance::updateTransform(TsDbObject* owner)
{
    const TsGeMatrix3d m = computeTransform();
    if (m == mTransform)
        return 0;
    // The owner must be told before the member changes, so that undo can record the old state. An
    // unchanged matrix returns earlier and leaves the owner unmodified.
    if (owner)
        owner->assertWriteEnabled();
    mTransform = m;
    return 1;
}

int TsFwPartInstance::isValidIgnoreVisibility() const
{
    ReadOpen part(mPart.id());
    if (!isPartObject(part.get()) || part.get()->isErased())
        return 0;
    if (mPath.empty() || mPath[0] != mPart.id())
        return 0;
    // Everything after the part must be a live block reference; the cast of the second id further
    // down relies on this.
    for (std::size_t i = 1; i < mPath.size(); ++i) {
        ReadOpen ref(mPath[i]);
        if (!ref.get() || ref.get()->isErased() || !ref.as<TsDbBlockReference>())
            return 0;
    }
    const TsDbObjectId owner = part.get()->ownerId();
    TsDbDatabase* partDb = part.get()->database();
    // A part with no reference around it has to lie directly in the model space of its drawing.
    if (mPath.size() == 1)
        return partDb && owner == partDb->modelSpaceId() ? 1 : 0;

    ReadOpen inner(mPath[1]);
    const TsDbObjectId innerBlock = inner.as<TsDbBlockReference>()->blockTableRecord();
    // The usual nested case: the innermost reference inserts the very block that owns the part.
    if (innerBlock == owner)
        return 1;
    // Within one drawing a differing block means the path is wrong. Across drawings the reference
    // names a block record in the host while the part sits in the external drawing's model space,
    // so that model space is compared instead.
    if (partDb == inner.get()->database())
        return 0;
    ReadOpen block(innerBlock);
    const TsDbBlockTableRecord* btr = block.as<TsDbBlockTableRecord>();
    if (!btr || !btr->isFromExternalReference())
        return 0;
    TsDbDatabase* xdb = btr->xrefDatabase();
    return xdb && owner == xdb->modelSpaceId() ? 1 : 0;
}

int TsFwPartInstance::isVisible() const
{
    {
        // The scope closes the part before the references are opened. Objects that cannot be
        // opened do not hide the instance; validity is a separate question.
        ReadOpen part(mPart.id());
        if (isInvisible(part.get()))
            return 0;
    }
    for (std::size_t i = 1; i < mPath.size(); ++i) {
        ReadOpen ref(mPath[i]);
        if (isInvisible(ref.get()))
            return 0;
    }
    return 1;
}

Tsrn::ErrorStatus TsFwPartInstance::dwgOutFields(TsDbDwgFiler* filer) const
{
    mPart.dwgOutFields(filer);
    // The count goes first so the reader knows how many ids follow: a path of two files a 2, two
    // ids, then sixteen doubles row by row.
    filer->writeInt32(static_cast<std::int32_t>(mPath.size()));
    for (const TsDbObjectId& id : mPath)
        filer->writeSoftPointerId(id);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            filer->writeDouble(mTransform(r, c));
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPartInstance::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = mPart.dwgInFields(filer);
    if (!readOk(es))
        return es;
    std::int32_t n = 0;
    if ((es = filer->readInt32(&n)) != Tsrn::eOk)
        return es;
    // A count beyond what the record can hold is damage, not a reason to allocate.
    if (n < 0 || n > 0x10000) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    mPath.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        TsDbSoftPointerId id;
        es = filer->readSoftPointerId(&id);
        if (!readOk(es))
            return es;
        mPath.push_back(id);
    }
    // Only records from files can be old; other filers carry what dwgOutFields writes now, matrix
    // included. On this return mTransform keeps its earlier value.
    if (filer->filerType() == TsDb::kFileFiler && version < kTransformFiled)
        return filer->filerStatus();
    // Read into a local first, so a failure partway leaves mTransform whole, though the path has
    // already been replaced.
    TsGeMatrix3d m;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) {
            double v = 0.0;
            if ((es = filer->readDouble(&v)) != Tsrn::eOk)
                return es;
            if (!std::isfinite(v)) {
                filer->setFilerStatus(Tsrn::eInvalidInput);
                return Tsrn::eInvalidInput;
            }
            m(r, c) = v;
        }
    mTransform = m;
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPartInstance::dxfInFields(TsDbDxfFiler*) { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsFwPartInstance::dxfOutFields(TsDbDxfFiler*) const { return Tsrn::eNotImplemented; }
