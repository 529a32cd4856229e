/*
 * Settles which plane a split line is sketched on when the selection and the current sketch plane
 * may disagree. For a straight selection getSplitLineFromUcs chooses a normal;
 * getSplitLineFromWorkPlane then compares the selection's normal with the work plane's and asks
 * before making a plane on the object. The work plane's normal is first taken through the active
 * part instance's placement, so it can be compared with the UCS axes.
 */
#include "sketch/commands/FwSplitLinePlane.h"

#include "acisutil/KLVXCurveUtils.h"
#include "app/TsFwAppl.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlane.h"
#include "sketch/SketchPlaneAtPoint.h"
#include "sketch/commands/FwSketchFromSelection.h"

#include <gkr/geometry.h>
#include <qit/CI_SelectionSet.h>
#include <tsdb/entities/TsDbCurve.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <strings.h>
#include <string>

namespace {

TsGeVector3d hostVector(const char* name, const TsGeVector3d& fallback)
{
    resbuf rb{};
    // The type is checked before rpoint is read, because resval is a union.
    if (tsedGetVar(name, &rb) != TSRT_NORM || (rb.restype != TSRT_3DPOINT && rb.restype != TSRT_POINT))
        return fallback;
    const TsGeVector3d v(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : fallback;
}

// The normal of the sketch plane's work plane in the active part instance's
// placement; the plane's own z axis when the work plane gives none.
TsGeVector3d workPlaneNormal(const DbRef<TsFwDatumOrientedPlane>& planeRef)
{
    TsGeVector3d n(0, 0, 1);
    DbRef<TsFwDatumOrientedPlane> p(planeRef.id(), TsDb::kForRead);
    if (!p.isOpen())
        return n;
    const TsGeMatrix3d m = p->getTransform();
    n = TsGeVector3d(m.entry[0][2], m.entry[1][2], m.entry[2][2]);
    DbRef<TsFwDatumPlane> work(p->rDatumPlane(), TsDb::kForRead);
    plane pl;
    if (work.isOpen() && work->getPlane(pl))
        n = TsGeVector3d(pl.normal.x(), pl.normal.y(), pl.normal.z());
    // A vector takes no translation from the placement, only its rotation and scale, hence the
    // normalizing below.
    n.transformBy(partInstanceTransform());
    return n.isZeroLength() ? TsGeVector3d(0, 0, 1) : n.normal();
}

} // namespace

// Answers 1 for Yes, 0 for No and -1 for a cancel; Enter gives the default.
int askYesNoOnCommandLine(const char* question, bool defaultYes)
{
    const std::string prompt =
        std::string(question) + (defaultYes ? " [Yes/No] <Yes>: " : " [Yes/No] <No>: ");
    char answer[133] = {};
    int rc = TSRT_ERROR;
    // Bounded so that input that keeps failing cannot hold the command in the loop.
    for (int tries = 0; tries < 100 && rc == TSRT_ERROR; ++tries) {
        // Repeated on each pass because the keywords hold only for the next input call.
        tsedInitGet(0, "Yes No");
        rc = tsedGetKword(prompt.c_str(), answer);
    }
    if (rc == TSRT_NONE)
        return defaultYes ? 1 : 0;
    if (rc != TSRT_NORM)
        return -1;
    return strcasecmp(answer, "Yes") == 0 ? 1 : 0;
}

// Any answer but Yes gives eCancelled with the plane untouched.
Fw::Status checkForSketchPlnCreationOnObject(TsGePoint3d point, TsGeVector3d normal,
                                             DbRef<TsFwDatumOrientedPlane>& plane)
{
    const std::string question = "\n" + TsFwAppl::getMessage(4401);
    if (askYesNoOnCommandLine(question.c_str(), true) != 1)
        return Fw::eCancelled;
    return Klvx::Fw::makeSketchPlnOnObject(point, normal, plane);
}

Fw::Status getSplitLineFromUcs(const CI_SelectionSet& set, TsGePoint3d& point, TsGeVector3d& normal,
                               const DbRef<TsFwDatumOrientedPlane>& plane)
{
    const TsGeVector3d ux = hostVector("UCSXDIR", TsGeVector3d(1, 0, 0));
    const TsGeVector3d uy = hostVector("UCSYDIR", TsGeVector3d(0, 1, 0));
    TsGeVector3d uz = ux.crossProduct(uy);
    if (!uz.isZeroLength())
        uz.normalize();
    TsGeVector3d dir;
    // The first entity is enough, as the caller comes here only when the whole selection lies on
    // one line.
    if (!set.selections().empty()) {
        TdsName name;
        tsdbGetTdsName(name, set.selections().front()->entity);
        if (TsDbCurve* curve = KLVXCurveUtils::getCurve(name)) {
            TsGePoint3d end;
            curve->getStartPoint(point);
            curve->getEndPoint(end);
            // getCurve hands the curve over open, so it is closed here.
            curve->close();
            dir = end - point;
        }
    }
    const TsGeVector3d n = workPlaneNormal(plane);
    // The work plane's normal wins when the line is square to it, or when there is no direction at
    // all. Otherwise a UCS axis square to the line is taken: with the world UCS and a work plane
    // normal of z, a line along z gives y, while one along (0,1,1) matches no axis and gets
    // perpVector.
    if (std::fabs(n.dotProduct(dir)) < 1e-10)
        normal = n;
    else if (dir.isParallelTo(ux))
        normal = uz;
    else if (dir.isParallelTo(uy))
        normal = ux;
    else if (dir.isParallelTo(uz))
        normal = uy;
    else
        normal = dir.perpVector();
    return Fw::eOk;
}

Fw::Status getSplitLineFromWorkPlane(CI_SelectionSet& set, DbRef<TsFwDatumOrientedPlane>& plane,
                                     const TsGePoint3d& point, const TsGeVector3d& normal)
{
    // Opposite normals count as parallel, so (0,0,-1) keeps a plane facing (0,0,1) without a
    // question.
    if (workPlaneNormal(plane).isParallelTo(normal))
        return Fw::eOk;
    set.highlightSelections(1);
    tsutPrintf("");
    // A copy, so that the caller's plane stays as it was unless a new one is really made.
    DbRef<TsFwDatumOrientedPlane> made = plane;
    const Fw::Status st = checkForSketchPlnCreationOnObject(point, normal, made);
    // Taken off whatever the answer was.
    set.highlightSelections(0);
    if (st == Fw::eOk)
        plane = made;
    return st;
}
