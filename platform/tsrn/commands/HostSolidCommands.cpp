// Solid commands of the host: BOX, CYLINDER and SPHERE make 3DSOLID entities whose bodies
// the solid modeller builds, MASSPROP measures solids, bodies and parts, ACISOUT writes
// their bodies to a kernel file and ACISIN reads one into new solids (all through the
// body hooks the modeller's bridge installs).
#include "src/HostCommon.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbBody.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbBodyHooks.h>
#include <tsdb/entities/TsDbModelerEntity.h>

#include <cmath>

namespace HostCmd {
namespace {

// Below this a size is taken as none: the modeller cannot build a face that small.
constexpr double kMinSize = 1e-8;

// Answers a positive, finite length measured from base (the host's input refuses zero,
// negative and non-numeric answers and asks again).
bool getSize(const TsGePoint3d& base, const char* prompt, double& size)
{
    const double b[3] = {base.x, base.y, base.z};
    tsedInitGet(TSRSG_NONULL | TSRSG_NOZERO | TSRSG_NONEG, nullptr);
    return tsedGetDist(b, prompt, &size) == TSRT_NORM;
}

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The database and the modeller the solid commands need, or null after saying why not.
TsDbDatabase* solidContext()
{
    TsDbDatabase* db = requireDatabase();
    if (db != nullptr && tsdbBodyHooks().makeBox == nullptr) {
        fail("no solid modeller is loaded");
        return nullptr;
    }
    return db;
}

// Adds a 3DSOLID holding body to model space; a body the modeller could not make is refused.
void appendSolid(TsDbDatabase* db, ENTITY* body)
{
    if (body == nullptr) {
        fail("the solid modeller could not make the solid");
        return;
    }
    auto* solid = new TsDb3dSolid();
    const Tsrn::ErrorStatus es = solid->setBody(body);
    if (es != Tsrn::eOk) {
        delete solid;
        fail(std::string("cannot make the solid: ") + Tsrn::errorStatusText(es));
        return;
    }
    appendEntity(db, solid);
}

void cmdBox()
{
    TsDbDatabase* db = solidContext();
    if (db == nullptr)
        return;
    TsGePoint3d a, b;
    tsedInitGet(TSRSG_NONULL, nullptr);
    if (getPoint("Specify first corner: ", a) != TSRT_NORM)
        return;
    tsedInitGet(TSRSG_NONULL, nullptr);
    if (getPoint("Specify other corner: ", b, &a) != TSRT_NORM)
        return;
    const TsGeVector3d d = b - a;
    if (!finite(a) || !finite(b) || !std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) {
        fail("the corners are too far apart to compute");
        return;
    }
    if (std::fabs(d.x) < kMinSize || std::fabs(d.y) < kMinSize || std::fabs(d.z) < kMinSize) {
        fail("the box has no volume: the corners must differ in X, Y and Z");
        return;
    }
    appendSolid(db, tsdbBodyHooks().makeBox(a, b));
}

void cmdCylinder()
{
    TsDbDatabase* db = solidContext();
    if (db == nullptr)
        return;
    TsGePoint3d base;
    double radius = 0, height = 0;
    tsedInitGet(TSRSG_NONULL, nullptr);
    if (getPoint("Specify center point of base: ", base) != TSRT_NORM)
        return;
    if (!getSize(base, "Specify base radius: ", radius) || !getSize(base, "Specify height: ", height))
        return;
    if (radius < kMinSize || height < kMinSize) {
        fail("the radius and the height must be positive");
        return;
    }
    appendSolid(db, tsdbBodyHooks().makeCylinder(base, radius, height));
}

void cmdSphere()
{
    TsDbDatabase* db = solidContext();
    if (db == nullptr)
        return;
    TsGePoint3d center;
    double radius = 0;
    tsedInitGet(TSRSG_NONULL, nullptr);
    if (getPoint("Specify center point: ", center) != TSRT_NORM)
        return;
    if (!getSize(center, "Specify radius: ", radius))
        return;
    if (radius < kMinSize) {
        fail("the radius must be positive");
        return;
    }
    appendSolid(db, tsdbBodyHooks().makeSphere(center, radius));
}

// A number as the host shows it (LUNITS, LUPREC). Volumes and areas are not lengths:
// where the units are feet and inches they are given as decimals.
std::string number(double value, bool length)
{
    const int units = TsRnSysVars::instance().getInt("LUNITS", 2);
    char text[64];
    if (tsutRToS(value, !length && (units == 3 || units == 4) ? 2 : -1, -1, text) != TSRT_NORM)
        return "?";
    // A value that shows as zero has no sign (a centroid on an axis is often -1e-17).
    std::string shown = text;
    if (shown[0] == '-' && shown.find_first_of("123456789") == std::string::npos)
        shown.erase(0, 1);
    return shown;
}

std::string point(const TsGePoint3d& p)
{
    return number(p.x, true) + "," + number(p.y, true) + "," + number(p.z, true);
}

// One entity's report: its mass properties, or why it has none.
std::string massReport(const TsDbModelerEntity& entity)
{
    const char* dxf = entity.isA()->dxfName();
    std::string text =
        std::string(dxf[0] ? dxf : entity.isA()->name()) + "  Handle = " + entity.getDbHandle().toString() + "\n";
    ENTITY* body = entity.body();
    TsDbBodyMassProps p;
    const Tsrn::ErrorStatus es = body != nullptr ? tsdbBodyHooks().massProperties(body, p) : Tsrn::eNotApplicable;
    if (es == Tsrn::eNotApplicable)
        return text + "  It holds no solid to measure.\n";
    if (es != Tsrn::eOk)
        return text + "  The solid modeller cannot measure it.\n";
    return text + "  Volume:        " + number(p.volume, false) + "\n" + "  Surface area:  " + number(p.area, false) +
           "\n" + "  Centroid:      " + point(p.centroid) + "\n" + "  Bounding box:  " + point(p.minPoint) + " to " +
           point(p.maxPoint) + "\n";
}

// Volume, surface area, centroid and bounding box of the selected 3D solids, bodies and
// parts (a part answers through the body it shows), at unit density in model space.
void cmdMassProp()
{
    if (requireDatabase() == nullptr)
        return;
    if (tsdbBodyHooks().massProperties == nullptr) {
        fail("no solid modeller is loaded");
        return;
    }
    std::vector<TsDbObjectId> ids;
    if (!selectObjects(ids))
        return;
    std::string text;
    int others = 0;
    for (const TsDbObjectId& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk) {
            ++others;
            continue;
        }
        if (const auto* m = dynamic_cast<const TsDbModelerEntity*>(e))
            text += massReport(*m);
        else
            ++others;
        e->close();
    }
    if (others > 0)
        text +=
            std::to_string(others) + (others == 1 ? " object is" : " objects are") + " not a 3D solid, body or part.\n";
    TsRnOutput::instance().write(text);
}

// Sweeps selected lines and arcs along a vector into one sheet body entity (a stand-in
// for the surfacing module that makes such surfaces). Each face faces vector x the
// direction of its curve.
void cmdSheetExtrude()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    if (tsdbBodyHooks().extrudeCurves == nullptr) {
        fail("no solid modeller is loaded");
        return;
    }
    std::vector<TsDbObjectId> ids;
    if (!selectObjects(ids))
        return;
    std::vector<TsDbSweptCurve> curves;
    int others = 0;
    for (const TsDbObjectId& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk) {
            ++others;
            continue;
        }
        TsDbSweptCurve c;
        bool taken = false;
        if (const auto* line = TsDbLine::cast(e)) {
            c.start = line->startPoint();
            c.end = line->endPoint();
            taken = true;
        } else if (const auto* arc = TsDbArc::cast(e)) {
            double a = 0, b = 0;
            taken = arc->getStartParam(a) == Tsrn::eOk && arc->getEndParam(b) == Tsrn::eOk &&
                    arc->getStartPoint(c.start) == Tsrn::eOk && arc->getEndPoint(c.end) == Tsrn::eOk &&
                    arc->getPointAtParam(0.5 * (a + b), c.mid) == Tsrn::eOk;
            c.arc = true;
        }
        e->close();
        if (taken && finite(c.start) && finite(c.mid) && finite(c.end))
            curves.push_back(c);
        else
            ++others;
    }
    if (others > 0)
        TsRnOutput::instance().write(std::to_string(others) + (others == 1 ? " object is" : " objects are") +
                                     " not a line or an arc.\n");
    if (curves.empty()) {
        fail("no line or arc was selected");
        return;
    }
    TsGePoint3d v;
    tsedInitGet(TSRSG_NONULL, nullptr);
    if (getPoint("Specify extrusion vector: ", v) != TSRT_NORM)
        return;
    const TsGeVector3d along(v.x, v.y, v.z);
    if (!finite(v) || along.length() < kMinSize || along.length() > 1e10) {
        fail("the extrusion vector must have a finite, non-zero length");
        return;
    }
    ENTITY* sheet = tsdbBodyHooks().extrudeCurves(curves, along);
    if (sheet == nullptr) {
        fail("the modeller could not sweep the curves");
        return;
    }
    auto* body = new TsDbBody();
    if (body->setBody(sheet) != Tsrn::eOk) {
        delete body;
        fail("cannot make the body");
        return;
    }
    appendEntity(db, body);
}

