// Faceting for drawing: the engine's mesher on a copy of the body's shape, so that the
// body keeps no triangulation of its own.
#include "engine.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <gkr/api.h>
#include <gkr/facets.h>

#include <cmath>

outcome api_facet_body(BODY* body, double rel_tol, body_facets& out)
{
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(rel_tol) || rel_tol <= 0 || rel_tol > 1) return outcome(GKR_BAD_ARGUMENT);
    int placed = 0;
    const TopoDS_Shape world = gkr_body_world(body, &placed);
    // Here placed holds an error code, zero when the world shape was obtained.
    if (placed) return outcome(placed);
    body_facets result;
    // A body without a shape is no error: it gives empty facets.
    if (world.IsNull()) {
        out = result;
        return outcome();
    }
    const int e = gkr_guard([&] {
        // The flags copy the geometry but not any mesh already there, so the mesher starts afresh
        // and stores its triangles on the copy.
        const TopoDS_Shape s = BRepBuilderAPI_Copy(world, true, false).Shape();
        Bnd_Box box;
        BRepBndLib::Add(s, box);
        if (box.IsVoid()) return;
        const double diag = std::sqrt(box.SquareExtent());
        // The tolerance is a fraction of the box diagonal: a 3 by 4 by 12 body has a diagonal of
        // about 13, so 0.01 allows about 0.13. The floor keeps the deflection above zero for tiny
        // shapes.
        const double deflection = std::max(diag * rel_tol, 1e-9);
        // The deflection is passed as an absolute length, with an angular limit of 0.5 radians,
        // and the meshing is not run in parallel.
        BRepMesh_IncrementalMesh mesh(s, deflection, false, 0.5, false);
        for (TopExp_Explorer fx(s, TopAbs_FACE); fx.More(); fx.Next()) {
            const TopoDS_Face& f = TopoDS::Face(fx.Current());
            TopLoc_Location loc;
            const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
            if (tri.IsNull()) continue;
            // Mesh nodes are stored in the face's own frame and need its location to reach world
            // coordinates.
            const gp_Trsf t = loc.Transformation();
            const bool reversed = f.Orientation() == TopAbs_REVERSED;
            for (int i = 1; i <= tri->NbTriangles(); ++i) {
                int n[3];
                tri->Triangle(i).Get(n[0], n[1], n[2]);
                // Triangles are wound for the surface, not the face. Swapping two corners turns
                // the winding, and so the normal computed from it below: (0,0,0), (1,0,0), (0,1,0)
                // faces +z, and -z after the swap.
                if (reversed) std::swap(n[1], n[2]);
                facet_triangle ft;
                gp_Pnt q[3];
                for (int k = 0; k < 3; ++k) {
                    q[k] = tri->Node(n[k]).Transformed(t);
                    ft.p[k] = position(q[k].X(), q[k].Y(), q[k].Z());
                }
                const gp_Vec nv = gp_Vec(q[0], q[1]).Crossed(gp_Vec(q[0], q[2]));
                if (nv.Magnitude() <= 0) continue; // a degenerate triangle shows nothing
                ft.normal = unit_vector(nv.X(), nv.Y(), nv.Z());
                result.triangles.push_back(ft);
            }
        }
        for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
            // A degenerate edge, such as the apex of a cone, has no curve in space to draw.
            if (BRep_Tool::Degenerated(edge)) continue;
            BRepAdaptor_Curve c(edge);
            // Points are taken from the exact curve with the mesh's deflection, not from the
            // mesh's own nodes.
            GCPnts_QuasiUniformDeflection pts(c, deflection);
            if (!pts.IsDone() || pts.NbPoints() < 2) continue;
            std::vector<position> line;
            for (int i = 1; i <= pts.NbPoints(); ++i) {
                const gp_Pnt p = pts.Value(i);
                line.emplace_back(p.X(), p.Y(), p.Z());
            }
            result.edges.push_back(std::move(line));
        }
    });
    if (e) return outcome(e);
    // Written only on success, so after an error the caller's facets are as they were.
    out = std::move(result);
    return outcome();
}
