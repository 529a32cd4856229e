/*
 * Answers drawing, transforming, extents, listing, picking, snapping and filing for an entity that
 * holds a kernel body. One geometry object, created with the entity, holds the data as a live body
 * or as filed bytes; the methods ask it for the body and pass that to a function from the hook
 * table. A hook may be absent, so each pointer is tested before the call. markerAtPick builds on
 * rayHits, and getOsnapPoints and getSubentPathsAtGsMarker take such markers back.
 */
#include <tsdb/entities/TsDbModelerEntity.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsDbBodyHooks.h>
#include <tsdb/entities/TsDbListOutput.h>
#include "src/TsDbModelerGeometry.h"

#include <algorithm>
#include <cmath>

// Only the title pointer is kept, so the string must outlive the entity, as a literal does. The
// geometry is created here and no method replaces it, which is why they use it without a null
// test.
TsDbModelerEntity::TsDbModelerEntity(const char* listTitle)
    : mListTitle(listTitle), mGeometry(std::make_unique<TsDbModelerGeometry>())
{
}

// Defined here because the header only forward-declares TsDbModelerGeometry, and unique_ptr needs
// the complete type to delete it.
TsDbModelerEntity::~TsDbModelerEntity() = default;

ENTITY* TsDbModelerEntity::body() const
{
    assertReadEnabled();
    return mGeometry->body();
}

Tsrn::ErrorStatus TsDbModelerEntity::setBody(ENTITY* body)
{
    assertWriteEnabled();
    mGeometry->setBody(body);
    return Tsrn::eOk;
}

ENTITY* TsDbModelerEntity::exchangeBody(ENTITY* body)
{
    assertWriteEnabled();
    return mGeometry->exchange(body);
}

bool TsDbModelerEntity::isNull() const
{
    assertReadEnabled();
    return mGeometry->isNull();
}

bool TsDbModelerEntity::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    const ENTITY* b = mGeometry->body();
    // Without a body or a drawing hook nothing is drawn, and the result is still true.
    if (b && tsdbBodyHooks().drawBody)
        tsdbBodyHooks().drawBody(b, wd);
    return true;
}

Tsrn::ErrorStatus TsDbModelerEntity::transformBy(const TsGeMatrix3d& xform)
{
    // An empty entity has nothing to move, so it succeeds before write access is asserted.
    if (mGeometry->isNull())
        return Tsrn::eOk;
    ENTITY* b = mGeometry->body();
    // The entity is not empty here, but there is no live body or no hook to move it; filed bytes
    // cannot be transformed as they stand.
    if (b == nullptr || tsdbBodyHooks().transformBody == nullptr)
        return Tsrn::eNotImplemented;
    assertWriteEnabled();
    return tsdbBodyHooks().transformBody(b, xform) ? Tsrn::eOk : Tsrn::eNotApplicable;
}

Tsrn::ErrorStatus TsDbModelerEntity::getGeomExtents(TsDbExtents& extents) const
{
    assertReadEnabled();
    const ENTITY* b = mGeometry->body();
    TsGePoint3d lo, hi;
    // The tests run left to right, so lo and hi are used only after the hook has reported success.
    if (b == nullptr || tsdbBodyHooks().bodyExtents == nullptr || !tsdbBodyHooks().bodyExtents(b, lo, hi))
        return Tsrn::eInvalidExtents;
    return extents.set(lo, hi);
}

namespace {
// The singular is used for exactly 1: "1 face", but "0 faces" and "2 faces".
std::string counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
} // namespace

void TsDbModelerEntity::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, mListTitle);
    // What the kernel makes of the body, restoring a filed one first when it is loaded.
    const ENTITY* b = mGeometry->body();
    TsDbBodyCounts n;
    if (b != nullptr && tsdbBodyHooks().bodyCounts != nullptr && tsdbBodyHooks().bodyCounts(b, n)) {
        out += "          Modeler body: " + counted(n.lumps, "lump", "lumps") + ", " +
               counted(n.shells, "shell", "shells") + ", " + counted(n.faces, "face", "faces") + ", " +
               counted(n.edges, "edge", "edges") + ", " + counted(n.vertices, "vertex", "vertices") + "\n";
    } else if (mGeometry->hasBytesOnly()) {
        const std::string size = std::to_string(mGeometry->bytes().size());
        // body() has already tried to restore the bytes, so with a restore hook present that
        // attempt failed; without the hook there was none.
        out += tsdbKernelHooks().restoreEntity != nullptr
                   ? "          (modeler data of " + size + " bytes the kernel cannot read)\n"
                   : "          (modeler data of " + size + " bytes, kernel not loaded)\n";
    }
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbModelerEntity::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    return mGeometry->write(filer);
}

// The held geometry is neither used nor changed. The body goes out as the same kind of chunk that
// write() produces, so dwgInFields reads both alike.
Tsrn::ErrorStatus TsDbModelerEntity::dwgOutFieldsWithBody(TsDbDwgFiler* filer, ENTITY* body) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    return TsDbModelerGeometry::writeBody(filer, body);
}

Tsrn::ErrorStatus TsDbModelerEntity::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Reached only when the common fields were read, so an earlier failure leaves the held
    // geometry as it was.
    return mGeometry->read(filer);
}

