// Moving, scaling and mirroring a part: its body, and the nodes that carry
// geometry of their own (the base feature's kept solid, topology ids) follow.
// The physical body never takes a reflection: a mirror toggles the part's
// mirrored flag and the entity shows the body reflected. A scaling reaches the
// part's parameters, and is refused where the part cannot follow it.
#include "TsFwPart.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwSketchFeat.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "params/TsFwParamScope.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/tolerances.h>
#include <gkr/transf.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeSilhouette.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <cmath>

namespace {

// The kernel transform of a host matrix (the kernel multiplies row vectors).
transf kernelTransf(const TsGeMatrix3d& m)
{
    return makeTransf(m);
}

// z becomes -z.
TsGeMatrix3d mirrorMatrix()
{
    TsGeMatrix3d m;
    m(2, 2) = -1.0;
    return m;
}

bool allFinite(const TsGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c)))
                return false;
    return true;
}

// Uniformly scaled and orthogonal relative to its own scale: the host's test
// uses an absolute tolerance, which a tiny factor passes under.
bool uniScaledRelative(const TsGeMatrix3d& m)
{
    double col[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            col[c][r] = m(r, c);
    auto dot = [&](int a, int b) { return col[a][0] * col[b][0] + col[a][1] * col[b][1] + col[a][2] * col[b][2]; };
    const double s2 = dot(0, 0);
    if (!(s2 > 0.0))
        return false;
    const double tol = 1e-9 * s2;
    return std::fabs(dot(1, 1) - s2) <= tol && std::fabs(dot(2, 2) - s2) <= tol && std::fabs(dot(0, 1)) <= tol &&
           std::fabs(dot(0, 2)) <= tol && std::fabs(dot(1, 2)) <= tol;
}

void say(const char* text, int number) { tsutPrintf("%s", messageOrDefault(text, 56, number)); }

} // namespace

int TsFwPart::isScalingTransform(const TsGeMatrix3d& m, double& factor)
{
    factor = m(3, 3);
    if (factor != 1.0)
        return 1;
    if (m.isUniScaledOrtho() || uniScaledRelative(m)) {
        const double s = std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1) + m(0, 2) * m(0, 2));
        if (s > 1.0 + 1e-8 || s < 1.0 - 1e-8) {
            factor = s;
            return 1;
        }
    }
    return 0;
}

