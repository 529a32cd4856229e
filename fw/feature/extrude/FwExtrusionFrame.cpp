/*
 * Measures bodies and moves planes for extrusions in a frame whose +Z is the extrusion direction.
 * A body's box comes straight from its corners when the frame runs along the model axes, and
 * otherwise from a temporary copy moved into the frame. Termination planes are carried through the
 * transforms of the instance being computed, in an order the caller picks.
 */
#include "feature/extrude/FwExtrusionFrame.h"

#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwToolBodyAttribs.h"

#include <gkr/api.h>

#include <algorithm>
#include <cmath>

namespace FwExtrude {

transf extrusionFrame(const unit_vector& d)
{
    // Any axis across d will do; the one least along it is the best conditioned.
    const vector across = std::fabs(d.x()) < 0.9 ? vector(1, 0, 0) : vector(0, 1, 0);
    // The operator * between vectors is the cross product, and this order makes x, y, d
    // right-handed: d = (0,0,1) gives x = (0,-1,0) and y = (1,0,0), whose cross product is d
    // again.
    const unit_vector x = normalise(across * d);
    const unit_vector y = normalise(vector(d) * vector(x));
    return coordinate_transf(position(0, 0, 0), x, y);
}

namespace {
// A frame whose axes run along the model's axes turns the body's own box into the
// frame's box exactly: its corners are taken across instead of a copy of the body.
bool axisAlignedBox(BODY* body, const transf& toFrame, box& out)
{
    if (toFrame.shear() || toFrame.scaling() != 1.0)
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The entries must be 0 or 1 in size; a 45 degree turn has entries of about 0.707 and
            // goes by way of the copy.
            const double a = std::fabs(toFrame.affine(r, c));
            if (a > 1e-12 && std::fabs(a - 1) > 1e-12)
                return false;
        }
    const box world = get_body_box(body);
    if (world.empty())
        return false;
    const position lo = world.low(), hi = world.high();
    // An axis that is turned round swaps low and high. Half a turn about z takes (0,0,0) and
    // (2,3,4) to (0,0,0) and (-2,-3,4), and the minima and maxima below give the box from
    // (-2,-3,0) to (0,0,4).
    position a = lo * toFrame, b = hi * toFrame;
    out = box(position(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z())),
              position(std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z())));
    return true;
}
} // namespace

Fw::Status frameBox(BODY* body, const transf& frame, box& out)
{
    out = box();
    if (body == nullptr)
        return Fw::Status(5000);
    if (axisAlignedBox(body, frame.inverse(), out))
        return Fw::eOk;
    BODY* copy = nullptr;
    outcome r = api_copy_body(body, copy);
    if (r.ok())
        r = api_apply_transf(copy, frame.inverse());
    // Works the transform into the copy's geometry, so that the box is measured in the frame's
    // coordinates.
    if (r.ok())
        r = api_change_body_trans(copy, nullptr);
    if (r.ok())
        out = get_body_box(copy);
    // Runs after success and failure alike, as the copy may exist although a later step failed.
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
    // The order matters because a turn and a shift do not commute: (1,0,0) turned a quarter about
    // z and then shifted 10 along x gives (10,1,0), the other way round (0,11,0).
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
