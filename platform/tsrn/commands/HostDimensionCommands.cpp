// Dimension commands of the host: DIMLINEAR, DIMALIGNED, DIMANGULAR, DIMRADIUS,
// DIMDIAMETER and DIMORDINATE, each making its dimension entity in the current
// dimension style. Points and picks are in world coordinates (the stand-in's
// dimensions lie in the XY plane of the world).
#include "src/HostCommon.h"

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbOrdinateDimension.h>
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <win/WinFile.h>

#include <cmath>
#include <numbers>

namespace HostCmd {
namespace {

// Coordinates beyond this are refused: a dimension there measures nothing usable.
constexpr double kLargestCoordinate = 1e10;
constexpr double kTol = 1e-10;

void say(const std::string& text) { TsRnOutput::instance().write(text + "\n"); }

bool usable(const TsGePoint3d& p)
{
    for (double c : {p.x, p.y, p.z})
        if (!std::isfinite(c) || std::fabs(c) > kLargestCoordinate)
            return false;
    return true;
}

// A point, asked again while it is out of range. TSRT_NORM, or how the prompt ended
// (TSRT_KWORD with the keyword in `keyword` when keywords are given).
int askPoint(const char* prompt, TsGePoint3d& p, const char* keywords = nullptr, std::string* keyword = nullptr)
{
    for (;;) {
        if (keywords != nullptr)
            tsedInitGet(0, keywords);
        const int rc = getPoint(prompt, p);
        if (rc == TSRT_KWORD && keyword != nullptr) {
            char kw[512];
            tsedGetInput(kw);
            *keyword = winUpper(kw);
            return rc;
        }
        if (rc != TSRT_NORM)
            return rc;
        if (usable(p))
            return rc;
        say("Point out of range (coordinates up to 1e10). Try again.");
    }
}

// The circle or arc picked: its centre and radius. False on Enter, a cancel or a
// failed pick; a pick of another kind is told and asked again.
bool pickCircular(const char* prompt, TsGePoint3d& center, double& radius, TsGePoint3d& picked)
{
    for (;;) {
        tds_name ent = {0, 0};
        double at[3] = {0, 0, 0};
        const int rc = tsedEntSel(prompt, ent, at);
        // A miss is asked again while answers are left (never past the script's end).
        if (rc == TSRT_ERROR && !TsRnInput::instance().exhausted())
            continue;
        if (rc != TSRT_NORM)
            return false;
        TsDbObjectId id;
        TsDbObject* o = nullptr;
        if (tsdbGetObjectId(id, ent) != Tsrn::eOk || tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const auto* curve = dynamic_cast<const TsDbCircularCurve*>(o);
        if (curve != nullptr) {
            center = curve->center();
            radius = curve->radius();
        }
        o->close();
        if (curve == nullptr) {
            say("Object selected is not a circle or arc.");
            continue;
        }
        picked.set(at[0], at[1], at[2]);
        return true;
    }
}

bool pickLine(const char* prompt, TsGePoint3d& start, TsGePoint3d& end)
{
    for (;;) {
        tds_name ent = {0, 0};
        const int rc = tsedEntSel(prompt, ent, nullptr);
        // A miss is asked again while answers are left (never past the script's end).
        if (rc == TSRT_ERROR && !TsRnInput::instance().exhausted())
            continue;
        if (rc != TSRT_NORM)
            return false;
        TsDbObjectId id;
        TsDbObject* o = nullptr;
        if (tsdbGetObjectId(id, ent) != Tsrn::eOk || tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const auto* line = TsDbLine::cast(o);
        if (line != nullptr) {
            start = line->startPoint();
            end = line->endPoint();
        }
        o->close();
        if (line == nullptr) {
            say("Object selected is not a line.");
            continue;
        }
        return true;
    }
}

// Adds the dimension in the drawing's current dimension style and tells its value.
void add(TsDbDatabase* db, TsDbDimension* dim)
{
    dim->setDimensionStyle(db->dimstyle());
    const double value = dim->measurement();
    if (appendEntity(db, dim).isNull())
        return;
    char text[64];
    std::snprintf(text, sizeof text, "Dimension text = %.10g", value);
    say(text);
}

bool twoPoints(TsGePoint3d& p1, TsGePoint3d& p2)
{
    if (askPoint("Specify first extension line origin: ", p1) != TSRT_NORM)
        return false;
    for (;;) {
        if (askPoint("Specify second extension line origin: ", p2) != TSRT_NORM)
            return false;
        if (!p1.isEqualTo(p2))
            return true;
        say("The two points are the same. Try again.");
    }
}

void cmdDimLinear()
{
    TsDbDatabase* db = requireDatabase();
    TsGePoint3d p1, p2, at;
    if (db == nullptr || !twoPoints(p1, p2))
        return;
    double rotation = 0;
    bool rotated = false;
    for (;;) {
        std::string kw;
        const int rc = askPoint("Specify dimension line location or [Rotated]: ", at, "Rotated", &kw);
        if (rc == TSRT_KWORD) {
            double a = 0;
            for (;;) {
                const int arc = tsedGetAngle(nullptr, "Specify angle of dimension line <0>: ", &a);
                if (arc == TSRT_NONE) {
                    a = 0;
                    break;
                }
                if (arc != TSRT_NORM)
                    return;
                if (std::isfinite(a))
                    break;
            }
            rotation = a;
            rotated = true;
            continue;
        }
        if (rc != TSRT_NORM)
            return;
        break;
    }
    if (!rotated) {
        // Beside both points and not above or below both: vertical; else horizontal.
        const bool beside = (at.x < p1.x && at.x < p2.x) || (at.x > p1.x && at.x > p2.x);
        const bool aboveOrBelow = (at.y < p1.y && at.y < p2.y) || (at.y > p1.y && at.y > p2.y);
        rotation = beside && !aboveOrBelow ? std::numbers::pi / 2 : 0;
    }
    auto* dim = new TsDbRotatedDimension(rotation, p1, p2, at);
    if (dim->measurement() < kTol) {
        delete dim;
        fail("the points do not differ along the dimension");
        return;
    }
    add(db, dim);
}

void cmdDimAligned()
{
    TsDbDatabase* db = requireDatabase();
    TsGePoint3d p1, p2, at;
    if (db == nullptr || !twoPoints(p1, p2))
        return;
    if (askPoint("Specify dimension line location: ", at) != TSRT_NORM)
        return;
    add(db, new TsDbAlignedDimension(p1, p2, at));
}

// The chord point of a radius or diameter: on the circle towards the placement
// (towards the pick when the placement is the centre).
TsGePoint3d chordPoint(const TsGePoint3d& center, double radius, const TsGePoint3d& at, const TsGePoint3d& picked)
{
    TsGeVector3d u(at.x - center.x, at.y - center.y, 0);
    if (u.length() < kTol)
        u = TsGeVector3d(picked.x - center.x, picked.y - center.y, 0);
    if (u.length() < kTol)
        u = TsGeVector3d(1, 0, 0);
    u.normalize();
    return center + u * radius;
}

void cmdDimRadial(bool diameter)
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    TsGePoint3d center, picked, at;
    double radius = 0;
    if (!pickCircular("Select arc or circle: ", center, radius, picked))
        return;
    if (askPoint("Specify dimension line location: ", at) != TSRT_NORM)
        return;
    const TsGePoint3d chord = chordPoint(center, radius, at, picked);
    const double leader = std::fabs(at.distanceTo(center) - radius);
    if (diameter)
        add(db, new TsDbDiametricDimension(chord, center + (center - chord), leader));
    else
        add(db, new TsDbRadialDimension(center, chord, leader));
}

void cmdDimRadius() { cmdDimRadial(false); }
void cmdDimDiameter() { cmdDimRadial(true); }

void cmdDimAngular()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    TsGePoint3d s1, e1, s2, e2, at;
    if (!pickLine("Select first line: ", s1, e1))
        return;
    for (;;) {
        if (!pickLine("Select second line: ", s2, e2))
            return;
        const TsGeVector3d d1 = e1 - s1, d2 = e2 - s2;
        if (std::fabs(d1.x * d2.y - d1.y * d2.x) > kTol * d1.length() * d2.length())
            break;
        say("Lines are parallel. Select another line.");
    }
    if (askPoint("Specify dimension arc line location: ", at) != TSRT_NORM)
        return;
    add(db, new TsDb2LineAngularDimension(s1, e1, s2, e2, at));
}

void cmdDimOrdinate()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    TsGePoint3d feature, leader;
    if (askPoint("Specify feature location: ", feature) != TSRT_NORM)
        return;
    int datum = 0;  // 0 by the leader, 1 X, 2 Y
    for (;;) {
        std::string kw;
        const int rc = askPoint("Specify leader endpoint location or [Xdatum/Ydatum]: ", leader, "Xdatum Ydatum", &kw);
        if (rc == TSRT_KWORD) {
            datum = kw == "XDATUM" ? 1 : 2;
            continue;
        }
        if (rc != TSRT_NORM)
            return;
        if (!leader.isEqualTo(feature))
            break;
        say("The leader has no length. Try again.");
    }
    // By the leader: an X datum (measuring along x) when it runs nearer upright.
    const bool useX = datum == 1 || (datum == 0 && std::fabs(leader.y - feature.y) > std::fabs(leader.x - feature.x));
    add(db, new TsDbOrdinateDimension(useX, feature, leader));
}

} // namespace

void registerDimensionCommands()
{
    TsEdCommandStack* s = tsedRegCmds();
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "DIMLINEAR", "DIMLINEAR", TsRx::kModal, cmdDimLinear);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "DIMALIGNED", "DIMALIGNED", TsRx::kModal, cmdDimAligned);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "DIMANGULAR", "DIMANGULAR", TsRx::kModal, cmdDimAngular);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "DIMRADIUS", "DIMRADIUS", TsRx::kModal, cmdDimRadius);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "DIMDIAMETER", "DIMDIAMETER", TsRx::kModal, cmdDimDiameter);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "DIMORDINATE", "DIMORDINATE", TsRx::kModal, cmdDimOrdinate);
}

} // namespace HostCmd
