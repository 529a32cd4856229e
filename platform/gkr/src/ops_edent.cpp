// An edge against a body: where the edge crosses or touches the body's faces, from the
// engine's section of the two.
#include <gkr/api.h>
#include <gkr/warp.h>

#include "engine.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>

// Intersects an edge with a body in world space and records the points where they meet, ordered by
// straight distance from the edge's start. The section supplies the points; a separate test of the
// edge's midpoint against each solid covers an edge buried in the material. The outputs in rel are
// reset on entry.
outcome api_edent_rel(EDGE* edge, BODY* body, edge_entity_rel& rel)
{
    rel = edge_entity_rel();
    if (edge == nullptr || body == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    int err = 0;
    const TopoDS_Shape e = gkr_world_shape(edge, &err);
    if (err || e.IsNull())
        return outcome(err ? err : GKR_WRONG_TYPE);
    const TopoDS_Shape b = gkr_body_world(body, &err);
    if (err)
        return outcome(err);
    // A body without a shape is no error: rel keeps its freshly reset values.
    if (b.IsNull())
        return outcome();
    const position start = edge->start_pos();
    bool inside = false;
    int refused = 0;
    err = gkr_guard([&] {
        BRepAlgoAPI_Section section(e, b, Standard_False);
        section.SetNonDestructive(Standard_True);
        section.Build();
        // The guard's own code reports exceptions, so a section that ends without a result is
        // noted separately in refused.
        if (!section.IsDone() || section.HasErrors()) {
            refused = GKR_BOOLEAN_FAILED;
            return;
        }
        TopTools_IndexedMapOfShape verts;
        TopExp::MapShapes(section.Shape(), TopAbs_VERTEX, verts);
        for (int i = 1; i <= verts.Extent(); ++i) {
            const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(verts(i)));
            rel.crossings.push_back(position(p.X(), p.Y(), p.Z()));
        }
        // An edge wholly inside the material crosses no face but still meets the body.
        const position m = edge->mid_pos();
        for (TopExp_Explorer s(b, TopAbs_SOLID); s.More() && !inside; s.Next()) {
            BRepClass3d_SolidClassifier sc(s.Current(), gp_Pnt(m.x(), m.y(), m.z()), resabs);
            inside = sc.State() == TopAbs_IN;
        }
    });
    if (err)
        return outcome(err);
    if (refused)
        return outcome(refused);
    std::sort(rel.crossings.begin(), rel.crossings.end(), [&](const position& p, const position& q) {
        return (p - start).len() < (q - start).len();
    });
    // The code is 1 only when there is no crossing and the midpoint lies in no solid; otherwise it
    // is 0.
    rel.code = rel.crossings.empty() && !inside ? 1 : 0;
    return outcome();
}
