/*
 * Finds the one split line in a sketch group and hands it to the caller's list as a new
 * descriptor. The group is first searched for closed loops and for chain ends, and one loop
 * without loose ends settles it. Several loops are refused; anything else goes to the part edge
 * pick, which may complete the sketch. If the pick neither succeeds nor reports unusable edges,
 * the path between the two chain ends is taken. The loop and path arrays are freed here on every
 * way out.
 */
#include "profile/TsFwSplitLine.h"

#include "profile/FwPartEdgePick.h"
#include "profile/FwProfileKernel.h"

#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"

#include <gkr/api.h>

#include <string>

FW_DEFINE_DATABASE(TsFwSplitLine, TsFwProfile2d, "FWCLSPLTLINE")

namespace {
// Pick result that ends findSplitLine with the same message as eGenericError, with no fallback to
// the path in the sketch.
constexpr Fw::Status kEdgesDoNotClose = static_cast<Fw::Status>(5014);

// The searches fill these arrays with plain pointers that the caller must delete; clearing
// afterwards leaves no dangling entries.
void deleteLoops(TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& loops)
{
    for (auto* l : loops)
        delete l;
    loops.clear();
}
} // namespace

TsFwSplitLine::TsFwSplitLine(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                             const DbRef<TsFwConstraintGroup>& group,
                             const TsFwProfileDescriptorTsMePtrList& descriptors)
    : TsFwProfile2d(part, plane, group, descriptors)
{}

bool TsFwSplitLine::findSplitLine(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out,
                                  TsFwConstrainedGeometryTsMeDbRefArray& pickedGeometry)
{
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!g.isOpen())
        return false;
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
    if (g->findProfiles(&loops, false) != Fw::eOk) {
        deleteLoops(loops);
        return false;
    }
    TsMeUGrNodeTsMeDbRefArray ends;
    if (g->findPathTerminalNodes(&ends) != Fw::eOk) {
        deleteLoops(loops);
        return false;
    }
    // A loop with loose ends beside it does not qualify and goes on to the pick.
    if (loops.size() == 1 && ends.length() == 0 && loops[0] != nullptr) {
        out.push_back(new TsFwProfileDescriptor(*loops[0]));
        deleteLoops(loops);
        return true;
    }
    if (loops.size() >= 2) {
        deleteLoops(loops);
        FwProfile::printMessage(76, "\nThe sketch forms multiple closed split lines.", 115);
        return false;
    }
    deleteLoops(loops);
    // The pick writes the group (the edges and their ties): it must not be held open.
    g.release();
    const Fw::Status picked = FwProfile::pickPartEdgesForProfile(group, pickedGeometry, out, FwProfile::kSplitLine);
    if (picked == Fw::eOk)
        return true;
    if (picked == Fw::eGenericError || picked == kEdgesDoNotClose) {
        FwProfile::printMessage(78, "\nUnable to form split line with selected edges.", 115);
        return false;
    }
    if (ends.length() == 0) {
        FwProfile::printMessage(82, "\nNothing selected. Unable to form split line.", 115);
        return false;
    }
    if (ends.length() > 2) {
        FwProfile::printMessage(77, "\nMultiply split lines detected.", 115);
        return false;
    }
    // One end cannot bound a path; this case fails without a message.
    if (ends.length() == 1)
        return false;
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray paths;
    // The group was released for the pick, so it has to be opened again before the path search.
    if (g.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    const Fw::Status st = g->findAllPaths(ends[0], ends[1], &paths);
    bool found = false;
    if (st == Fw::eOk && paths.size() == 1 && paths[0] != nullptr) {
        // The node list is made cyclic by repeating its first node: n0, n1, n2 becomes n0, n1, n2,
        // n0.
        TsMeUGrNodeTsMeDbRefArray path = *paths[0];
        path.append(path[0]);
        out.push_back(new TsFwProfileDescriptor(path));
        found = true;
    } else if (st == Fw::eOk) {
        FwProfile::printMessage(77, "\nMultiply split lines detected.", 115);
    }
    deleteLoops(paths);
    return found;
}

int TsFwSplitLine::selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out)
{
    TsFwConstrainedGeometryTsMeDbRefArray picked;
    return findSplitLine(group, out, picked) ? 1 : 0;
}

TsMeDBString TsFwSplitLine::userName() const { return FwProfile::resourceOrDefault(1970, "Split Line").c_str(); }

const char* TsFwSplitLine::uiName() const
{
    // Static, so that the returned pointer stays valid after the call; the resource is read once,
    // at the first call.
    static const std::string name = FwProfile::resourceOrDefault(1905, "SplitLine");
    return name.c_str();
}

std::string TsFwSplitLine::partListing() const
{
    std::string out = "Split line " + objectId().handle().toString() + ":";
    // An open path leaves its group with two chain ends; a loop leaves none.
    bool open = false;
    {
        DbRef<TsFwConstraintGroup> g(refConstraintGroup().id(), TsDb::kForRead);
        TsMeUGrNodeTsMeDbRefArray ends;
        open = g.isOpen() && g->findPathTerminalNodes(&ends) == Fw::eOk && ends.length() == 2;
    }
    for (const TsFwProfileDescriptor* d : ptrlstProfiles()) {
        // The node list mixes points and curves; a loop of four lines and their four corner points
        // counts as "4 curves".
        const TsFwConstrainedGeometryTsMeDbRefArray& nodes = d->geometry();
        int curves = 0;
        for (int i = 0; i < nodes.length(); ++i)
            curves += TsFwConstrainedPoint::cast(tsmePeekObject(nodes[i].id())) == nullptr ? 1 : 0;
        out += " one " + std::string(open ? "open path" : "closed loop") + " of " + std::to_string(curves) +
               (curves == 1 ? " curve;" : " curves;");
    }
    // Only a list with descriptors ends in a semicolon; without any, the text keeps its closing
    // colon.
    if (out.back() == ';')
        out.back() = '.';
    return out;
}
