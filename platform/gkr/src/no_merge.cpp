/*
 * Marks edges that are to survive the merging of faces and hands the marked ones over as engine
 * shapes. The mark is an attribute on the model edge, so a lookup by is_no_merge is all that both
 * collectors need. One collector takes a body's own shapes; the other follows them through an
 * operation, which must already be built for its history to answer.
 */
#include <gkr/no_merge.h>

#include <gkr/savres.h>
#include <gkr/topology.h>

#include "engine.h"
#include "no_merge_keep.h"

#include <BRepAlgoAPI_BooleanOperation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <unordered_set>

const gkr_type_info& NO_MERGE_ATTRIB::no_merge_type_info()
{
    static const gkr_type_info t{NO_MERGE_ATTRIB_TYPE, 3, &ATTRIB_SYS::sys_type_info(), "no_merge"};
    return t;
}
int NO_MERGE_ATTRIB::identity(int level) const { return gkr_identity(no_merge_type_info(), level); }
void NO_MERGE_ATTRIB::save(ENTITY_LIST& list) const
{
    save_begin(0);
    write_id_level("no_merge", 3);
    ATTRIB_SYS::save_common(list);
    save_end(list);
}
void NO_MERGE_ATTRIB::split_owner(ENTITY* piece)
{
    // A piece that already carries the mark gets no second one.
    if (piece && !find_attrib(piece, ATTRIB_SYS_TYPE, NO_MERGE_ATTRIB_TYPE))
        new NO_MERGE_ATTRIB(piece);
}
ENTITY* gkr_restore_no_merge()
{
    // Only the common part is read back, because save writes no data of its own after the type's
    // name and level.
    auto* a = new NO_MERGE_ATTRIB;
    a->restore_common();
    return a;
}

bool api_set_no_merge(EDGE* edge)
{
    if (!edge || edge->is_deleted())
        return false;
    // Marking an edge twice still succeeds and leaves a single attribute.
    if (!is_no_merge(edge))
        new NO_MERGE_ATTRIB(edge);
    return true;
}

bool is_no_merge(const EDGE* edge)
{
    return edge && find_attrib(edge, ATTRIB_SYS_TYPE, NO_MERGE_ATTRIB_TYPE) != nullptr;
}

void gkr_no_merge_edges(const BODY* body, TopTools_MapOfShape& keep)
{
    if (!body)
        return;
    for (ENTITY* e : body->entities(GK_EDGE))
        if (is_no_merge(static_cast<EDGE*>(e)) && !gkr_shape(e).IsNull())
            keep.Add(gkr_shape(e));
}

void gkr_no_merge_results(BRepAlgoAPI_BuilderAlgo& op, const std::vector<const BODY*>& sources,
                          TopTools_MapOfShape& keep)
{
    std::unordered_set<const void*> marked;
    for (const BODY* b : sources) {
        if (!b)
            continue;
        for (ENTITY* e : b->entities(GK_EDGE))
            if (is_no_merge(static_cast<EDGE*>(e)) && !gkr_shape(e).IsNull())
                marked.insert(gkr_shape(e).TShape().get());
    }
    if (marked.empty())
        return;
    // The arguments may be the bodies' shapes placed by a location: an edge is known by
    // its underlying shape.
    TopTools_ListOfShape all = op.Arguments();
    // Arguments() leaves out a boolean's tools, whose marked edges count as well.
    if (const auto* boolean = dynamic_cast<const BRepAlgoAPI_BooleanOperation*>(&op))
        for (const TopoDS_Shape& t : boolean->Tools())
            all.Append(t);
    for (const TopoDS_Shape& arg : all)
        for (TopExp_Explorer ex(arg, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Shape& edge = ex.Current();
            // The explorer meets an edge once for each face that shares it; the map absorbs the
            // repeats.
            if (!marked.count(edge.TShape().get()) || op.IsDeleted(edge))
                continue;
            const TopTools_ListOfShape& pieces = op.Modified(edge);
            // An empty list means the edge was not modified, so it stands for itself; an edge cut
            // in three adds its three pieces instead.
            if (pieces.IsEmpty())
                keep.Add(edge);
            for (const TopoDS_Shape& p : pieces)
                keep.Add(p);
        }
}
