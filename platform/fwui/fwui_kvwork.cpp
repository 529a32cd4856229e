/*
 * Makes work planes and work axes in the active part from picked planes, faces, paths or typed
 * points. Each option reads its input before adding anything to the drawing, so a cancel comes
 * while there is no new feature yet. The new feature's id then goes to endMade, which updates the
 * model and reports the result. Planes that rest on other geometry are first added to the drawing,
 * then opened for writing and tied to their base, and closed again before that update.
 */
#include "fwui_kvwork.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwPathBoundDatums.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumAxisCenter.h"
#include "feature/work/TsFwDatumAxisTraits.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/work/TsFwDatumPlaneOffset.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwTopologyPick.h"
#include "select/FwWorkFeaturePick.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cctype>
#include <string>
#include <strings.h>

namespace {
// The end of a command that made a work feature: the model is updated (a
// feature that cannot be computed is undone with the command).
void endMade(const char* command, const TsDbObjectId& id, const char* what)
{
    // Takes care of a null id, so callers can hand over the result of addToDrawing without testing
    // it themselves.
    if (id.isNull())
        return fwui::endRefused(command, std::string("the ") + what + " could not be made");
    // Success is told only after the update, since a feature can be added to the drawing and still
    // fail to compute.
    if (!updateAllOrUndoCommand())
        return fwui::tellRefused(command, std::string("the ") + what + " could not be computed; nothing is made");
    std::string told = what;
    // Turns "work plane" into "Work plane made." The text must not be empty. The cast to unsigned
    // char is needed because toupper is undefined for negative character values.
    told[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(told[0])));
    tsutPrintf("\n%s made.", told.c_str());
    FwCommandBracket::end();
}

// KVWORKPLANE Offset: a work plane or planar face of the active part picked
// (Enter: the part's XY plane), then the distance along its normal.
void offsetPlane(const DbRef<TsFwPart>& part)
{
    auto fail = [](const std::string& why) { fwui::endRefused("KVWORKPLANE", why); };
    TsDbObjectId basePlane;
    FACE* face = nullptr;
    DbRef<TsFwDatumPlane> picked;
    // The pick fills either picked or face. When neither is filled, basePlane and face both stay
    // null and no base is set further down, which is the XY plane case.
    const Fw::Status picking = pickDatumPlaneOrFace(
        face, picked, "\nSelect a work plane or a planar face of the active part <XY plane>: ", 1, nullptr, nullptr, 1);
    if (picking == Fw::eCancelled)
        return fwui::endCancelled("KVWORKPLANE");
    if (picking == Fw::eOk && !picked.isNull()) {
        basePlane = picked.id();
    } else if (picking == Fw::eOk && face != nullptr) {
        // A face without a surface is refused here too; the null test has to come before the
        // equation is read.
        if (face->geometry() == nullptr || face->geometry()->equation().type() != plane_type)
            return fail("the face is not planar");
    }
    double distance = 0;
    const double limit = TsFwDatumPlaneOffset::kMaxDistance;
    // The range runs to both sides of zero, so -5 puts the plane 5 units against the normal of its
    // base.
    if (!fwui::askNumber("\nDistance <0>: ", -limit, limit, 1.0, "", 0.0, distance))
        return fwui::endCancelled("KVWORKPLANE");
    const TsDbObjectId id = fwui::addToDrawing(new TsFwDatumPlaneOffset(DbRef__TsFwPart(part.id()), distance, 1, 1));
    if (id.isNull())
        return fail("the work plane could not be made");
    Fw::Status st = Fw::eOk;
    {
        // The block ends the write access before endMade runs the update. With neither a plane nor
        // a face picked, the status stays eOk and the plane keeps the base it was constructed
        // with.
        DbRef<TsFwDatumPlaneOffset> plane(id, TsDb::kForWrite);
        if (!plane.isOpen())
            st = Fw::eGenericError;
        else if (!basePlane.isNull())
            st = plane->setBasePlane(basePlane);
        else if (face != nullptr)
            st = plane->setBaseFace(face);
    }
    if (st != Fw::eOk)
        return fail("the work plane cannot stand on what was picked (status " + std::to_string(st) + ")");
    endMade("KVWORKPLANE", id, "work plane");
}

// KVWORKPLANE Normal: a point on the plane and its normal.
void normalPlane(const DbRef<TsFwPart>& part)
{
    TsGePoint3d at;
    if (!fwui::askPoint("\nPoint on the plane: ", nullptr, at))
        return fwui::endCancelled("KVWORKPLANE");
    TsGeVector3d normal(0, 0, 1);
    if (!fwui::askNormal("\nNormal x,y,z <0,0,1>: ", normal))
        return fwui::endCancelled("KVWORKPLANE");
    // The normal is brought to unit length, so only its direction counts: 0,3,4 becomes 0,0.6,0.8.
    const plane p(position(at.x, at.y, at.z), normalise(vector(normal.x, normal.y, normal.z)));
    endMade("KVWORKPLANE", fwui::addToDrawing(new TsFwDatumPlaneAbs(DbRef__TsFwPart(part.id()), p, 4, 1, 1)),
            "work plane");
}

