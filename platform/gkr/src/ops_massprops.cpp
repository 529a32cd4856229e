// Mass properties about a root point.
#include "engine.h"
#include "integrable.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Mat.hxx>
#include <gp_Pnt.hxx>

#include <gkr/api.h>

#include <algorithm>

// Integrates a body's volume about a root point and fills the results in stages chosen by the
// selector: volume and error estimate first, then centroid, then the inertia tensor with the
// principal moments and axes. Arguments are checked before the body's shape is fetched, and the
// output arrays are required only when everything is asked for. The early returns inside the
// guarded lambda leave only the lambda, so later outputs keep the caller's values while the call
// still ends with the guard's code.
outcome api_body_mass_pr(BODY* body, const position& root, const unit_vector& proj_dir, int selector,
                         double req_rel_accy, double& volume, position& centroid, tensor& inertia,
                         double p_moments[3], unit_vector p_axes[3], double& est_rel_accy)
{
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_all_finite(root, proj_dir, req_rel_accy)) return outcome(GKR_BAD_ARGUMENT);
    if (req_rel_accy <= 0 || proj_dir.len() < 0.5) return outcome(GKR_BAD_ARGUMENT);
    if (selector < MASS_PROPS_ALL || selector > MASS_PROPS_CENTROID) return outcome(GKR_NOT_SUPPORTED);
    if (selector == MASS_PROPS_ALL && (!p_moments || !p_axes)) return outcome(GKR_NULL_ARGUMENT);
    int placed = 0;
    TopoDS_Shape s = gkr_body_world(body, &placed);
    if (placed) return outcome(placed);
    if (s.IsNull()) return outcome(GKR_EMPTY_RESULT);
    const gp_Pnt r(root.x(), root.y(), root.z());
    int e = gkr_guard([&] {
        // Integrating about the root keeps the numbers small for bodies far from the origin.
        GProp_GProps g(r);
        // The return value is the error the integration reached. Requests below 1e-12 are raised
        // to it, so 1e-15 runs as 1e-12.
        est_rel_accy = BRepGProp::VolumeProperties(gkr_integrable(s), g, std::max(req_rel_accy, 1e-12));
        volume = g.Mass();
        if (selector == MASS_PROPS_VOLUME) return;
        const gp_Pnt c = g.CentreOfMass();
        centroid = position(c.X(), c.Y(), c.Z());
        if (selector == MASS_PROPS_CENTROID) return;
        // The engine's tensor is about the centroid: move it to the root point.
        const gp_Mat central = g.MatrixOfInertia();
        // Parallel axis shift: with volume 2 and d = (3, 0, 0), d2 is 9, so xx gains 2 * (9 - 9) =
        // 0 while yy and zz gain 18 each.
        const double d[3] = {c.X() - r.X(), c.Y() - r.Y(), c.Z() - r.Z()};
        const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                inertia.element(i, j) = central(i + 1, j + 1) + volume * ((i == j ? d2 : 0.0) - d[i] * d[j]);
        // These come from the engine's own tensor about the centroid, not from the one just moved
        // to the root.
        GProp_PrincipalProps pp = g.PrincipalProperties();
        pp.Moments(p_moments[0], p_moments[1], p_moments[2]);
        const gp_Vec a[3] = {pp.FirstAxisOfInertia(), pp.SecondAxisOfInertia(), pp.ThirdAxisOfInertia()};
        for (int i = 0; i < 3; ++i) p_axes[i] = unit_vector(a[i].X(), a[i].Y(), a[i].Z());
    });
    return outcome(e);
}
