/*
 * Ties a drawing view to one part occurrence and moves model-space input into that part's
 * coordinates. createViewEntities takes the active occurrence from the application object, while
 * updateViewEntities reports the one already held. The adjust methods share toPart(), which
 * inverts the occurrence's cached transform; adjustTransform refreshes that cache first, the
 * others use it as it stands. The pre and post creation calls bracket work in the assembly
 * modeller, joined by mPrepared. Filing writes the base fields, then the occurrence, and reading
 * follows the same order.
 */
#include "drawing/protocols/TsKdActivePartViewEntFilter.h"

#include "app/TsFwAppl.h"
#include "feature/work/FwDatumPick.h"
#include "part/FwPartPick.h"
#include "part/TsFwPart.h"
#include "select/FwTopologyPick.h"

#include <asm/TsAsmInternalApi.h>
#include <kd/TsKdSection.h>
#include <qit/CI_SelectionSet.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGePlane.h>
#include <tsrn/TsUtil.h>

FW_DEFINE_DATABASE(TsKdActivePartViewEntFilter, TsKdViewEntityFilter, "KVACTIVEPARTSELECTFILTER")

namespace {
// Drawings older than this filed the part alone, without its occurrence.
const TsFwVersion kInstanceFiled(1, 2, 0, 19);
constexpr const char* kNotFound = "Active part not found.\n";
constexpr const char* kListed = "One part represented\n";

// Null when there is no assemblies interface or it is of another type, so callers test the result.
TsAsmInternalApi* assemblyModeller() { return dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi()); }

bool livePart(const DbRef<TsFwPart>& part) { return !part.isNull() && !part.isErased(); }
} // namespace

TsKdActivePartViewEntFilter::TsKdActivePartViewEntFilter(const DbRef<TsFwPart>& part) : mInstance(part) {}

// The base is default constructed, so only the occurrence and the preparation flag are carried
// over.
TsKdActivePartViewEntFilter::TsKdActivePartViewEntFilter(const TsKdActivePartViewEntFilter& other)
    : TsKdViewEntityFilter(), mInstance(other.mInstance), mPrepared(other.mPrepared)
{
}

TsKdActivePartViewEntFilter& TsKdActivePartViewEntFilter::operator=(const TsKdActivePartViewEntFilter& other)
{
    if (this != &other) {
        mInstance = other.mInstance;
        mPrepared = other.mPrepared;
    }
    return *this;
}

void TsKdActivePartViewEntFilter::preCreateViewEntities()
{
    TsAsmInternalApi* api = assemblyModeller();
    if (api != nullptr && api->viewCreationNeedsPreparation(database())) {
        api->prepareViewCreation(database(), false);
        // Remembers that this filter started the preparation, so that postCreateViewEntities ends
        // it once, and only in that case.
        mPrepared = 1;
    }
}

void TsKdActivePartViewEntFilter::postCreateViewEntities()
{
    TsAsmInternalApi* api = assemblyModeller();
    if (api != nullptr && mPrepared == 1) {
        api->endViewCreation(database(), false);
        mPrepared = 0;
    }
}

void TsKdActivePartViewEntFilter::createViewEntities(std::vector<TsDbObjectId>& out)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    // If the application object does not open, the occurrence already held stays and is tried
    // below.
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        mInstance = appl->activePartInst();
    appl.release();
    const DbRef<TsFwPart>& part = mInstance.part();
    if (livePart(part)) {
        DbRef<TsFwPart> open(part.id(), TsDb::kForRead);
        // A part that is not materialized is treated like a missing one: the message is printed
        // and out gains nothing.
        if (open.isOpen() && open->isMaterialized()) {
            out.push_back(part.id());
            return;
        }
    }
    tsutPrintf("%s", kNotFound);
}

void TsKdActivePartViewEntFilter::updateViewEntities(std::vector<TsDbObjectId>& out) const
{
    // The active part is not looked up again, so the view stays with its own part after another
    // one is activated.
    if (livePart(mInstance.part()))
        out.push_back(mInstance.part().id());
}

