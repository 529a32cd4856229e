// KVMIRROR: the picked parts are mirrored in the vertical plane through two
// points of the current UCS's XY plane. Each part is transformed through its own transformBy,
// which keeps the physical body free of reflections and transforms a part at
// most once per command, however often the selection names it.
#include "fwui_kvmirror.h"

#include "part/TsFwPart.h"

#include <tsdb/TdsName.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePlane.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

bool finitePoint(const double p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

void cmdKvMirror()
{
    tds_name ss{};
    if (tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss) != TSRT_NORM)
        return;
    long n = 0;
    tsedSSLength(ss, &n);
    std::vector<TsDbObjectId> parts;
    for (long i = 0; i < n; ++i) {
        tds_name ent{};
        TsDbObjectId id;
        if (tsedSSName(ss, i, ent) != TSRT_NORM || tsdbGetObjectId(id, ent) != Tsrn::eOk)
            continue;
        TsFwPart* part = nullptr;
        if (tsdbOpenObject(part, id, TsDb::kForRead) == Tsrn::eOk) {
            parts.push_back(id);
            part->close();
        }
    }
    tsedSSFree(ss);
    if (parts.empty()) {
        tsutPrintf("\nNo part selected.\n");
        TsRnCommandRunner::fail("KVMIRROR: no part selected");
        return;
    }
    double p1[3], p2[3];
    if (tsedGetPoint(nullptr, "\nSpecify first point of mirror line: ", p1) != TSRT_NORM)
        return;
    if (tsedGetPoint(p1, "\nSpecify second point of mirror line: ", p2) != TSRT_NORM)
        return;
    // The line lies in the XY plane: its points' heights do not count.
    const TsGeVector3d along(p2[0] - p1[0], p2[1] - p1[1], 0.0);
    if (!finitePoint(p1) || !finitePoint(p2) || along.length() <= 1e-10) {
        tsutPrintf("\nThe mirror line needs two distinct points.\n");
        TsRnCommandRunner::fail("KVMIRROR: the mirror line has no length");
        return;
    }
    // The points are in the current UCS; the plane stands on its XY plane.
    TsGeMatrix3d inUcs, ucs;
    inUcs.setToMirroring(TsGePlane(TsGePoint3d(p1[0], p1[1], 0.0), along.crossProduct(TsGeVector3d(0, 0, 1))));
    if (tsedGetCurrentUCS(ucs) != Tsrn::eOk)
        ucs.setToIdentity();
    const TsGeMatrix3d m = ucs * inUcs * ucs.inverse();
    for (const TsDbObjectId& id : parts) {
        TsFwPart* part = nullptr;
        if (tsdbOpenObject(part, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        const Tsrn::ErrorStatus es = part->transformBy(m);
        part->close();
        if (es != Tsrn::eOk) {
            TsRnCommandRunner::fail(std::string("KVMIRROR: the part could not be mirrored: ") +
                                    Tsrn::errorStatusText(es));
            return;
        }
    }
}

} // namespace

void registerKvMirror(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVMIRROR", "KVMIRROR", TsRx::kModal, &cmdKvMirror);
}
