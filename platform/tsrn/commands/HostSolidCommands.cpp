// Solid commands of the host: BOX, CYLINDER and SPHERE make 3DSOLID entities whose bodies
// the solid modeller builds (through the body hooks its bridge installs).
#include "src/HostCommon.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnHost.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbBodyHooks.h>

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

} // namespace

void registerSolidCommands()
{
    TsEdCommandStack* s = tsedRegCmds();
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "BOX", "BOX", TsRx::kModal, cmdBox);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "CYLINDER", "CYLINDER", TsRx::kModal, cmdCylinder);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "SPHERE", "SPHERE", TsRx::kModal, cmdSphere);
}

} // namespace HostCmd