int TsKdActivePartViewEntFilter::setViewEntities(const std::vector<TsDbObjectId>& in, std::vector<TsDbObjectId>& out)
{
    if (in.size() != 1)
        return 1000;
    DbRef<TsFwPart> part(in.front(), TsDb::kForRead);
    if (!part.isOpen())
        return 1000;
    // The open only proved that the id is a readable part. It is closed before this filter is
    // changed, and the change itself must come after assertWriteEnabled.
    part.release();
    assertWriteEnabled();
    mInstance = DbRef<TsFwPart>(in.front());
    out = in;
    return 0;
}

// A path of one id is a part at top level; a longer one places it through other objects.
bool TsKdActivePartViewEntFilter::adjustTransformRequired() const { return mInstance.idArray().size() > 1; }

TsGeMatrix3d TsKdActivePartViewEntFilter::toPart() const
{
    TsGeMatrix3d inverse;
    // A transform that cannot be inverted gives identity, so input passes through unchanged. For
    // an occurrence moved by (10, 0, 0), the model point (10, 5, 0) becomes (0, 5, 0) in the part.
    if (!mInstance.cachedTransform().inverse(inverse, 1e-12))
        return TsGeMatrix3d();
    return inverse;
}

TsGeMatrix3d TsKdActivePartViewEntFilter::adjustTransform()
{
    // Recomputes the cached transform, which toPart() and the other adjust methods then read.
    if (mInstance.isValid())
        mInstance.updateTransform(this);
    return toPart();
}

void TsKdActivePartViewEntFilter::adjustPlane(TsGePlane& plane)
{
    const TsGeMatrix3d r = toPart();
    TsGePoint3d origin = plane.pointOnPlane();
    origin.transformBy(r);
    // The normal is made unit length again, since a transform with scale would change it.
    plane.set(origin, (r * plane.normal()).normal());
}

void TsKdActivePartViewEntFilter::adjustAxis(TsGeLine3d& axis) { axis.transformBy(toPart()); }

void TsKdActivePartViewEntFilter::pofRestructureKLV4(const TsDbObjectId& first, const TsDbObjectId& second)
{
    // The cached transform belongs to the old path until updateTransform runs, so the two calls
    // stay together in this order.
    mInstance.setIdArray({first, second});
    mInstance.updateTransform();
}

void TsKdActivePartViewEntFilter::adjustPicklist(TsFwPickList& picks)
{
    const TsGeMatrix3d r = toPart();
    std::vector<TsFwPickInfo> records;
    for (const TsFwPickInfo& old : picks.records) {
        // The entity hit, standing alone in the part's coordinates.
        const TsDbObjectId id = !old.subEntity.isNull() ? old.subEntity : !old.path.empty() ? old.path.front() : old.entity;
        // One record without an id abandons the whole adjustment. Nothing in picks has been
        // touched yet, because the new records are gathered aside and moved in last.
        if (id.isNull())
            return;
        TsFwPickInfo record;
        record.entity = id;
        record.point = old.point;
        record.marker = old.marker;
        records.push_back(record);
    }
    picks.pickPoint.transformBy(r);
    picks.pickRay = r * picks.pickRay;
    picks.viewTransform = r * picks.viewTransform;
    picks.records = std::move(records);
}

void TsKdActivePartViewEntFilter::adjustSelection(CI_Selection*& selection)
{
    if (selection == nullptr)
        return;
    const TsGeMatrix3d r = toPart();
    TsGePoint3d p(selection->pickPoint[0], selection->pickPoint[1], selection->pickPoint[2]);
    p.transformBy(r);
    // As a vector the direction takes the rotation but not the translation, unlike the point
    // above.
    const TsGeVector3d v = r * TsGeVector3d(selection->pickVector[0], selection->pickVector[1], selection->pickVector[2]);
    selection->pickPoint[0] = p.x, selection->pickPoint[1] = p.y, selection->pickPoint[2] = p.z;
    selection->pickVector[0] = v.x, selection->pickVector[1] = v.y, selection->pickVector[2] = v.z;
    // The sub-object alone, with its sub-entity (the marker).
    if (!selection->subEntity.isNull())
        selection->entity = selection->subEntity;
    // With the containers gone the entity stands alone, matching the part coordinates set above.
    selection->containers.clear();
}

