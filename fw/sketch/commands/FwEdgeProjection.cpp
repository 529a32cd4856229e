// The edge-projection entry: picked model edges into the sketch, its free ends
// tied to them, and the loops (or the split line's path) they close.
#include "sketch/commands/FwEdgeProjection.h"

#include "app/msgfile/MessageFile.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsrn/TsUtil.h>

// Collects the sketch's free ends, projects the edges, joins them, ties the ends and then searches
// the group for profiles. The free ends are gathered before any projected node enters the group,
// so new bound points cannot be mistaken for them. Edges must exist before they are joined or
// tied, and the profile search needs all those ties in place. Without descriptors the work stops
// after the projection checks.
Fw::Status addEdgesToConsGroup(const DbRef<TsFwConstraintGroup>& group, const FwModelEdgeRepPtrArray& edges,
                               ENTITY_LIST& entities, TsFwConstrainedGeometryTsMeDbRefArray& geometry,
                               TsFwProfileDescriptorTsMePtrList* descriptors, int splitLine)
{
    TsFwConstrainedPointArray freeEnds;
    const Fw::Status ends = collectFreeSketchEnds(group, freeEnds);
    if (ends != Fw::eOk)
        return ends;
    FwEdgeProjection p;
    p.group = group;
    {
        // The scope closes this read open before the projection steps open the same group for
        // write.
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        p.L = g->matLocalToWorldTrans();
    }
    p.W = p.L.inverse();
    p.entities = &entities;
    p.geometry = &geometry;
    addEdgeGeometryToGroup(p, edges);
    joinProjectedEdges(p, freeEnds);
    const int ties = projectSketchEndsOntoEdges(p, freeEnds);
    addSingleEdgeStartPoint(p, freeEnds);
    // A split line may leave two ends untied: with 2 free ends it needs 0 ties, where any other
    // sketch needs 2.
    const int needed = static_cast<int>(freeEnds.size()) - (splitLine != 0 ? 2 : 0);
    if (ties < needed) {
        tsutPrintf("%s", messageOrDefault("\nUnable to project sketch ends to selected edges.", 153, 29));
        return Fw::eGenericError;
    }
    if (splitLine == 0 && entities.count() == 0)
        return Fw::eGenericError;
    if (descriptors == nullptr)
        return Fw::eOk;
    if (splitLine != 0) {
        const Fw::Status bounded = boundProjectedEdges(p);
        if (bounded != Fw::eOk)
            return bounded;
    }
    // The searches fill this with arrays that must be deleted here, so each exit that may hold
    // some calls release first.
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
    const auto release = [&loops]() {
        for (TsMeUGrNodeTsMeDbRefArray* loop : loops)
            delete loop;
        loops.clear();
    };
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen() || g->findProfiles(&loops, true) != Fw::eOk) {
            release();
            return Fw::eGenericError;
        }
        if (loops.empty()) {
            if (splitLine == 0)
                return Fw::eGenericError;
            // A split line may stay open: the one path between its two ends.
            TsMeUGrNodeTsMeDbRefArray terminals;
            // An open path has exactly two terminal nodes; any other number leaves no single start
            // and end to search between.
            if (g->findPathTerminalNodes(&terminals) != Fw::eOk || terminals.length() != 2) {
                release();
                return Fw::eGenericError;
            }
            // The path search's own failure is passed on as it is.
            const Fw::Status searched =
                g->findAllPaths(DbRef<TsMeUGrNode>(terminals[0].id()), DbRef<TsMeUGrNode>(terminals[1].id()), &loops);
            // Two or more paths between the terminals would leave the choice open, so exactly one
            // is accepted.
            if (searched != Fw::eOk || loops.size() != 1) {
                release();
                return searched != Fw::eOk ? searched : Fw::eGenericError;
            }
        }
    }
    for (const TsMeUGrNodeTsMeDbRefArray* loop : loops) {
        auto* descriptor = new TsFwProfileDescriptor(*loop);
        // The descriptor passes to the caller's list and is not deleted here, unlike the loop it
        // was built from.
        descriptors->push_back(descriptor);
        if (descriptor->length() > 1)
            markReversedArcs(p, *descriptor);
    }
    release();
    return Fw::eOk;
}