Tsrn::ErrorStatus TsFwPart::scale(double factor)
{
    for (int i = 0; i < mFeatures.length(); ++i) {
        TsMeWriteAccess access(mFeatures[i].id());
        if (auto* sketch = TsFwSketchFeat::cast(access.object()))
            sketch->scaleSketch(factor);
    }
    {
        TsMeWriteAccess access(mParamScope.id());
        if (auto* s = TsFwParamScope::cast(access.object()))
            s->setScaleFlag(0);
    }
    for (int i = 0; i < mFeatures.length(); ++i) {
        TsMeWriteAccess access(mFeatures[i].id());
        if (auto* f = TsFwFeature::cast(access.object()))
            if (const Tsrn::ErrorStatus es = f->setScaleFlag(); es != Tsrn::eOk)
                return es;
    }
    TsMeWriteAccess access(mParamScope.id());
    if (auto* s = TsFwParamScope::cast(access.object()))
        s->scale(factor);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwPart::transformLogicalBody(const TsGeMatrix3d& xform) { return TsDbBody::transformBy(xform); }

Tsrn::ErrorStatus TsFwPart::transformBy(const TsGeMatrix3d& xform)
{
    // A NaN fails every comparison below (the too-small test too): such a
    // matrix is refused before anything changes.
    if (!allFinite(xform))
        return Tsrn::eInvalidInput;
    TsDbDatabase* workDb = TsMeService::currentDoc().workingDatabase();
    const DbRef<TsFwAppl> appl = workDb != nullptr ? TsFwAppl::getAppl(workDb) : DbRef<TsFwAppl>();
    bool transformedBefore = false;
    TsDbObjectId activePart;
    if (const DbRef<TsFwAppl> app(appl.id(), TsDb::kForRead); app.isOpen()) {
        transformedBefore = database() == workDb && app->wasPartTransformed(DbRef<TsFwPart>(objectId()));
        activePart = app->activePart().id();
    }
    if (transformedBefore)
        return Tsrn::eOk;
    if (isShallowCopy() || base().isNull())
        return TsDbBody::transformBy(xform);
    assertWriteEnabled();

    double factor = 1.0;
    const bool scaling = isScalingTransform(xform, factor) != 0;
    const TsDbObjectId mgrId = depMgr().id();
    if (scaling) {
        BODY* body = getBody();
        double diagonal = 0.0;
        if (body != nullptr) {
            box b = get_body_box(body);
            diagonal = (b.high() - b.low()).len();
        }
        bool toolBodyEdited = false;
        {
            TsMeWriteAccess access(mgrId);
            if (const auto* mgr = TsFwDepMgr::cast(access.object()))
                toolBodyEdited = mgr->hasToolBodyEditedDecorator() != 0;
        }
        DbRefTsMeValArray<TsFwPart> tools;
        getToolBodies(tools);
        bool foreignTool = false;
        for (int i = 0; i < tools.length(); ++i)
            foreignTool = foreignTool || tools[i].isUnloaded() || tools[i].id().database() != database() ||
                          TsFwPart::cast(tsmePeekObject(tools[i].id())) == nullptr;
        if (!(std::fabs(factor) * diagonal >= 10.0 * resabs)) {
            say("\nSpecified scale factor is too small to be applied\n", 20);
            return Tsrn::eOk;
        }
        if (toolBodyEdited && activePart != objectId()) {
            say("\nScaling is only allowed on Toolbody Part in rollback state.\n", 18);
            return Tsrn::eOk;
        }
        if (isTableDriven()) {
            say("\nScaling is not allowed on Table Driven Parts\n", 1);
            return Tsrn::eOk;
        }
        if (foreignTool) {
            say("\nScaling is not allowed on Parts with non-local or non-native toolbodies.\n", 19);
            return Tsrn::eOk;
        }
        scale(factor);
    }

    setCommandState(kTransform);
    checkDistributeHistory();
    const bool mirror = xform.det() < 0;
    // The physical body's transform. A mirrored part shows M x physical, so a
    // transform T of what is shown is M T M on the physical body; a mirror
    // toggles the flag and the physical body takes T M (it is shown as it is
    // from now on) or M T (it is shown reflected from now on).
    const TsGeMatrix3d m = mirrorMatrix();
    TsGeMatrix3d t = xform;
    if (mirror) {
        if (isMirrored()) {
            setMirrored(false);
            t = xform * m;
        } else {
            setFlag(kMirrored, true);
            t = m * xform;
        }
    } else if (isMirrored()) {
        t = m * xform * m;
    }
    if (BODY* body = bodyToModify()) {
        outcome result;
        {
            FwAcisUtil::FwKernelBulletin block(result);
            result = api_apply_transf(body, kernelTransf(t));
            if (result.ok())
                result = api_change_body_trans(body, nullptr);
        }
        if (!result.ok()) {
            unsetCommandState(kTransform);
            return Tsrn::eNotApplicable;
        }
    }
    resetBody(true);
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    // The history describes the body where it was.
    if (historyStream() != nullptr)
        discardHistory();
    if (database() == workDb && (mirror || scaling)) {
        TsMeWriteAccess access(appl.id());
        if (auto* a = TsFwAppl::cast(access.object()))
            a->addTransformedPart(DbRef<TsFwPart>(objectId()));
    }

    TsMeDGrNodeTsMeDbRefArray roots, affected;
    getAllRootNodes(roots);
    {
        TsMeWriteAccess access(mgrId);
        const auto* mgr = TsFwDepMgr::cast(access.object());
        if (mgr == nullptr || mgr->findAffectedNodes(roots, &affected, &TsMeDGraph::rFIFOSelectNode,
                                                     &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges) != 0)
            affected.removeAll();
    }
    for (int i = 0; i < affected.length(); ++i) {
        TsMeWriteAccess node(affected[i].id());
        if (scaling && TsFwSketchFeat::cast(node.object()) != nullptr)
            continue;
        if (auto* n = TsFwDepNode::cast(node.object()))
            n->transformBy(t);
    }
    unsetCommandState(kTransform);
    if (scaling)
        for (int i = 0; i < affected.length(); ++i) {
            TsMeWriteAccess node(affected[i].id());
            if (auto* sketch = TsFwSketchFeat::cast(node.object()))
                sketch->scaleCompute();
        }
    if (database() == workDb && (mirror || scaling))
        if (const DbRef<TsFwAppl> app(appl.id(), TsDb::kForRead); app.isOpen())
            app->onUpdatePart(database(), objectId());
    return Tsrn::eOk;
}