void TsKdActivePartViewEntFilter::adjustSubentPath(TsDbFullSubentPath& path)
{
    const std::vector<TsDbObjectId>& ids = path.objectIds();
    // A copy of the front id, taken before path is overwritten, because ids refers into it. An
    // empty path stays empty.
    const std::vector<TsDbObjectId> first = ids.empty() ? std::vector<TsDbObjectId>() : std::vector<TsDbObjectId>{ids.front()};
    path = TsDbFullSubentPath(first, path.subentId());
}

int TsKdActivePartViewEntFilter::validateFaceOrDatumPlane(const TsFwPickList& picks) const
{
    FACE* face = nullptr;
    TsFwPartInstance instance;
    const Fw::Status s = getFaceFromPick(picks, face, instance, 255, 0, 0, 0, 0);
    // Status 5041 accepts the pick even without a face, and 5014 refuses it without trying datum
    // planes. Other outcomes that give no face go on to the datum plane test.
    if (s == 5041)
        return 1;
    if (s == 5014)
        return 0;
    if (s == 0 && face != nullptr)
        return 1;
    DbRef__TsFwFeature plane;
    return getDatumPlaneFromPick(picks, plane, instance, 0) == 0 && !plane.isNull() ? 1 : 0;
}

int TsKdActivePartViewEntFilter::validateAxis(const TsFwPickList& picks) const
{
    EDGE* edge = nullptr;
    TsFwPartInstance instance;
    const Fw::Status s = getEdgeFromPick(picks, edge, instance, 255, 0, 0);
    // As for faces, 5014 ends the test; other failures still try a datum axis.
    if (s == 5014)
        return 0;
    if (s == 0 && edge != nullptr)
        return 1;
    DbRef__TsFwFeature axis;
    return getDatumAxisFromPick(picks, axis, instance, 0) == 0 && !axis.isNull() ? 1 : 0;
}

void TsKdActivePartViewEntFilter::list() const { tsutPrintf("%s", kListed); }

Tsrn::ErrorStatus TsKdActivePartViewEntFilter::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                         int isPrimary) const
{
    clone = nullptr;
    // A refused clone is not an error: the caller gets eOk with a null clone and has to test the
    // pointer.
    if (!tskdDeepCloneIsValid(database()))
        return Tsrn::eOk;
    return TsKdViewEntityFilter::deepClone(owner, clone, idMap, isPrimary);
}

Tsrn::ErrorStatus TsKdActivePartViewEntFilter::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                           int isPrimary) const
{
    clone = nullptr;
    TsDbIdPair pair(objectId(), TsDbObjectId(), false);
    // compute() finds an existing entry for this object's id, so a second clone is not made; the
    // result is eOk with a null clone.
    if (idMap.compute(pair))
        return Tsrn::eOk;
    return TsKdViewEntityFilter::wblockClone(owner, clone, idMap, isPrimary);
}

Tsrn::ErrorStatus TsKdActivePartViewEntFilter::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdViewEntityFilter::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The occurrence is written whole whatever the filer type; dwgInFields has to read the same
    // layout.
    mInstance.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdActivePartViewEntFilter::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsKdViewEntityFilter::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const bool file = filer->filerType() == TsDb::kFileFiler;
    // A file is read by the version of its drawing, taken from the filer's database while this
    // object has none. Other filers carry data written in this session, so the program's own
    // version applies and the old layout below is not considered.
    const TsFwVersion version = file ? TsFwAppl::getDatabaseVersion(database() ? database() : filer->database())
                                     : TsFwAppl::getImageVersion();
    if (file && version < kInstanceFiled) {
        DbRef<TsFwPart> part;
        if ((es = part.dwgInFields(filer, 2)) != Tsrn::eOk)
            return es;
        // An old drawing holds only the part, so it becomes a top-level occurrence with its own id
        // as the path, and the transform is computed instead of read.
        mInstance = TsFwPartInstance(part, {part.id()});
        mInstance.updateTransform();
        return filer->filerStatus();
    }
    mInstance.dwgInFields(filer, version);
    return filer->filerStatus();
}