// The name of a kernel file, asked for; false when none came.
bool askKernelFile(const char* prompt, std::string& name)
{
    char buf[4096];
    const int rc = tsedGetStringB(1, prompt, buf, sizeof buf);
    if (rc != TSRT_NORM)
        return false;
    name = buf;
    if (name.empty()) {
        fail("no file name given");
        return false;
    }
    return true;
}

// Writes the bodies of the selected solids, bodies and parts to a kernel file.
void cmdAcisOut()
{
    if (requireDatabase() == nullptr)
        return;
    if (tsdbBodyHooks().writeBodies == nullptr) {
        fail("no solid modeller is loaded");
        return;
    }
    std::vector<TsDbObjectId> ids;
    if (!selectObjects(ids))
        return;
    std::vector<const ENTITY*> bodies;
    std::vector<TsDbEntity*> opened;
    for (const TsDbObjectId& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const auto* m = dynamic_cast<const TsDbModelerEntity*>(e);
        if (m != nullptr && m->body() != nullptr) {
            bodies.push_back(m->body());
            opened.push_back(e);
        } else {
            e->close();
        }
    }
    std::string name;
    Tsrn::ErrorStatus es = Tsrn::eOk;
    const bool asked = !bodies.empty() && askKernelFile("Enter kernel file name: ", name);
    if (asked)
        es = tsdbBodyHooks().writeBodies(bodies, name.c_str());
    for (TsDbEntity* e : opened)
        e->close();
    if (bodies.empty())
        fail("no 3D solid, body or part was selected");
    else if (asked && es != Tsrn::eOk)
        fail("cannot write " + name + ": " + Tsrn::errorStatusText(es));
    else if (asked)
        TsRnOutput::instance().write(std::to_string(bodies.size()) + (bodies.size() == 1 ? " body" : " bodies") +
                                     " written to " + name + ".\n");
}

