// The sweep depth of an extrusion's sheets by termination kind (members of
// TsFwBasicExtrusion kept beside the depth routines they call).
#include "feature/extrude/TsFwBasicExtrusion.h"

#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "feature/extrude/FwToolBodyDepth.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/sweep.h>

#include <algorithm>

namespace {
// The work plane of a bound where the compute places it: an array instance moves it.
Fw::Status boundPlane(const TsFwBoundInfo& bound, const TsFwComputeContext& context, plane& out)
{
    // A bound that yields no plane ends here with eGenericError and out is not to be used. The
    // plane comes as the bound holds it, and only an instance compute changes it afterwards.
    if (!TsFwToPlaneExtrusion::planeOfBound(bound, out))
        return Fw::eGenericError;
    if (TsFwComputeAsInstanceContext::cast(&context) != nullptr) {
        // Both the root point and the normal go through the same transform. Moving the point alone
        // would leave a rotated instance measuring to a plane with the master's orientation.
        const transf t = FwDepId::kernelTransf(context.instanceTransform());
        out = plane(out.root_point * t, out.normal * t);
    }
    return Fw::eOk;
}

// Of the sheet's first two faces, the one looking against the direction (the
// sheet's only face when it has one).
FACE* backFace(BODY* sheet, const unit_vector& dir)
{
    ENTITY_LIST faces;
    api_get_faces(sheet, faces);
    auto* first = static_cast<FACE*>(faces.first());
    unit_vector n;
    // With dir (0,0,1) and a first face normal of (0,0,1) the product is 1, so the second face is
    // taken; a normal of (0,0,-1) gives -1 and keeps the first. A first face without a planar
    // normal is kept too.
    if (faces.count() > 1 && planar_face_normal(first, n) && n % dir > 0)
        return static_cast<FACE*>(faces[1]);
    return first;
}
} // namespace

// Measures to one plane only: bound 0 when it is there and no face, otherwise bound 1. The depth
// is set to 0 at the start, so an early return never leaves the caller's old value in it.
Fw::Status TsFwBasicExtrusion::NullToolBToPlaneExt(const TsFwExtrusionTraits& traits, const TsFwComputeContext& context,
                                                   BODY* sheet, FACE* backFace, const vector& dir, double draft,
                                                   double& depth)
{
    depth = 0;
    TsFwBoundInfo* bound = nullptr;
    Fw::Status st = traits.getBoundsInfo(bound, 0);
    if (st != Fw::eOk)
        return st;
    if (bound == nullptr || bound->isAface()) {
        bound = nullptr;
        if ((st = traits.getBoundsInfo(bound, 1)) != Fw::eOk)
            return st;
    }
    // With neither bound set there is nothing to reach: the result is eOk with depth 0, so success
    // alone does not promise a positive depth.
    if (bound == nullptr)
        return Fw::eOk;
    plane termination;
    if ((st = boundPlane(*bound, context, termination)) != Fw::eOk)
        return st;
    return FwToolBodyDepth::nullToolBodyDepthToPlane(sheet, termination, backFace, dir, draft, depth);
}

// Measures the sheet to each of the two planes separately and answers the larger depth, so that
// one sweep length serves both.
Fw::Status TsFwBasicExtrusion::NullToolBMidPlExt(const TsFwExtrusionTraits& traits, const TsFwComputeContext& context,
                                                 BODY* sheet, FACE* backFace, const vector& dir, double draft,
                                                 double& depth)
{
    depth = 0;
    double depths[2] = {0, 0};
    Fw::Status st = Fw::eOk;
    // Bound 1 is measured first so that the status left in st after the loop is bound 0's. Turning
    // the order round would make the other plane decide the result.
    for (int which : {1, 0}) {
        TsFwBoundInfo* bound = nullptr;
        if ((st = traits.getBoundsInfo(bound, which)) != Fw::eOk)
            return st;
        plane pl;
        if (bound == nullptr || (st = boundPlane(*bound, context, pl)) != Fw::eOk)
            return Fw::eGenericError;
        // Only the second plane's status counts: the first may lie behind the profile.
        st = FwToolBodyDepth::nullToolBodyDepthToPlane(sheet, pl, backFace, dir, draft, depths[which]);
    }
    // Depths of 3 and 8 give 8. The depth is written even when st is a failure, so the caller has
    // to look at both; toolBodyDepth hands both to confirmPlaneDepth.
    depth = std::max(depths[0], depths[1]);
    return st;
}

// Chooses the depth routine by termination kind. For kinds 0 and 4 depth is an input that has to
// hold its value before the call; for the others it is cleared and computed here.
Fw::Status TsFwBasicExtrusion::toolBodyDepth(const TsFwExtrusionTraits& traits, const TsFwComputeContext& context,
                                             const sweep_options& options, BODY* sheet, const unit_vector& dir,
                                             double& depth)
{
    const int kind = traits.getTrimType();
    if (kind == 0 || kind == 4)
        return Fw::eOk; // the blind depth, evaluated already
    if (sheet == nullptr)
        return Fw::eGenericError;
    DbRef__TsFwFeature feature;
    traits.getFeature(feature);
    FACE* back = backFace(sheet, dir);
    const vector along = dir;
    // This has to stay below the return for kinds 0 and 4, or their evaluated depth would be lost.
    depth = 0;
    switch (kind) {
    case 1:
        return TsFwToPlaneExtrusion::getToolBodyDepth(feature, traits, context, options, sheet, dir, back, along,
                                                      depth);
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
        return TsFwThruExtrusion::getToolBodyDepth(traits, context, options, dir, back, depth);
    case 5:
        break;
    default:
        return Fw::eGenericError;
    }
    // From-to: bound 1 the start, bound 0 the end.
    TsFwBoundInfo* start = nullptr;
    TsFwBoundInfo* end = nullptr;
    if (Fw::Status st = traits.getBoundsInfo(start, 1); st != Fw::eOk)
        return st;
    if (Fw::Status st = traits.getBoundsInfo(end, 0); st != Fw::eOk)
        return st;
    if (start == nullptr && end == nullptr)
        return Fw::eGenericError;
    // No work plane takes part when the start is a face and the end is a face or absent, so the
    // through depth alone is enough.
    if (start != nullptr && start->isAface() && (end == nullptr || end->isAface()))
        return TsFwThruExtrusion::getToolBodyDepth(traits, context, options, dir, back, depth);
    // With two work planes a failed measurement is not returned at once: the status travels with
    // the depth into confirmPlaneDepth, which gives the final answer.
    if (start != nullptr && start->isAdp() && end != nullptr && end->isAdp()) {
        const Fw::Status st = NullToolBMidPlExt(traits, context, sheet, back, along, options.get_draft_angle(), depth);
        return TsFwToPlaneExtrusion::confirmPlaneDepth(feature, traits, context, options, dir, back, st, depth);
    }
    // What remains is a mixed pair, or a single bound other than a lone starting face. Both
    // measurements must succeed, since either may turn out to be the longer.
    double through = 0, toPlane = 0;
    if (Fw::Status st = TsFwThruExtrusion::getToolBodyDepth(traits, context, options, dir, back, through);
        st != Fw::eOk)
        return st;
    if (Fw::Status st =
            TsFwToPlaneExtrusion::getToolBodyDepth(feature, traits, context, options, sheet, dir, back, along, toPlane);
        st != Fw::eOk)
        return st;
    // A through depth of 12 against a plane depth of 7 sweeps 12, which covers both terminations.
    depth = toPlane > through ? toPlane : through;
    return Fw::eOk;
}
