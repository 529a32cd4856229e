/*
 * Changes the host's object-snap setting and user coordinate system for a while and puts both
 * back. The snap functions share one saved value and a depth counter, while each FwDimUcs keeps
 * its own copy of the UCS from its construction. sketchMatrix supplies a matrix of the sort
 * alignTo takes, and ucsPointToWorld converts points given in whatever UCS is current at the call.
 */
#include "sketch/commands/FwDimUcs.h"

#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>

namespace {
// The user's "OSMODE" while the snaps are off, and how deep the suspension is.
short gSavedOsmode = 0;
int gOsnapDepth = 0;

bool sameMatrix(const TsGeMatrix3d& a, const TsGeMatrix3d& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a(i, j) - b(i, j)) > 1e-10)
                return false;
    return true;
}
} // namespace

void suspendRunningOsnap()
{
    if (gOsnapDepth++ > 0)
        return;
    resbuf rb{};
    gSavedOsmode = tsedGetVar("OSMODE", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT ? rb.resval.rint : 0;
    rb.restype = TSRT_SHORT;
    rb.resval.rint = 0;
    tsedSetVar("OSMODE", &rb);
}

void restoreRunningOsnap()
{
    // A restore without a suspend does nothing. After two suspends the first restore lowers the
    // depth to 1 and returns; the second writes the setting.
    if (gOsnapDepth == 0 || --gOsnapDepth > 0)
        return;
    resbuf rb{};
    rb.restype = TSRT_SHORT;
    rb.resval.rint = gSavedOsmode;
    tsedSetVar("OSMODE", &rb);
}

bool sketchMatrix(const TsDbObjectId& sketch, TsGeMatrix3d& out)
{
    DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
    if (!s.isOpen())
        return false;
    DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForRead);
    if (!g.isOpen())
        return false;
    out = g->matPartInstanceTrans() * g->matLocalToWorldTrans();
    return true;
}

FwDimUcs::FwDimUcs() { tsedGetCurrentUCS(mSaved); }

void FwDimUcs::alignTo(const TsGeMatrix3d& sketch)
{
    if (sameMatrix(sketch, mSaved)) {
        restore();
        return;
    }
    // A failed call must not clear the flag, or an earlier change would never be undone.
    mChanged = fwAlignUCSToMatrix3d(sketch) == Tsrn::eOk || mChanged;
}

void FwDimUcs::restore()
{
    if (!mChanged)
        return;
    tsedSetCurrentUCS(mSaved);
    mChanged = false;
}

TsGePoint3d ucsPointToWorld(const double at[3])
{
    resbuf user{}, world{};
    user.restype = world.restype = TSRT_SHORT;
    user.resval.rint = 1;
    world.resval.rint = 0;
    double w[3] = {at[0], at[1], at[2]};
    tsedTrans(at, &user, &world, 0, w);
    return TsGePoint3d(w[0], w[1], w[2]);
}
