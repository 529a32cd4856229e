/*
 * Computes the mass properties of a part and stores them both in the caller's variables and in the
 * document's record. The part's body is copied, the copy is placed by a transform and measured,
 * then deleted. A measurement that misses its accuracy is repeated once with a tighter request.
 * Kernel failures are registered with the error manager and returned as a status.
 */
#include "part/FwPartProperties.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwErrorMgr.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeSilhouette.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdUcs.h>

#include <cmath>

namespace {

// The kernel's row-vector form of a host matrix (which maps column vectors).
transf kernelTransform(const TsGeMatrix3d& m)
{
    return makeTransf(m);
}

// A single infinite or NaN element is enough to refuse the matrix, before the kernel gets it.
bool finiteMatrix(const TsGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c)))
                return false;
    return true;
}

// The active part instance's placement followed by world to the current UCS.
TsGeMatrix3d defaultTransform()
{
    TsGeMatrix3d instance;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        appl->activePartInst().transform(instance);
    TsGeMatrix3d ucs;
    tsedGetCurrentUCS(ucs);
    // Matrices act on column vectors, so the right factor applies first: part to world, then world
    // to UCS.
    return ucs.inverse() * instance;
}

// Holds the kernel's results until every step has succeeded, so that a failure does not leave the
// caller with half of them.
struct MassResult {
    double volume = 0, accuracy = 0;
    position centroid;
    tensor inertia;
    double moments[3] = {0, 0, 0};
    unit_vector axes[3];
};

} // namespace

double FwPartProperties::retryAccuracy(double requested, double achieved)
{
    // Written as a negation so that a NaN also returns 0, which means no retry.
    if (!(requested < achieved))
        return 0;
    // Tightens the request by the factor it was missed by: 0.01 requested and 0.04 achieved gives
    // 0.0025.
    return requested * requested / achieved;
}

Fw::Status calcPartProperties(const DbRef<TsFwPart>& part, position& root, double& volume, position& centroid,
                              tensor& inertia, double* principalMoments, unit_vector* principalAxes,
                              double& accuracy, double* radiiOfGyration, double& area, double& areaAccuracy,
                              const TsGeMatrix3d* transform)
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    BODY* body = p.isOpen() ? p->getBody() : nullptr;
    if (body == nullptr || info == nullptr)
        return Fw::eGenericError;
    const TsGeMatrix3d placement = transform != nullptr ? *transform : defaultTransform();
    if (!finiteMatrix(placement))
        return Fw::eGenericError;

    // The transform is applied to a copy, because the original body belongs to the part and must
    // not move.
    BODY* copy = nullptr;
    MassResult m;
    outcome r = api_copy_body(body, copy);
    if (r.ok())
        r = api_apply_transf(copy, kernelTransform(placement));
    if (r.ok()) {
        const box b = get_body_box(copy);
        // The middle of the placed copy's box: corners (0,0,0) and (10,4,2) give (5,2,1). Unlike
        // the other outputs, root is already set if a later step fails.
        root = interpolate(0.5, b.low(), b.high());
        double requested = FwPartProperties::kRequestedAccuracy;
        // At most two passes. The second overwrites the first, and its accuracy is reported even
        // if it still misses the request.
        for (int pass = 0; pass < 2 && r.ok(); ++pass) {
            r = api_body_mass_pr(copy, root, unit_vector(0, 0, 1), MASS_PROPS_ALL, requested, m.volume, m.centroid,
                                 m.inertia, m.moments, m.axes, m.accuracy);
            requested = FwPartProperties::retryAccuracy(requested, m.accuracy);
            if (requested == 0)
                break;
        }
    }
    // Runs after failures too, so a copy that could not be transformed or measured is still
    // deleted.
    if (copy != nullptr)
        api_del_entity(copy);
    double a = 0, aAccuracy = 0;
    // Measured on the part's own body, as moving or turning a body does not change its area.
    if (r.ok())
        r = api_ent_area(body, FwPartProperties::kRequestedAccuracy, a, aAccuracy);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }

    volume = m.volume;
    centroid = m.centroid;
    inertia = m.inertia;
    accuracy = m.accuracy;
    area = a;
    areaAccuracy = aAccuracy;
    TsFwPart_Props& props = info->part_Props();
    props.volume = volume;
    props.centroid = centroid;
    props.area = area;
    for (int i = 0; i < 3; ++i) {
        // Uses the diagonal of the inertia tensor, not the principal moments: 200 with a volume of
        // 8 gives 5. Slightly negative elements count as 0, and a volume that is not positive
        // gives 0 instead of a division by zero.
        const double radius = volume > 0 ? std::sqrt(std::max(0.0, inertia.element(i, i)) / volume) : 0.0;
        // The three array outputs are optional for the caller; the document's record is filled
        // either way.
        if (principalMoments != nullptr)
            principalMoments[i] = m.moments[i];
        if (principalAxes != nullptr)
            principalAxes[i] = m.axes[i];
        if (radiiOfGyration != nullptr)
            radiiOfGyration[i] = radius;
        props.principalMoments[i] = m.moments[i];
        props.principalAxes[i] = m.axes[i];
        props.radiiOfGyration[i] = radius;
        for (int j = 0; j < 3; ++j)
            props.inertia[i][j] = inertia.element(i, j);
    }
    return Fw::eOk;
}
