// Drawing commands of the host: LINE, CIRCLE, ARC (and the curves whose entities exist).
#include "src/HostCommon.h"

#include <numbers>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnOutput.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dPolyline.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsge/TsGePoint2d.h>
#include <win/WinFile.h>

#include <cmath>

namespace HostCmd {
namespace {

// Lengths and radii up to this count as zero; circleFrom3Points uses it for its determinant too.
constexpr double kTol = 1e-10;

// Each segment goes into the drawing as soon as its end point is given, so the loop can stop at
// any prompt and the segments made so far stay. The first point is kept for Close.
void cmdLine()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    TsGePoint3d first, prev;
    if (getPoint("Specify first point: ", first) != TSRT_NORM)
        return;
    prev = first;
    std::vector<TsDbObjectId> made;
    // points always holds one more element than made: the first point, then the end of each
    // segment. Both grow and shrink together, so points.back() is where the next segment starts.
    std::vector<TsGePoint3d> points{first};
    for (;;) {
        // Close is offered from two segments on, when the closing line makes a triangle instead of
        // running back over a single segment.
        tsedInitGet(0, made.size() >= 2 ? "Close Undo" : "Undo");
        TsGePoint3d next;
        const int rc = getPoint(made.size() >= 2 ? "Specify next point or [Close/Undo]: " : "Specify next point or [Undo]: ",
                                next, &prev);
        if (rc == TSRT_NONE || rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return;
        if (rc == TSRT_KWORD) {
            char kw[512];
            tsedGetInput(kw);
            if (winUpper(kw) == "UNDO") {
                // With no segment left, only the first point remains. It must not be popped, since
                // points.back() is read after each Undo.
                if (made.empty()) {
                    TsRnOutput::instance().write("All segments already undone.\n");
                    continue;
                }
                // Undo erases the line already in the drawing, then steps back to the point where
                // that line began.
                TsDbObject* obj = nullptr;
                if (tsdbOpenObject(obj, made.back(), TsDb::kForWrite) == Tsrn::eOk) {
                    obj->erase();
                    obj->close();
                }
                made.pop_back();
                points.pop_back();
                prev = points.back();
                continue;
            }
            next = first;   // Close
            TsDbObjectId id = appendEntity(db, new TsDbLine(prev, next));
            (void)id;
            return;
        }
        // Tested before the entity is made, so a repeated point neither adds a line nor uses up an
        // Undo step.
        if (next.isEqualTo(prev)) {
            TsRnOutput::instance().write("Zero-length segment ignored.\n");
            continue;
        }
        TsDbObjectId id = appendEntity(db, new TsDbLine(prev, next));
        // A null id means the line was not added. The command ends there, before made and points
        // could record a segment that doesn't exist.
        if (id.isNull())
            return;
        made.push_back(id);
        points.push_back(next);
        prev = next;
    }
}

// Solves for the point at equal distance from a, b and c. The z values of b and c play no part,
// and the centre takes its z from a. On false, center and radius are left unset, so callers must
// not read them. For (0,0), (4,0) and (0,2): d is 16, the centre (2,1) and the radius about 2.236.
bool circleFrom3Points(const TsGePoint3d& a, const TsGePoint3d& b, const TsGePoint3d& c, TsGePoint3d& center,
                       double& radius)
{
    // In the XY plane.
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    // d is four times the signed area of the triangle, so it goes to zero as the points line up,
    // and the divisions below need it not to be.
    if (std::fabs(d) < kTol)
        return false;
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    center.set((a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
               (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d, a.z);
    radius = std::hypot(a.x - center.x, a.y - center.y);
    return true;
}

// Each of the three ways (centre, 2P, 3P) only fills center and radius; the check and the entity
// at the end are common to them. The circle lies parallel to the XY plane, whatever the points' z.
void cmdCircle()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    tsedInitGet(TSRSG_NONULL, "3P 2P");
    TsGePoint3d center;
    int rc = getPoint("Specify center point for circle or [3P/2P]: ", center);
    double radius = 0;
    if (rc == TSRT_KWORD) {
        // The word is read once, before the next prompts, and this copy steers the rest of the
        // branch. Whatever isn't 2P is taken as 3P.
        char kw[512];
        tsedGetInput(kw);
        TsGePoint3d p1, p2, p3;
        if (getPoint(winUpper(kw) == "2P" ? "Specify first end point of circle's diameter: " : "Specify first point on circle: ",
                     p1) != TSRT_NORM)
            return;
        if (getPoint(winUpper(kw) == "2P" ? "Specify second end point of circle's diameter: "
                                       : "Specify second point on circle: ",
                     p2, &p1) != TSRT_NORM)
            return;
        if (winUpper(kw) == "2P") {
            // The centre is the midpoint and the radius half the distance: (0,0) and (6,8) give
            // (3,4) and 5.
            center = p1 + (p2 - p1) * 0.5;
            radius = p1.distanceTo(p2) / 2;
        } else {
            if (getPoint("Specify third point on circle: ", p3, &p2) != TSRT_NORM)
                return;
            if (!circleFrom3Points(p1, p2, p3, center, radius)) {
                fail("the three points lie on a line");
                return;
            }
        }
    } else if (rc == TSRT_NORM) {
        tsedInitGet(TSRSG_NONULL | TSRSG_NOZERO | TSRSG_NONEG, "Diameter");
        // The centre is passed as the base point, so that a distance can be measured from it.
        double c[3] = {center.x, center.y, center.z};
        rc = tsedGetDist(c, "Specify radius of circle or [Diameter]: ", &radius);
        if (rc == TSRT_KWORD) {
            // The limits are set again for the second request, this time without a keyword, as
            // Diameter has already been chosen.
            tsedInitGet(TSRSG_NONULL | TSRSG_NOZERO | TSRSG_NONEG, nullptr);
            double dia;
            if (tsedGetDist(c, "Specify diameter of circle: ", &dia) != TSRT_NORM)
                return;
            radius = dia / 2;
        } else if (rc != TSRT_NORM) {
            return;
        }
    } else {
        return;
    }
    // This catches what the input flags don't cover, such as two equal end points in 2P, which
    // give radius 0.
    if (radius <= kTol) {
        fail("the radius must be positive");
        return;
    }
    appendEntity(db, new TsDbCircle(center, TsGeVector3d(0, 0, 1), radius));
}

// Both ways in, centre first or three points, end in a centre, a radius and two angles in radians.
// The arc runs counter-clockwise from a0 to a1, so the order of the two angles decides which part
// of the circle is drawn.
void cmdArc()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    tsedInitGet(TSRSG_NONULL, "Center");
    TsGePoint3d start;
    int rc = getPoint("Specify start point of arc or [Center]: ", start);
    TsGePoint3d center;
    double radius, a0, a1;
    if (rc == TSRT_KWORD) {
        if (getPoint("Specify center point of arc: ", center) != TSRT_NORM)
            return;
        if (getPoint("Specify start point of arc: ", start, &center) != TSRT_NORM)
            return;
        radius = center.distanceTo(start);
        // Without a distance from the centre there is neither a radius nor a direction for the
        // start angle.
        if (radius <= kTol) {
            fail("the start point is the centre");
            return;
        }
        a0 = std::atan2(start.y - center.y, start.x - center.x);
        tsedInitGet(TSRSG_NONULL, "Angle");
        TsGePoint3d end;
        rc = getPoint("Specify end point of arc or [Angle]: ", end, &center);
        if (rc == TSRT_KWORD) {
            double c[3] = {center.x, center.y, center.z}, included;
            if (tsedGetAngle(c, "Specify included angle: ", &included) != TSRT_NORM)
                return;
            // The sum may pass a full turn; norm brings it back below. A start at 270 degrees with
            // 180 included gives 450, stored as 90.
            a1 = a0 + included;
        } else if (rc == TSRT_NORM) {
            // Only the direction of the end point counts. The radius comes from the start point,
            // so the end need not lie on the circle.
            a1 = std::atan2(end.y - center.y, end.x - center.x);
        } else {
            return;
        }
    } else if (rc == TSRT_NORM) {
        TsGePoint3d second, end;
        if (getPoint("Specify second point of arc: ", second, &start) != TSRT_NORM)
            return;
        if (getPoint("Specify end point of arc: ", end, &second) != TSRT_NORM)
            return;
        if (!circleFrom3Points(start, second, end, center, radius)) {
            fail("the three points lie on a line");
            return;
        }
        // The second point isn't stored in the arc; it serves to find the circle and, below, the
        // side on which the arc runs.
        a0 = std::atan2(start.y - center.y, start.x - center.x);
        a1 = std::atan2(end.y - center.y, end.x - center.x);
        // Clockwise through the second point: swap so the arc runs counter-clockwise.
        const double cross = (second.x - start.x) * (end.y - start.y) - (second.y - start.y) * (end.x - start.x);
        // cross is positive when start, second and end turn counter-clockwise. From (1,0) over
        // (0,1) to (-1,0) it is 2 and the angles stay 0 and 180 degrees. Over (0,-1) it is -2, and
        // the swap gives 180 to 0, the lower half. A cross near zero was already refused, since d
        // in circleFrom3Points is twice this value.
        if (cross < 0)
            std::swap(a0, a1);
    } else {
        return;
    }
    // fmod keeps the sign of its argument, so a negative rest needs one more turn: -90 degrees
    // becomes 270.
    auto norm = [](double a) {
        a = std::fmod(a, 2 * std::numbers::pi);
        return a < 0 ? a + 2 * std::numbers::pi : a;
    };
    appendEntity(db, new TsDbArc(center, radius, norm(a0), norm(a1)));
}

// Points of a PLINE or SPLINE until Enter; "Close" ends with a closed curve, "Undo"
// drops the last point. False when the command should stop without drawing.
bool collectPoints(std::vector<TsGePoint3d>& points, bool& closed, const char* first, const char* next)
{
    // Set first, because the callers pass an uninitialised flag.
    closed = false;
    TsGePoint3d p;
    if (getPoint(first, p) != TSRT_NORM)
        return false;
    points.push_back(p);
    for (;;) {
        // Close needs three points, so a closed result has at least three. Closing only sets the
        // flag and doesn't repeat the first point; that is left to the caller.
        tsedInitGet(0, points.size() >= 3 ? "Close Undo" : "Undo");
        const int rc = getPoint(next, p, &points.back());
        // Enter is accepted even after the start point alone, so the callers must check the count
        // themselves.
        if (rc == TSRT_NONE)
            return true;
        if (rc != TSRT_NORM && rc != TSRT_KWORD)
            return false;
        if (rc == TSRT_KWORD) {
            char kw[512];
            tsedGetInput(kw);
            if (winUpper(kw) == "CLOSE") {
                closed = true;
                return true;
            }
            // The start point is never dropped, which keeps points.back() valid as the base of the
            // next prompt. Undo with only that point left does nothing.
            if (points.size() > 1)
                points.pop_back();
            continue;
        }
        // Only the point just before is compared; coming back to an earlier point is allowed.
        if (p.isEqualTo(points.back())) {
            TsRnOutput::instance().write("Coincident point ignored.\n");
            continue;
        }
        points.push_back(p);
    }
}

void cmdPline()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    std::vector<TsGePoint3d> points;
    bool closed;
    if (!collectPoints(points, closed, "Specify start point: ", "Specify next point or [Close/Undo]: "))
        return;
    if (points.size() < 2) {
        fail("a polyline needs two points");
        return;
    }
    auto* pl = new TsDbPolyline();
    // The vertices are 2D: x and y are taken over and the typed z is dropped.
    for (unsigned i = 0; i < points.size(); ++i)
        pl->addVertexAt(i, TsGePoint2d(points[i].x, points[i].y));
    pl->setClosed(closed);
    appendEntity(db, pl);
}

void cmdSpline()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    std::vector<TsGePoint3d> points;
    bool closed;
    if (!collectPoints(points, closed, "Specify first point: ", "Enter next point or [Close/Undo] <end>: "))
        return;
    // A spline is closed by fitting it through its first point once more, while PLINE sets a flag
    // on the entity.
    if (closed)
        points.push_back(points.front());
    if (points.size() < 2) {
        fail("a spline needs two points");
        return;
    }
    auto* spline = new TsDbSpline;
    // A tolerance of 0.0 asks for a curve through the points themselves. The fit can fail, and the
    // spline is then still owned here, so it is deleted before the message.
    if (spline->setFitData(points, 3, 0.0, TsGeVector3d(), TsGeVector3d()) != Tsrn::eOk) {
        delete spline;
        fail("cannot fit a spline through these points (repeated points, or too far apart to compute)");
        return;
    }
    appendEntity(db, spline);
}

