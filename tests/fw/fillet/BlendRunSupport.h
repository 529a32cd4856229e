#pragma once
// A fillet's blend of its target edges as its compute makes it: constant rounds
// (vertex blends where targets meet), then graph by graph the sheet, its faces
// assigned, numbered and named, and the blend completed into the body.
#include "NamingTestSupport.h"

#include "depid/ATTRIB_STAG.h"
#include "feature/localmod/FwBlendFaceNaming.h"
#include "feature/localmod/FwFilletTables.h"

#include <gkr/api.h>
#include <gkr/blend.h>

#include <functional>
#include <vector>

// The SURFACE_ID numbers the feature gave the face's surface.
inline std::vector<long> idsBy(const FACE* face, const TsDbObjectId& feature)
{
    std::vector<long> out;
    for (ATTRIB* a = find_attrib(face->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        if (static_cast<ATTRIB_STAG*>(a)->featureId().leafFeature().id() == feature)
            out.push_back(static_cast<ATTRIB_STAG*>(a)->featureId().surfaceId());
    return out;
}

// The faces of the body the feature named, with their numbers.
inline std::vector<std::pair<FACE*, long>> facesNamedBy(BODY* body, const TsDbObjectId& feature)
{
    std::vector<std::pair<FACE*, long>> out;
    for (ENTITY* e : body->entities(GK_FACE))
        for (long id : idsBy(static_cast<FACE*>(e), feature))
            out.emplace_back(static_cast<FACE*>(e), id);
    return out;
}

struct BlendRun {
    std::vector<DbRef__TsFwEdgeId> edgeIds;
    FwLocalMod::SheetNaming naming;
    double radius = 2;
    // Called with each sheet once its faces are named, before the completion.
    std::function<void(BODY*, FwLocalMod::FilletTables&)> onSheet;
    // Called once the faces are numbered, before they are named.
    std::function<void(FwLocalMod::FilletTables&)> beforeNaming;
    // Owner tags of the edges at the graph's vertices kept across the completion.
    bool keepOwnerTags = false;
    bool untagged = false;
};

inline outcome blendTargets(FwLocalMod::FilletTables& t, ENTITY_LIST targets, BlendRun& run)
{
    using namespace FwLocalMod;
    pushBlendOptions();
    outcome r = api_set_const_rounds(targets, run.radius);
    if (r.ok() && targets.iteration_count() > 1) {
        ENTITY_LIST shared;
        for (int i = 0; i < targets.count(); ++i)
            for (int j = i + 1; j < targets.count(); ++j) {
                auto* a = static_cast<EDGE*>(targets[i]);
                auto* b = static_cast<EDGE*>(targets[j]);
                for (VERTEX* v : {a->start(), a->end()})
                    if (v == b->start() || v == b->end())
                        shared.add(v);
            }
        for (int i = 0; i < shared.count() && r.ok(); ++i)
            r = api_set_vblend(static_cast<VERTEX*>(shared[i]), 1.0, 0.0, 2, 0);
    }
    while (r.ok() && targets.iteration_count() > 0) {
        EDGE* first = nullptr;
        for (int i = 0; i < targets.count() && first == nullptr; ++i)
            first = static_cast<EDGE*>(targets[i]);
        BODY* body = first->body();
        ENTITY_LIST graph;
        if (r = api_blend_graph(first, graph); !r.ok())
            break;
        BODY* sheet = nullptr;
        if (r = api_make_blend_sheet(graph, sheet); !r.ok())
            break;
        collectBlendAnnotations(t, sheet);
        const int annotated = static_cast<int>(t.edgeBlendSheet.size());
        assignProtoSheetsByAdjacency(t, static_cast<int>(t.protoBlendSheet.size()));
        assignProtoSheetsBySupport(t, targets);
        if (!t.protoBlendSheet.empty())
            assignProtoSheetsByAdjacency(t, static_cast<int>(t.protoBlendSheet.size()));
        numberEdgeBlendFaces(t, run.edgeIds, annotated);
        if (run.beforeNaming)
            run.beforeNaming(t);
        Fw::Status named = Fw::eOk;
        run.untagged = nameSheetSurfaces(sheet, t, run.naming, named) || run.untagged;
        if (run.onSheet)
            run.onSheet(sheet, t);
        BODY* wire = nullptr;
        if (r = api_make_blend_wire(sheet, body, wire); !r.ok())
            break;
        if (run.keepOwnerTags) {
            ENTITY_LIST around;
            collectEdgesAtChainVertices(graph, body, around);
            copyCurveOwnerTagsToEdges(around);
        }
        if (r = api_complete_blends(wire, sheet, body); !r.ok())
            break;
        if (run.keepOwnerTags)
            restoreCurveOwnerTags(body);
        ENTITY_LIST untagged;
        collectUntaggedFaces(body, untagged);
        for (int i = 0; i < untagged.count(); ++i)
            nameFaceFromNeighbours(static_cast<FACE*>(untagged[i]), run.naming.fillet, run.naming.parents);
        for (int i = 0; i < graph.count(); ++i)
            targets.remove(graph[i]);
    }
    popBlendOptions(Fw::eOk);
    return r;
}