Tsrn::ErrorStatus TsDbModelerEntity::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Fetched before the marker is written, so a body the kernel cannot save leaves no
    // half-written section behind.
    std::vector<std::uint8_t> bytes;
    es = mGeometry->currentBytes(bytes);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbModelerGeometry");
    filer->writeInt16(70, 1);
    // The modeler data in binary pieces of at most 127 bytes.
    for (std::size_t pos = 0; pos < bytes.size(); pos += 127) {
        // The last piece takes the remainder: 300 bytes go out as 127, 127 and 46. With no bytes
        // the loop writes no 310 group at all.
        const std::size_t n = std::min<std::size_t>(127, bytes.size() - pos);
        filer->writeBytes(310, std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(pos),
                                                         bytes.begin() + static_cast<long>(pos + n)));
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbModelerEntity::getSubentPathsAtGsMarker(TsDb::SubentType type, std::intptr_t gsMark,
                                                             const TsGePoint3d&, const TsGeMatrix3d&, int& numPaths,
                                                             TsDbFullSubentPath*& subentPaths, int numInserts,
                                                             const TsDbObjectId* entityAndInsertStack) const
{
    assertReadEnabled();
    // Cleared first, so every error return leaves a count of zero and a null array.
    numPaths = 0;
    subentPaths = nullptr;
    const ENTITY* b = mGeometry->body();
    if (b == nullptr || tsdbBodyHooks().subentIdsAtMarker == nullptr)
        return Tsrn::eNotImplemented;
    std::vector<TsDbSubentId> ids;
    if (!tsdbBodyHooks().subentIdsAtMarker(b, type, gsMark, ids) || ids.empty())
        return Tsrn::eInvalidInput;
    // The stack lists this entity first, then the references from the innermost out;
    // a path runs from the outermost reference in to this entity.
    std::vector<TsDbObjectId> path;
    // Walking down from numInserts reverses the stack: with two inserts, {entity, inner, outer}
    // becomes outer, inner, then this entity. Slot 0 is skipped because objectId() supplies that
    // last step.
    if (entityAndInsertStack != nullptr)
        for (int i = numInserts; i >= 1; --i)
            path.push_back(entityAndInsertStack[i]);
    path.push_back(objectId());
    // The array passes to the caller, who must release it with delete[].
    subentPaths = new TsDbFullSubentPath[ids.size()];
    for (std::size_t i = 0; i < ids.size(); ++i)
        subentPaths[i] = TsDbFullSubentPath(path, ids[i]);
    numPaths = static_cast<int>(ids.size());
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbModelerEntity::rayHits(const TsGePoint3d& pick, const TsGeVector3d& viewDir, double edgeRadius,
                                             std::vector<TsDbBodyRayHit>& edges,
                                             std::vector<TsDbBodyRayHit>& faces) const
{
    assertReadEnabled();
    edges.clear();
    faces.clear();
    constexpr double kFar = 1e10;
    // NaN compares false with any limit, so the range test alone would let it through; isfinite
    // stops it.
    for (double v : {pick.x, pick.y, pick.z, viewDir.x, viewDir.y, viewDir.z, edgeRadius})
        if (!std::isfinite(v) || std::fabs(v) > kFar)
            return Tsrn::eInvalidInput;
    if (edgeRadius < 0 || viewDir.length() < 1e-12)
        return Tsrn::eInvalidInput;
    const ENTITY* b = mGeometry->body();
    if (b == nullptr || tsdbBodyHooks().rayHits == nullptr)
        return Tsrn::eNotImplemented;
    // A failing hook may have filled part of the lists, so they are emptied again and the caller
    // sees no hits along with an error.
    if (!tsdbBodyHooks().rayHits(b, pick, viewDir, edgeRadius, edges, faces)) {
        edges.clear();
        faces.clear();
        return Tsrn::eInvalidInput;
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbModelerEntity::markerAtPick(const TsGePoint3d& pick, const TsGeVector3d& viewDir, double radius,
                                                  std::intptr_t& marker, TsGePoint3d& at) const
{
    marker = 0;
    std::vector<TsDbBodyRayHit> edges, faces;
    const Tsrn::ErrorStatus es = rayHits(pick, viewDir, radius, edges, faces);
    if (es != Tsrn::eOk)
        return es;
    // Any edge within the radius wins over the faces, even over a face nearer the viewer. front()
    // is the nearest hit because rayHits returns them in that order.
    if (!edges.empty()) {
        marker = edges.front().id.index();
        at = edges.front().at;
    } else if (!faces.empty()) {
        // The sign separates the two kinds: edge 3 gives marker 3, face 3 gives marker -3.
        marker = -faces.front().id.index();
        at = faces.front().at;
    }
    // A marker still zero means that neither list had a hit to name.
    return marker != 0 ? Tsrn::eOk : Tsrn::eNotApplicable;
}

Tsrn::ErrorStatus TsDbModelerEntity::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                                   const TsGePoint3d& pickPoint, const TsGePoint3d&,
                                                   const TsGeMatrix3d&, std::vector<TsGePoint3d>& snapPoints,
                                                   std::vector<int>& geomIds) const
{
    assertReadEnabled();
    // Zero means no marker and negative values name faces, so neither has an edge to snap to. This
    // comes before the kernel test, so such picks succeed without a kernel too.
    if (gsSelectionMark <= 0)
        return Tsrn::eOk;
    const ENTITY* b = mGeometry->body();
    if (b == nullptr || tsdbBodyHooks().edgeSnapPoints == nullptr)
        return Tsrn::eNotImplemented;
    std::vector<TsGePoint3d> found;
    if (!tsdbBodyHooks().edgeSnapPoints(b, static_cast<int>(mode), gsSelectionMark, pickPoint, found))
        return Tsrn::eInvalidInput;
    // Points and ids are appended in step, after whatever the caller's lists already hold.
    // Collecting in a local list first keeps a failed call from adding anything.
    for (const TsGePoint3d& p : found) {
        snapPoints.push_back(p);
        geomIds.push_back(static_cast<int>(gsSelectionMark));
    }
    return Tsrn::eOk;
}