void cmdEllipse()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    // "Arc" first makes an elliptical arc: the ellipse as usual, then its
    // start and end angles, measured from the major axis.
    bool arc = false;
    // Arc only sets a flag and asks for the first axis again, now with Center as the sole keyword.
    // After that, both forms share the same path up to the angles.
    tsedInitGet(TSRSG_NONULL, "Arc Center");
    TsGePoint3d a, b, center;
    int rc = getPoint("Specify axis endpoint of ellipse or [Arc/Center]: ", a);
    const auto keyword = [] {
        char kw[512] = {};
        tsedGetInput(kw);
        return winUpper(kw);
    };
    // The word is read only when a keyword was given; otherwise it stays empty and the result code
    // alone picks the branch.
    std::string word = rc == TSRT_KWORD ? keyword() : std::string();
    if (word == "ARC") {
        arc = true;
        tsedInitGet(TSRSG_NONULL, "Center");
        rc = getPoint("Specify axis endpoint of elliptical arc or [Center]: ", a);
        word = rc == TSRT_KWORD ? keyword() : std::string();
    }
    if (rc == TSRT_KWORD && word == "CENTER") {
        if (getPoint("Specify center of ellipse: ", center) != TSRT_NORM)
            return;
        if (getPoint("Specify endpoint of axis: ", a, &center) != TSRT_NORM)
            return;
    } else if (rc == TSRT_NORM) {
        if (getPoint("Specify other endpoint of axis: ", b, &a) != TSRT_NORM)
            return;
        // The two end points span the whole axis, so the centre is halfway between them. In both
        // branches a is an end point, and a - center below is half the axis.
        center = a + (b - a) * 0.5;
    } else {
        return;
    }
    TsGeVector3d major = a - center;
    // The length is a divisor in the ratio below, so it must not be zero.
    if (major.length() <= kTol) {
        fail("the axis has no length");
        return;
    }
    double c[3] = {center.x, center.y, center.z}, other;
    tsedInitGet(TSRSG_NONULL | TSRSG_NOZERO | TSRSG_NONEG, nullptr);
    if (tsedGetDist(c, "Specify distance to other axis: ", &other) != TSRT_NORM)
        return;
    const TsGeVector3d normal(0, 0, 1);
    // Both lengths are half axes. An axis end 2 from the centre and a distance of 5 give 2.5,
    // which the swap below turns into 0.4.
    double ratio = other / major.length();
    // Angles are measured from the axis given first, also when the other one is longer.
    const TsGeVector3d firstAxis = major;
    if (ratio > 1.0) {
        // The other axis is the longer one: it becomes the major axis.
        major = normal.crossProduct(major).normal() * other;
        ratio = 1.0 / ratio;
    }
    // From here to appendEntity the ellipse belongs to this function, so each early return has to
    // delete it.
    auto* e = new TsDbEllipse();
    Tsrn::ErrorStatus es = e->set(center, normal, major, ratio);
    if (es == Tsrn::eOk && arc) {
        double start = 0.0, end = 0.0;
        tsedInitGet(TSRSG_NONULL, nullptr);
        if (tsedGetAngle(c, "Specify start angle: ", &start) != TSRT_NORM ||
            tsedGetAngle(c, "Specify end angle: ", &end) != TSRT_NORM) {
            delete e;
            return;
        }
        // This is the signed angle from the major axis to the axis given first: 0 without the
        // swap, -90 degrees with it. Adding it makes a typed angle of 0 point along the first axis
        // in both cases.
        const double offset = std::atan2(normal.crossProduct(major).dotProduct(firstAxis), major.dotProduct(firstAxis));
        // The entity stores its ends as parameters, not angles; off the axes the two differ unless
        // the ellipse is a circle. The conversion needs the shape, so it comes after set().
        start = e->paramAtAngle(start + offset);
        end = e->paramAtAngle(end + offset);
        if (std::fabs(end - start) <= kTol) {
            delete e;
            fail("the arc has no length");
            return;
        }
        es = e->setStartParam(start);
        if (es == Tsrn::eOk)
            es = e->setEndParam(end);
    }
    // One exit serves a failure of set(), setStartParam() or setEndParam(), as es keeps the first
    // error and the later steps are skipped.
    if (es != Tsrn::eOk) {
        delete e;
        fail(std::string("cannot make the ellipse: ") + Tsrn::errorStatusText(es));
        return;
    }
    appendEntity(db, e);
}

