// Moving a part: its body, and the nodes that carry geometry of their own
// (the base feature's kept solid, topology ids) follow.
#include "TsFwPart.h"

#include "acisutil/FwKernelBulletin.h"
#include "depmgr/TsFwDepMgr.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <gkr/api.h>
#include <gkr/transf.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeWriteAccess.h>

#include <cmath>

namespace {

// A move or rotation: no scaling and no reflection.
bool isRigid(const TsGeMatrix3d& m)
{
    return m(3, 3) == 1.0 && m.det() > 0 && m.isUniScaledOrtho() && std::fabs(m.scale() - 1.0) <= 1e-8;
}

// The kernel transform of a host matrix (the kernel multiplies row vectors).
transf kernelTransf(const TsGeMatrix3d& m)
{
    return transf(vector(m(0, 0), m(1, 0), m(2, 0)), vector(m(0, 1), m(1, 1), m(2, 1)),
                  vector(m(0, 2), m(1, 2), m(2, 2)), vector(m(0, 3), m(1, 3), m(2, 3)));
}

} // namespace

Tsrn::ErrorStatus TsFwPart::transformBy(const TsGeMatrix3d& xform)
{
    // Scaling and mirroring a part's model are not offered: the host moves
    // the displayed body alone, as for any body entity.
    if (isShallowCopy() || base().isNull() || !isRigid(xform))
        return TsDbBody::transformBy(xform);
    assertWriteEnabled();
    checkDistributeHistory();
    if (BODY* body = bodyToModify()) {
        outcome result;
        {
            FwAcisUtil::FwKernelBulletin block(result);
            result = api_apply_transf(body, kernelTransf(xform));
            if (result.ok())
                result = api_change_body_trans(body, nullptr);
        }
        if (!result.ok())
            return Tsrn::eNotApplicable;
    }
    resetBody(true);
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    // The history describes the body where it was.
    if (historyStream() != nullptr)
        discardHistory();
    TsMeDGrNodeTsMeDbRefArray roots, affected;
    getAllRootNodes(roots);
    const TsDbObjectId mgrId = depMgr().id();
    {
        TsMeWriteAccess access(mgrId);
        const auto* mgr = TsFwDepMgr::cast(access.object());
        if (mgr == nullptr || mgr->findAffectedNodes(roots, &affected, &TsMeDGraph::rFIFOSelectNode,
                                                     &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges) != 0)
            return Tsrn::eOk;
    }
    for (int i = 0; i < affected.length(); ++i) {
        TsMeWriteAccess node(affected[i].id());
        if (auto* n = TsFwDepNode::cast(node.object()))
            n->transformBy(xform);
    }
    return Tsrn::eOk;
}