// KVWORKPLANE Path: a 3D path of the active part picked; the plane through its
// start across it, with the work point at its start, both following the path.
void pathPlane(const DbRef<TsFwPart>& part)
{
    auto fail = [](const std::string& why) { fwui::endRefused("KVWORKPLANE", why); };
    TsFwPickList picks;
    const int rc = readEntityOrModelPick("\nSelect a 3D path of the active part: ", picks);
    if (rc == TSRT_CANCEL)
        return fwui::endCancelled("KVWORKPLANE");
    DbRef__TsFwFeature feature;
    TsFwPartInstance instance;
    // The pick list is examined only after a normal return; a pick that holds no 3D path ends with
    // the same message as no pick.
    if (rc != TSRT_NORM || getPath3dFeatFromPick(picks, feature, instance, 1) != Fw::eOk || feature.isNull())
        return fail("no 3D path picked");
    // The plane and point are created in the active part, so a path picked in another part is
    // turned away before anything is made.
    if (instance.part().id() != part.id())
        return fail("the path is not one of the active part");
    const DbRef<TsFwPath3dFeat> path(feature.id());
    const TsDbObjectId planeId =
        fwui::addToDrawing(new TsFwDatumPlanePath3dNormal(DbRef__TsFwPart(part.id()), path, 1, 1));
    const TsDbObjectId pointId =
        fwui::addToDrawing(new TsFwDatumPointPath3dStart(DbRef__TsFwPart(part.id()), path, 0, 0));
    // Plane and point belong together: if either could not be added, the whole option is refused.
    if (planeId.isNull() || pointId.isNull())
        return fail("the work plane could not be made");
    // Starting from an error means a plane that cannot be opened counts as a failure without a
    // branch of its own.
    Fw::Status st = Fw::eGenericError;
    {
        DbRef<TsFwDatumPlanePath3dNormal> plane(planeId, TsDb::kForWrite);
        if (plane.isOpen())
            st = plane->connectToPath();
    }
    // The point is connected only once the plane is, so the status reported belongs to the first
    // step that failed.
    if (st == Fw::eOk) {
        DbRef<TsFwDatumPointPath3dStart> point(pointId, TsDb::kForWrite);
        st = point.isOpen() ? point->connectToPath() : Fw::eGenericError;
    }
    if (st != Fw::eOk)
        return fail("the work plane cannot follow the path (status " + std::to_string(st) + ")");
    // Only the plane's id is handed over, but the update takes no id and is not limited to the
    // plane, so the point needs no call of its own.
    endMade("KVWORKPLANE", planeId, "work plane");
}

// KVWORKPLANE: a work plane of the active part, shown and pickable by the other commands.
void cmdKvWorkPlane()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart("KVWORKPLANE");
    if (part.isNull())
        return;
    const std::string how =
        fwui::askKeyword("\nWork plane [Offset/Normal/Path] <Offset>: ", "Offset Normal Path", "Offset");
    if (how.empty())
        return fwui::endCancelled("KVWORKPLANE");
    if (strcasecmp(how.c_str(), "Path") == 0)
        return pathPlane(part);
    if (strcasecmp(how.c_str(), "Normal") == 0)
        return normalPlane(part);
    // Offset is what remains once Path and Normal are ruled out, and it is also the default on
    // Enter.
    offsetPlane(part);
}

// KVWORKAXIS: a work axis of the active part through two points, or on the
// centre line of a cylindrical face picked with "Face".
void cmdKvWorkAxis()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart("KVWORKAXIS");
    if (part.isNull())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused("KVWORKAXIS", why); };
    const std::string how = fwui::askKeyword("\nWork axis [Points/Face] <Points>: ", "Points Face", "Points");
    if (how.empty())
        return fwui::endCancelled("KVWORKAXIS");
    if (strcasecmp(how.c_str(), "Face") == 0) {
        std::string why;
        // The axis is already made when this returns. A null id comes with the reason in why,
        // where "cancelled" marks a user who gave up.
        const TsDbObjectId axis = fwui::pickFaceAxis(part, true, why);
        if (axis.isNull())
            return why == "cancelled" ? fwui::endCancelled("KVWORKAXIS") : fail(why);
        return endMade("KVWORKAXIS", axis, "work axis");
    }
    TsGePoint3d from, to;
    if (!fwui::askPoint("\nFirst point: ", nullptr, from))
        return fwui::endCancelled("KVWORKAXIS");
    // The first point is passed as the base point for the second prompt.
    const double base[3] = {from.x, from.y, from.z};
    if (!fwui::askPoint("\nSecond point: ", base, to))
        return fwui::endCancelled("KVWORKAXIS");
    straight line;
    // Two equal points, such as 1,2,3 given twice, have no direction between them, so no line can
    // be built and the command is refused.
    if (TsFwDatumAxisAbs::lineThrough(position(from.x, from.y, from.z), position(to.x, to.y, to.z), line) != Fw::eOk)
        return fail("the two points lie on each other");
    endMade("KVWORKAXIS", fwui::addToDrawing(new TsFwDatumAxisAbs(DbRef__TsFwPart(part.id()), line, 1, 1)),
            "work axis");
}
} // namespace

// Takes a face already in hand, so code that has done its own picking can get an axis without a
// second prompt; pickFaceAxis ends here as well.
TsDbObjectId fwui::faceAxis(const DbRef<TsFwPart>& part, FACE* face, bool shown, std::string& why)
{
    return makeFaceAxis(part.id(), face, shown, why);
}

TsDbObjectId fwui::pickFaceAxis(const DbRef<TsFwPart>& part, bool shown, std::string& why)
{
    FACE* face = nullptr;
    // The assignment also clears whatever text the caller had in why, so after a good pick any
    // reason found there comes from making the axis.
    if (why = fwui::pickPartFace(part, "cylindrical", face); !why.empty())
        return TsDbObjectId();
    return faceAxis(part, face, shown, why);
}

// Both commands go into the group given, by which the module removes them when it unloads.
void registerKvWork(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVWORKPLANE", "KVWORKPLANE", TsRx::kModal, &cmdKvWorkPlane);
    stack->addCommand(group, "KVWORKAXIS", "KVWORKAXIS", TsRx::kModal, &cmdKvWorkAxis);
}
