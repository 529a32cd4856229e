#include "fwui_kvextrude.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"

#include <gkr/geometry.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <strings.h>

namespace {
constexpr double kDegree = 0.017453292519943295;

using fwui::addWorkPlane;
using fwui::askNormal;
using fwui::askPoint;

// KVEXTRUDE: a sketch of the active part becomes an extrusion joined to, cut from or
// intersected with the part.
void cmdKvExtrude()
{
    if (!FwCommandBracket::begin())
        return;
    const DbRef<TsFwPart> part = fwui::activePart();
    // A refusal is told and undone; the session goes on.
    auto fail = [](const std::string& why) {
        FwCommandBracket::abort();
        tsutPrintf("\nKVEXTRUDE: %s.", why.c_str());
    };
    if (part.isNull())
        return fail("no active part");
    const TsDbObjectId profile = fwui::pickSketch(part, "\nSelect a curve of the sketch to extrude <last sketch>: ");
    if (profile.isNull())
        return fail("no sketch of the active part selected");
    const std::string op = fwui::askOperation("Join");
    const std::string term =
        fwui::askKeyword("\nTermination [Blind/Through/Midplane/Toplane] <Blind>: ", "Blind Through Midplane Toplane", "Blind");
    if (op.empty() || term.empty())
        return fail("cancelled");
    const bool through = strcasecmp(term.c_str(), "Through") == 0;
    const bool toPlane = strcasecmp(term.c_str(), "Toplane") == 0;
    // The termination plane: a point on it and its normal; it becomes a work plane of
    // the part.
    TsGePoint3d planeAt;
    TsGeVector3d planeNormal(0, 0, 1);
    if (toPlane && (!askPoint("\nPoint on the termination plane: ", nullptr, planeAt) ||
                    !askNormal("\nNormal of the termination plane <0,0,1>: ", planeNormal)))
        return fail("cancelled");
    double minDepth = 0, maxDepth = 0, minDraft = 0, maxDraft = 0;
    TsFwExtrusionTraits::getMinMaxDepthValues(minDepth, maxDepth);
    TsFwExtrusionTraits::getMinMaxDraftAngleValues(minDraft, maxDraft);
    double depth = 1, draft = 0;
    // A through extrusion takes its depth from the part: none is asked.
    if ((!through && !toPlane && !fwui::askNumber("\nDepth <1>: ", minDepth, maxDepth, 1.0, "", 1.0, depth)) ||
        !fwui::askNumber("\nDraft angle in degrees <0>: ", minDraft / kDegree, maxDraft / kDegree, 1.0, " degrees", 0.0,
                   draft))
        return fail("cancelled");
    const std::string flip = fwui::askFlip();
    if (flip.empty())
        return fail("cancelled");
    int operation = fwui::operationType(op);
    // The first solid of an empty part becomes its base body: there is nothing to
    // join it to, and nothing to cut or intersect.
    const bool hasBody = fwui::partHasBody(part);
    if (!hasBody && operation != TsFwVolumeFeat::kJoin)
        return fail("the part has no solid to cut or intersect yet");
    if (!hasBody && through)
        return fail("a through extrusion needs a solid in the part to pass through");
    if (!hasBody)
        operation = TsFwVolumeFeat::kBase;
    TsFwExtrusionTraits traits(DbRef__TsFwPart(part.id()), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
    traits.setTrimType(toPlane ? 1 : through ? 2 : strcasecmp(term.c_str(), "Midplane") == 0 ? 4 : 0);
    TsFwBoundInfo* bound = nullptr;
    if (toPlane) {
        // A plane along the direction is never reached: refused before anything is made.
        unit_vector dir(0, 0, 1);
        traits.getExtrusionDirection(dir);
        const double len = planeNormal.length();
        if (std::fabs(dir.x() * planeNormal.x + dir.y() * planeNormal.y + dir.z() * planeNormal.z) < 1e-9 * len)
            return fail("the termination plane runs along the extrusion direction");
        const TsDbObjectId planeId = addWorkPlane(part, planeAt, planeNormal);
        TsFwTrimBrep* trim = nullptr;
        if (planeId.isNull() || TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), bound) != Fw::eOk ||
            TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim) != Fw::eOk) {
            delete bound;
            return fail("the termination plane could not be made");
        }
        trim->setBoundInfo({bound});
        traits.setTrimBrep(trim);
    }
    traits.setOperationType(operation);
    traits.setDepth(TsFwParam::printNumber(depth));
    traits.setDraftAngle(TsFwParam::printNumber(draft));
    if (strcasecmp(flip.c_str(), "Yes") == 0)
        traits.setFlipOn();
    DbRef<TsFwVolFeatWithTrim> made;
    const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
    // The feature keeps its own copy of the bound.
    traits.setTrimBrep(nullptr);
    delete bound;
    if (st != Fw::eOk)
        return fail("the extrusion could not be made (status " + std::to_string(st) + ")");
    FwCommandBracket::end();
    onUpdateAll();
}
} // namespace

void registerKvExtrude(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVEXTRUDE", "KVEXTRUDE", TsRx::kModal, &cmdKvExtrude);
}
