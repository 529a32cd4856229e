/*
 * Finds an outline curve again from a face name and a curve type. getTarget goes from the name to
 * a surface, from the surface to its faces in the body, and then asks each face in turn for an
 * outline edge of that type. Nothing found is stored, so each query works on the body as it
 * stands.
 */
#include "SilhouetteCurveResolver.h"

#include "depid/FwSilhouetteSearch.h"
#include "depid/TsFwDepId.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeSilhouette.h>

SilhouetteCurveResolver::SilhouetteCurveResolver(const transf& view, FACE* face, EDGE* edge,
                                                 const ENTITY_LIST& edges)
    : mType(getSilhCurveType(view, face, edge, edges))
{
    mId.initFromFace(face);
}

Fw::Status SilhouetteCurveResolver::compute(const DbRef__TsFwBodyId& bodyId) const
{
    ENTITY_LIST surfaces;
    // Any answer other than eNotFound counts as success.
    return FwDepId::findSurfaces(mId, bodyId, surfaces) == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

Fw::Status SilhouetteCurveResolver::getTarget(const DbRef__TsFwBodyId& bodyId, const transf& view, EDGE*& out) const
{
    out = nullptr;
    SURFACE* s = nullptr;
    const BODY* b = FwDepId::bodyOf(bodyId);
    if (b == nullptr || FwDepId::findSurface(mId, bodyId, s) == FwDepId::eNotFound || s == nullptr)
        return FwDepId::eNotFound;
    ENTITY_LIST faces;
    if (TsFwDepId::getFacesOnSurface(b, s, faces) == 0)
        return FwDepId::eNotFound;
    Fw::Status st = FwDepId::eNotFound;
    // The search stops at the first face that yields an edge, so there is at most one for the
    // caller to release. If none does, the status is that of the last face tried, even when an
    // earlier one failed differently.
    for (int i = 0; i < faces.count() && out == nullptr; ++i)
        st = FwDepId::findSilhouetteEdge(view, static_cast<FACE*>(faces[i]), mType, 0, out);
    return st;
}

Fw::Status SilhouetteCurveResolver::replicate(DGrNodeResolveDb* resolver, const SilhouetteCurveResolver& source,
                                              int flag)
{
    mType = source.mType;
    return static_cast<Fw::Status>(mId.replicate(resolver, TsFwFeatureId(source.mId), flag));
}

Fw::Status SilhouetteCurveResolver::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    out.push_back(mId);
    return Fw::eOk;
}

Tsrn::ErrorStatus SilhouetteCurveResolver::dwgOutFields(TsDbDwgFiler* filer) const
{
    mId.dwgOutFieldsFull(filer);
    if (filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler)
        filer->writeUInt16(mType);
    return filer->filerStatus();
}

Tsrn::ErrorStatus SilhouetteCurveResolver::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    TsFwFeatureId id = filer->filerType() == TsDb::kIdFiler ? mId : TsFwFeatureId();
    Tsrn::ErrorStatus es = id.dwgInFieldsVersioned(filer, version);
    if (es != Tsrn::eOk)
        return es;
    // Starting from the present type keeps it unchanged for filers that carry only the name.
    std::uint16_t type = mType;
    if (filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler)
        filer->readUInt16(&type);
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    // Both members are set only after the filer's status is checked, so a failed read leaves the
    // old pair intact.
    mId = id;
    mType = type;
    return Tsrn::eOk;
}
