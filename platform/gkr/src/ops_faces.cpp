// Planar faces made from data (a disc, a parallelogram) and sheets made of such faces.
#include "engine.h"
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gkr/api.h>
#include <gkr/sheets.h>

#include <cmath>

namespace {
// The face as a new one-face sheet, its normal along `normal`.
outcome stand_alone(TopoDS_Face f, const vector& normal, FACE*& face) {
    return gkr_api_block([&]() -> outcome {
        if (int e = gkr_guard([&] {
                // The plane's axis ignores the face's orientation, so a reversed face has to turn
                // it before it is compared with the wanted normal.
                gp_Dir n = BRepAdaptor_Surface(f).Plane().Axis().Direction();
                if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
                if (n.Dot(gp_Dir(normal.x(), normal.y(), normal.z())) < 0) f.Reverse();
            }))
            return outcome(e);
        // The shape is checked before a body is made of it, so a bad face leaves no body behind.
        if (int c = gkr_check(f)) return outcome(c);
        BODY* sheet = gkr_make_body(f);
        if (!sheet || sheet->entities(GK_FACE).empty()) return outcome(GKR_GEOMETRY_FAILED);
        face = static_cast<FACE*>(sheet->entities(GK_FACE)[0]);
        return outcome(0);
    });
}
} // namespace

outcome api_make_planar_disk(const position& centre, const unit_vector& normal, double radius, FACE*& face,
                             const void*) {
    // Set first, so that face is null after every refusal.
    face = nullptr;
    if (!gkr_all_finite(centre, normal) || !gkr_finite(radius) || radius <= resabs || normal.len() < 0.5)
        return outcome(GKR_BAD_ARGUMENT);
    TopoDS_Face f;
    if (int e = gkr_guard([&] {
            // Only the normal is given, so the engine picks the x direction, and with it the point
            // where the rim starts and ends.
            const gp_Ax2 axes(gp_Pnt(centre.x(), centre.y(), centre.z()), gp_Dir(normal.x(), normal.y(), normal.z()));
            const TopoDS_Edge rim = BRepBuilderAPI_MakeEdge(gp_Circ(axes, radius)).Edge();
            f = BRepBuilderAPI_MakeFace(gp_Pln(axes), BRepBuilderAPI_MakeWire(rim).Wire()).Face();
        }))
        return outcome(e);
    return stand_alone(f, normal, face);
}

outcome api_make_plface(const position& origin, const position& left, const position& right, FACE*& face) {
    face = nullptr;
    if (!gkr_all_finite(origin, left, right)) return outcome(GKR_BAD_ARGUMENT);
    const vector u = right - origin, v = left - origin;
    const vector n = u * v;
    // The cross product's length is |u||v| times the sine of the angle, so this also refuses sides
    // that are nearly parallel. With both sides 10 long, the sine must exceed resabs / 5.
    if (u.len() <= resabs || v.len() <= resabs || n.len() <= resabs * (u.len() + v.len()))
        return outcome(GKR_BAD_ARGUMENT);
    // The fourth corner: origin (0,0,0), right (2,0,0) and left (0,1,0) give (2,1,0), with n =
    // (0,0,2).
    const position far = right + v;
    TopoDS_Face f;
    if (int e = gkr_guard([&] {
            BRepBuilderAPI_MakePolygon poly;
            // This order goes counter-clockwise about n; swapping left and right would turn the
            // face over.
            for (const position* p : {&origin, &right, &far, &left}) poly.Add(gp_Pnt(p->x(), p->y(), p->z()));
            poly.Close();
            f = BRepBuilderAPI_MakeFace(poly.Wire(), true).Face();
        }))
        return outcome(e);
    return stand_alone(f, n, face);
}

outcome api_mk_by_faces(BODY* to, int n, FACE* faces[], BODY*& body) {
    body = nullptr;
    if (to) return outcome(GKR_NOT_SUPPORTED);
    if (!faces || n < 1) return outcome(GKR_NULL_ARGUMENT);
    // All faces are tested before any bodies are combined, so a refused list changes nothing.
    for (int i = 0; i < n; ++i) {
        if (!faces[i] || faces[i]->is_deleted()) return outcome(GKR_NULL_ARGUMENT);
        // Only a face standing alone is taken: a face of another body stays there.
        BODY* b = faces[i]->body();
        if (!b || b->entities(GK_FACE).size() != 1 || !b->entities(GK_WIRE).empty()) return outcome(GKR_BAD_ARGUMENT);
        // A face listed twice would have its body combined with itself.
        for (int k = 0; k < i; ++k)
            if (faces[k] == faces[i]) return outcome(GKR_BAD_ARGUMENT);
    }
    return gkr_api_block([&]() -> outcome {
        // The first face's body becomes the result and the others are combined into it in list
        // order; with n = 1 it is answered as it is. The caller's body is set only once all have
        // succeeded.
        BODY* sheet = faces[0]->body();
        for (int i = 1; i < n; ++i)
            if (outcome r = api_combine_body(faces[i]->body(), sheet); !r.ok()) return r;
        body = sheet;
        return outcome(0);
    });
}