// 3DPOLY: a simple 3D polyline through points typed until Enter; C closes it.
void cmd3dPoly()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    // The vector starts with one element, which the first prompt fills in place, so points.back()
    // is valid from the first pass of the loop.
    std::vector<TsGePoint3d> points(1);
    if (getPoint("Specify start point of polyline: ", points[0]) != TSRT_NORM)
        return;
    bool closed = false;
    for (;;) {
        tsedInitGet(0, points.size() >= 3 ? "Close" : "");
        TsGePoint3d next;
        const int rc = getPoint(points.size() >= 3 ? "Specify endpoint of line or [Close]: "
                                                   : "Specify endpoint of line: ",
                                next, &points.back());
        // Unlike LINE, nothing is in the drawing until the end, so a cancel here drops all points
        // typed so far.
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return;
        if (rc == TSRT_NONE)
            break;
        // Close is the sole keyword offered, so the word itself needn't be read.
        if (rc == TSRT_KWORD) {
            closed = true;
            break;
        }
        // This comes before the distance test, because a distance that is NaN compares false there
        // and the point would be kept.
        if (!std::isfinite(next.x) || !std::isfinite(next.y) || !std::isfinite(next.z)) {
            TsRnOutput::instance().write("The point must be finite.\n");
            continue;
        }
        // The distance counts z as well, so a point straight above the last one is a valid vertex
        // here.
        if (next.distanceTo(points.back()) <= 1e-10) {
            TsRnOutput::instance().write("The point is the point before it.\n");
            continue;
        }
        points.push_back(next);
    }
    // Reached with a single point when Enter follows the start at once; Close can't lead here, as
    // it needs three points.
    if (points.size() < 2) {
        fail("a 3D polyline needs two points");
        return;
    }
    appendEntity(db, new TsDb3dPolyline(TsDb::k3dSimplePoly, points, closed));
}

} // namespace

void registerDrawCommands()
{
    // Each command is a plain function without arguments that asks for its own input, so a new one
    // needs only its function above and a line here.
    TsEdCommandStack* s = tsedRegCmds();
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "LINE", "LINE", TsRx::kModal, cmdLine);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "CIRCLE", "CIRCLE", TsRx::kModal, cmdCircle);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "ARC", "ARC", TsRx::kModal, cmdArc);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "PLINE", "PLINE", TsRx::kModal, cmdPline);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "SPLINE", "SPLINE", TsRx::kModal, cmdSpline);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "ELLIPSE", "ELLIPSE", TsRx::kModal, cmdEllipse);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "3DPOLY", "3DPOLY", TsRx::kModal, cmd3dPoly);
}

} // namespace HostCmd
