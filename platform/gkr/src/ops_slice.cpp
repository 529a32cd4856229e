// Slicing a body with a sheet into a wire body whose coedges name the faces they
// came from, and the planar sheet the slicing is usually done with.
#include "engine.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <gkr/api.h>
#include <gkr/intersect.h>

#include <utility>
#include <vector>

namespace {

// Half the side of the square that stands for an unbounded planar sheet.
constexpr double kSheetHalfSize = 1e6;

// The plane of a sheet made of one planar face, in the given coordinates.
bool single_plane(const TopoDS_Shape& sheet, gp_Pln& plane) {
    TopExp_Explorer faces(sheet, TopAbs_FACE);
    if (!faces.More()) return false;
    const TopoDS_Face face = TopoDS::Face(faces.Current());
    faces.Next();
    if (faces.More()) return false;
    Handle(Geom_Plane) p = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
    if (p.IsNull()) return false;
    plane = p->Pln();  // the face's location is already applied by the surface query
    return true;
}

}  // namespace

outcome api_make_plane_sheet(const position& root, const unit_vector& normal, BODY*& sheet) {
    sheet = nullptr;
    if (!gkr_all_finite(root, normal) || normal.len() < 0.5) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape face;
        if (int e = gkr_guard([&] {
                const gp_Pln plane(gp_Pnt(root.x(), root.y(), root.z()), gp_Dir(normal.x(), normal.y(), normal.z()));
                face = BRepBuilderAPI_MakeFace(plane, -kSheetHalfSize, kSheetHalfSize, -kSheetHalfSize, kSheetHalfSize)
                           .Face();
            }))
            return outcome(e);
        sheet = gkr_make_body(face);
        return outcome(sheet ? 0 : GKR_GEOMETRY_FAILED);
    });
}

outcome api_slice(BODY* body, BODY* sheet, const unit_vector& normal, BODY*& wire_body) {
    wire_body = nullptr;
    if (!body || !sheet) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(normal)) return outcome(GKR_BAD_ARGUMENT);
    if (body->entities(GK_FACE).empty() || sheet->entities(GK_FACE).empty()) return outcome(GKR_WRONG_TYPE);
    return gkr_api_block([&]() -> outcome {
        // The crossing is made in the body's own coordinates: the sheet is brought there.
        int err = 0;
        TopoDS_Shape cutter = gkr_body_world(sheet, &err);
        if (err) return outcome(err);
        if (const transf* t = body->transform()) {
            cutter = gkr_placed(cutter, t->inverse(), &err);
            if (err) return outcome(err);
        }
        TopoDS_Compound wires;
        std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> made_by;  // section edge -> body face
        bool empty = false;
        if (int e = gkr_guard([&] {
                const TopoDS_Shape& solid = gkr_body_root(body);
                gp_Pln plane;
                // A single planar face stands for its whole plane.
                BRepAlgoAPI_Section section = single_plane(cutter, plane) ? BRepAlgoAPI_Section(solid, plane, false)
                                                                          : BRepAlgoAPI_Section(solid, cutter, false);
                section.ComputePCurveOn1(Standard_True);
                section.Approximation(Standard_True);
                section.Build();
                if (!section.IsDone()) throw Standard_Failure("section failed");
                // A crossing along an edge of the body (a seam, say) has no face of its own
                // from the engine: it is the body's edge, named by its face when it has one.
                TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
                TopExp::MapShapesAndAncestors(solid, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
                Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
                for (TopExp_Explorer x(section.Shape(), TopAbs_EDGE); x.More(); x.Next()) {
                    edges->Append(x.Current());
                    TopoDS_Shape face;
                    if (section.HasAncestorFaceOn1(x.Current(), face)) {
                        made_by.emplace_back(x.Current(), face);
                    } else if (const int i = facesOfEdge.FindIndex(x.Current())) {
                        TopTools_MapOfShape distinct;
                        for (const TopoDS_Shape& f : facesOfEdge(i)) distinct.Add(f);
                        if (distinct.Extent() == 1) made_by.emplace_back(x.Current(), facesOfEdge(i).First());
                    }
                }
                if (edges->IsEmpty()) {
                    empty = true;
                    return;
                }
                Handle(TopTools_HSequenceOfShape) chained;
                ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, resabs, Standard_False, chained);
                BRep_Builder builder;
                builder.MakeCompound(wires);
                for (int i = 1; i <= chained->Length(); ++i) builder.Add(wires, chained->Value(i));
            }))
            return outcome(e);
        if (empty) return outcome(GKR_EMPTY_RESULT);
        wire_body = gkr_make_body(wires);
        if (!wire_body) return outcome(GKR_GEOMETRY_FAILED);
        if (const transf* t = body->transform()) wire_body->gkr_set_transf(t);
        for (ENTITY* c : wire_body->entities(GK_COEDGE)) {
            auto* coedge = static_cast<COEDGE*>(c);
            const TopoDS_Shape& edge = gkr_shape(coedge->edge());
            for (const auto& [section_edge, face] : made_by)
                if (section_edge.IsSame(edge)) {
                    new ATTRIB_INTCOED(coedge, gkr_cast<FACE>(gkr_entity_of(body, face)));
                    break;
                }
        }
        return outcome(0);
    });
}

bool pointOnEdge(EDGE* edge, const position& p, double tol) {
    if (!edge || !gkr_finite(p) || !gkr_finite(tol) || gkr_shape(edge).IsNull()) return false;
    bool on = false;
    gkr_guard([&] {
        const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(p.x(), p.y(), p.z())).Shape();
        BRepExtrema_DistShapeShape dist(vertex, gkr_shape(edge));
        on = dist.IsDone() && dist.Value() <= tol;
    });
    return on;
}
