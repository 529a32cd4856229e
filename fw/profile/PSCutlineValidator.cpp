/*
 * Tests the vertices of a paper-space polyline as a section's cut line and answers eOk or one
 * refusal status, the reason going only into the message shown. validate finds the viewing
 * direction and hands over to the virtual validateAlong, so both validators share that entry and
 * differ in their shape rules. Those rules read the points into plain vectors, test the shape next
 * and the direction last, and the first failing test picks the message. The leg test works on bare
 * vectors and needs no drawing database.
 */
#include "profile/PSCutlineValidator.h"

#include "profile/FwProfileKernel.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewAnnotation.h>
#include <qit/CI_Msg.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGePoint2d.h>
#include <tsme/DbRef.h>

#include <cmath>
#include <vector>

namespace {
constexpr Fw::Status kRefused = static_cast<Fw::Status>(5000);
// Cosine of 3 degrees, about 0.99863. Directions 2 degrees apart (0.99939) count as parallel, 4
// degrees apart (0.99756) do not.
const double kAxisCos = std::cos(0.05235987755982989);
// Compared with a leg's extent along the unit viewing direction, so it is a length in paper units,
// not an angle.
constexpr double kSideTol = 0.0001;

// The polyline's vertices; false when it cannot be read.
bool readPoints(const TsDbObjectId& polyline, std::vector<TsGeVector3d>& points, bool& hasArc)
{
    DbRef<TsDbPolyline> p(polyline, TsDb::kForRead);
    if (!p.isOpen())
        return false;
    hasArc = false;
    for (unsigned i = 0; i < p->numVerts(); ++i) {
        TsGePoint2d pt;
        if (p->getPointAt(i, pt) != Tsrn::eOk || !std::isfinite(pt.x) || !std::isfinite(pt.y))
            return false;
        points.emplace_back(pt.x, pt.y, 0);
        double bulge = 0;
        // The last vertex's bulge is left out: it describes a segment back to the first vertex,
        // not one between consecutive points.
        if (i + 1 < p->numVerts() && p->getBulgeAt(i, bulge) == Tsrn::eOk && bulge != 0)
            hasArc = true;
    }
    return true;
}

// The section view's viewing direction as its parent view shows it (paper
// x and y); zero when the view or its parent cannot be read.
TsGeVector3d directionInParent(const TsDbObjectId& view)
{
    // Peeked at: the view is open for write while it is projected and cut.
    const TsKdDwgView* v = tskdPeekView(view);
    const TsKdDwgView* parent = v != nullptr ? tskdPeekView(v->parentView()) : nullptr;
    if (parent == nullptr)
        return TsGeVector3d();
    TsGeVector3d d = v->viewDirection();
    d.transformBy(parent->modelToPaper() * parent->getViewOrientTransform());
    // A direction that points straight out of the parent's sheet has nothing left after this and
    // comes back as zero, which validateAlong refuses.
    d.z = 0;
    return d.length() > 1e-12 ? d.normal() : TsGeVector3d();
}
// The direction on the sheet, of unit length; zero for one of no length or not finite.
TsGeVector3d finiteDirection(TsGeVector3d d)
{
    d.z = 0;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !(d.length() > 1e-12))
        return TsGeVector3d();
    return d.normal();
}
} // namespace

Fw::Status PSCutlineValidator::refuse(unsigned message, const char* defaultText, bool report)
{
    // The flag silences the message only; the status is the same either way.
    if (report)
        CI_Msg::error(FwProfile::resourceOrDefault(message, defaultText).c_str());
    return kRefused;
}

Fw::Status PSCutlineValidator::validate(const TsDbObjectId& polyline, const TsDbObjectId& view, bool report) const
{
    return validateAlong(polyline, directionInParent(view), report);
}

