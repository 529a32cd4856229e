#pragma once
// A non-parametric work plane: a fixed kernel plane in part coordinates, with
// the construction method that made it (0 to 3: world XY, YZ, ZX and the user
// coordinate system; 4: a plane made at a picked point and normal). The two
// flags are the work plane's (user-created, with a display entity).
#include "feature/work/TsFwDatumPlane.h"

#include <gkr/geometry.h>

class TsFwDatumPlaneAbs : public TsFwDatumPlane {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumPlaneAbs);

    TsFwDatumPlaneAbs() = default;
    TsFwDatumPlaneAbs(const DbRef__TsFwPart& part, const plane& p, int method, int flag1, int flag2);

    // 5032 (nothing changes) for a plane that is not finite or has no normal.
    Fw::Status setPlane(const plane& p) override;
    int method() const { return mMethod; }

    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    bool placedPlane(plane& out) const override;

private:
    position mRoot;
    vector mNormal{0, 0, 1};
    std::int32_t mMethod = 0;
    std::int32_t mFlags = 0;
};
