/*
 * Gives volume bounds their default behaviour and picks the concrete class for a new one: a plane
 * bound for a datum plane, a face bound for a face or an xsect id. The base filing methods move no
 * data, and the conversions to a plane or face fail with 5000 unless a derived class overrides
 * them.
 */
#include "feature/volume/TsFwBoundInfo.h"

#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwToPlaneAsBdInfo.h"

#include <new>

TsFwBoundInfo::~TsFwBoundInfo() { mFlags = 0; }

bool TsFwBoundInfo::files(const TsDbDwgFiler* filer)
{
    return filer != nullptr && (filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler);
}

Tsrn::ErrorStatus TsFwBoundInfo::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion&) { return filer->filerStatus(); }

Tsrn::ErrorStatus TsFwBoundInfo::dwgOutFields(TsDbDwgFiler* filer) const { return filer->filerStatus(); }

void TsFwBoundInfo::scanRefs(TsDbObjectTsMeDbRefSet&) const {}

Fw::Status TsFwBoundInfo::replicateNode(DGrNodeResolveDb*, const TsFwBoundInfo* source, int)
{
    // A null source leaves the flags as they are and still answers 0.
    if (source != nullptr)
        mFlags = source->mFlags;
    return Fw::Status(0);
}

Fw::Status TsFwBoundInfo::getAsDPlane(DbRef<TsFwDatumPlane>&) const { return Fw::Status(5000); }

Fw::Status TsFwBoundInfo::getAsFace(FACE*&) const { return Fw::Status(5000); }

Fw::Status TsFwBoundInfo::make(const DbRef<TsFwDatumPlane>& plane, TsFwBoundInfo*& out)
{
    out = new (std::nothrow) TsFwToPlaneAsBdInfo(plane);
    return out != nullptr ? Fw::Status(0) : Fw::Status(6);
}

Fw::Status TsFwBoundInfo::make(const FACE& face, int logical, TsFwBoundInfo*& out)
{
    out = new (std::nothrow) TsFwToFaceAsBdInfo(const_cast<FACE*>(&face));
    if (out == nullptr)
        return Fw::Status(6);
    // The flag is written in both cases, so the result does not hang on what the constructor left
    // in it.
    if (logical != 0)
        out->setToLogical();
    else
        out->setToPhysical();
    return Fw::Status(0);
}

Fw::Status TsFwBoundInfo::make(const DbRef<TsFwXsectId>& xsect, TsFwBoundInfo*& out)
{
    out = new (std::nothrow) TsFwToFaceAsBdInfo(xsect);
    return out != nullptr ? Fw::Status(0) : Fw::Status(6);
}

Fw::Status TsFwBoundInfo::make(const TsFwBoundInfo& source, TsFwBoundInfo*& out)
{
    if (source.isAdp()) {
        auto* plane = new (std::nothrow) TsFwToPlaneAsBdInfo;
        if (plane == nullptr) {
            out = nullptr;
            return Fw::Status(6);
        }
        // The new object is in out before its fields are filled, so a caller can still delete it
        // when the second make fails, as installBoundInfo does.
        out = plane;
        return TsFwToPlaneAsBdInfo::make(source, plane);
    }
    if (source.isAface()) {
        auto* face = new (std::nothrow) TsFwToFaceAsBdInfo;
        if (face == nullptr) {
            out = nullptr;
            return Fw::Status(6);
        }
        out = face;
        return TsFwToFaceAsBdInfo::make(source, face);
    }
    return out == nullptr ? Fw::Status(6) : Fw::Status(0);
}