Fw::Status PSCutlineValidator::validateAlong(const TsDbObjectId& polyline, const TsGeVector3d& direction,
                                             bool report) const
{
    std::vector<TsGeVector3d> pts;
    bool hasArc = false;
    if (!readPoints(polyline, pts, hasArc) || pts.size() < 2)
        return refuse(2381, "\nThe cutting line is not valid for this view.", report);
    if (hasArc)
        return refuse(2380, "\nA cutting line must consist of straight segments.", report);
    // With two vertices both are the same segment, so the parallel test passes by itself. Segments
    // between the first and the last are not measured.
    const TsGeVector3d first = pts[1] - pts[0], last = pts.back() - pts[pts.size() - 2];
    if (first.length() < 1e-12 || last.length() < 1e-12)
        return refuse(2381, "\nThe cutting line is not valid for this view.", report);
    // The absolute value lets the last segment run back against the first. The lengths were tested
    // above because normal() needs a vector with a direction.
    if (std::fabs(first.normal().dotProduct(last.normal())) <= kAxisCos)
        return refuse(2323, "\nThe first and last segments of the cutting line must be parallel.", report);
    const TsGeVector3d d = finiteDirection(direction);
    if (d.length() == 0)
        return refuse(2381, "\nThe cutting line is not valid for this view.", report);
    if (std::fabs(first.normal().dotProduct(d)) > kAxisCos)
        return refuse(2326, "\nThe cutting line must not run along the viewing direction.", report);
    return Fw::eOk;
}

Fw::Status AlignedPSCutlineValidator::validateAlong(const TsDbObjectId& polyline, const TsGeVector3d& direction,
                                                    bool report) const
{
    std::vector<TsGeVector3d> pts;
    bool hasArc = false;
    if (!readPoints(polyline, pts, hasArc))
        return refuse(2381, "\nThe cutting line is not valid for this view.", report);
    if (pts.size() != 3)
        return refuse(2334, FwProfile::alignedMessageText(2334), report);
    if (hasArc)
        return refuse(2335, FwProfile::alignedMessageText(2335), report);
    // Both legs are taken outward from the middle vertex, the form alignedLegsMessage expects.
    const TsGeVector3d a = pts[0] - pts[1], b = pts[2] - pts[1];
    if (a.length() < 1e-12 || b.length() < 1e-12)
        return refuse(2336, FwProfile::alignedMessageText(2336), report);
    // Two legs on one line, either way, make no aligned section.
    if (std::fabs(a.normal().crossProduct(b.normal()).z) < 1e-9)
        return refuse(2336, FwProfile::alignedMessageText(2336), report);
    const TsGeVector3d d = finiteDirection(direction);
    if (d.length() == 0)
        return refuse(2381, "\nThe cutting line is not valid for this view.", report);
    const unsigned message = FwProfile::alignedLegsMessage(a, b, d);
    return message == 0 ? Fw::eOk : refuse(message, FwProfile::alignedMessageText(message), report);
}

namespace FwProfile {

unsigned alignedLegsMessage(const TsGeVector3d& a, const TsGeVector3d& b, const TsGeVector3d& d)
{
    if (a.length() < 1e-12 || b.length() < 1e-12 || a.normal().isEqualTo(b.normal()))
        return 2336;
    const double ad = a.dotProduct(d), bd = b.dotProduct(d);
    // Signed extents along d: with d = (0,1), legs (-3,2) and (3,-1) give 2 and -1 and are
    // refused. A leg within the tolerance of perpendicular is on neither side and cannot trigger
    // this.
    if ((ad < -kSideTol && bd > kSideTol) || (bd < -kSideTol && ad > kSideTol))
        return 2337;
    // Must come before the cross products: a leg along d would give a zero vector, which has no
    // direction to compare.
    if (a.isParallelTo(d) || b.isParallelTo(d))
        return 0;
    // The sign of z tells on which side of d a leg lies. With d = (0,1), legs (-3,2) and (3,1)
    // give 3 and -3 and pass, while (3,2) and (3,1) both give -3 and are refused.
    const TsGeVector3d ca = d.crossProduct(a), cb = d.crossProduct(b);
    return ca.isCodirectionalTo(cb) ? 2338 : 0;
}

const char* alignedMessageText(unsigned message)
{
    switch (message) {
    case 2334:
        return "\nAn aligned cutting line needs exactly two segments.";
    case 2335:
        return "\nThe segments of an aligned cutting line must be straight.";
    case 2336:
        return "\nThe segments of an aligned cutting line must not be collinear.";
    case 2337:
        return "\nThe segments must lie on one side of the viewing direction.";
    case 2338:
        return "\nThe segments must open away from the viewing direction.";
    default:
        return "";
    }
}

} // namespace FwProfile