// Reads the bodies of a kernel file into model space as 3D solids.
void cmdAcisIn()
{
    TsDbDatabase* db = solidContext();
    if (db == nullptr)
        return;
    if (tsdbBodyHooks().readBodies == nullptr) {
        fail("no solid modeller is loaded");
        return;
    }
    std::string name;
    if (!askKernelFile("Enter kernel file name: ", name))
        return;
    std::vector<ENTITY*> bodies;
    const Tsrn::ErrorStatus es = tsdbBodyHooks().readBodies(name.c_str(), bodies);
    if (es != Tsrn::eOk) {
        fail("cannot read " + name + ": " + Tsrn::errorStatusText(es));
        return;
    }
    for (ENTITY* body : bodies)
        appendSolid(db, body);
    TsRnOutput::instance().write(std::to_string(bodies.size()) + (bodies.size() == 1 ? " solid" : " solids") +
                                 " read from " + name + ".\n");
}

} // namespace

void registerSolidCommands()
{
    TsEdCommandStack* s = tsedRegCmds();
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "BOX", "BOX", TsRx::kModal, cmdBox);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "CYLINDER", "CYLINDER", TsRx::kModal, cmdCylinder);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "SPHERE", "SPHERE", TsRx::kModal, cmdSphere);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "SHEETEXTRUDE", "SHEETEXTRUDE", TsRx::kUsePickSet, cmdSheetExtrude);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "MASSPROP", "MASSPROP", TsRx::kUsePickSet | TsRx::kNoUndoMarker,
                  cmdMassProp);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "ACISOUT", "ACISOUT", TsRx::kUsePickSet | TsRx::kNoUndoMarker, cmdAcisOut);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "ACISIN", "ACISIN", TsRx::kModal, cmdAcisIn);
}

} // namespace HostCmd
