// Centred primitives over the frustum the engine makes from z = 0, and the plane placement.
#include <gkr/geometry.h>
#include <gkr/primitives.h>

#include <cmath>

namespace {
bool finite_all(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}
} // namespace

outcome make_frustum(double height, double r1, double r2, double top, BODY*& body)
{
    body = nullptr;
    if (!finite_all(height, r1, r2, top) || height <= resabs || r1 <= resabs || r2 <= resabs || top < 0)
        return outcome(GKR_BAD_ARGUMENT);
    BODY* made = nullptr;
    outcome r = api_make_frustum(height, r1, r2, top, made);
    if (!r.ok())
        return r;
    // The engine's frustum stands on z = 0; centre it and keep the geometry in place.
    r = api_apply_transf(made, translate_transf(vector(0, 0, -height / 2)));
    if (r.ok())
        r = api_change_body_trans(made, nullptr);
    if (!r.ok()) {
        api_del_entity(made);
        return r;
    }
    body = made;
    return r;
}

outcome make_cylinder(double height, double r1, double r2, BODY*& body)
{
    return make_frustum(height, r1, r2, r1, body);
}

transf xy_to_plane(const plane& pl, const position& origin)
{
    const unit_vector z = pl.normal;
    // Any direction across the normal: the axis least aligned with it, made square.
    vector pick(1, 0, 0);
    if (std::fabs(z.x()) > std::fabs(z.y()) && std::fabs(z.x()) > std::fabs(z.z()))
        pick = vector(0, 1, 0);
    const vector x = normalise(pick - (pick % z) * vector(z));
    const vector y = vector(z) * x;
    return transf(x, y, vector(z), origin - position(0, 0, 0));
}
