#include "feature/extrude/FwExtrusionFrame.h"

#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwToolBodyAttribs.h"

#include <gkr/api.h>

#include <cmath>

namespace FwExtrude {

transf extrusionFrame(const unit_vector& d)
{
    // Any axis across d will do; the one least along it is the best conditioned.
    const vector across = std::fabs(d.x()) < 0.9 ? vector(1, 0, 0) : vector(0, 1, 0);
    const unit_vector x = normalise(across * d);
    const unit_vector y = normalise(vector(d) * vector(x));
    return coordinate_transf(position(0, 0, 0), x, y);
}

Fw::Status frameBox(BODY* body, const transf& frame, box& out)
{
    out = box();
    if (body == nullptr)
        return Fw::Status(5000);
    BODY* copy = nullptr;
    outcome r = api_copy_body(body, copy);
    if (r.ok())
        r = api_apply_transf(copy, frame.inverse());
    if (r.ok())
        r = api_change_body_trans(copy, nullptr);
    if (r.ok())
        out = get_body_box(copy);
    if (copy != nullptr)
        api_del_entity(copy);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    return out.empty() ? Fw::Status(5000) : Fw::eOk;
}

Fw::Status planeInComputationSpace(const TsFwComputeContext* context, plane& pl, bool contextFirst)
{
    if (context == nullptr)
        return Fw::Status(5000);
    auto move = [&pl](const TsGeMatrix3d& m) {
        const transf t = FwDepId::kernelTransf(m);
        pl = plane(pl.root_point * t, pl.normal * t);
    };
    const auto* instance = TsFwComputeAsInstanceContext::cast(context);
    if (contextFirst && instance != nullptr)
        move(instance->instanceTransform());
    if (FwVolume::getActiveFeatureArrayContext()) {
        TsGeMatrix3d array;
        FwDepId::copyArrayInstanceTransform(array);
        move(array);
    }
    if (!contextFirst && instance != nullptr)
        move(instance->instanceTransform());
    return Fw::eOk;
}

} // namespace FwExtrude
