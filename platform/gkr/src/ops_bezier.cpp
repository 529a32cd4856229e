// Cubic Bezier edges (glyph outlines are made of them).
#include "engine.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Wire.hxx>

#include <gkr/api.h>

outcome api_curve_bezier(const position& p0, const position& p1, const position& p2, const position& p3, EDGE*& edge) {
    edge = nullptr;
    if (!gkr_all_finite(p0, p1, p2, p3)) return outcome(GKR_BAD_ARGUMENT);
    // A curve whose four points coincide has no length; one that comes back to its
    // start would be a closed edge of one vertex, which no outline needs.
    if (same_point(p0, p3)) return outcome(GKR_BAD_ARGUMENT);
    BODY* body = nullptr;
    outcome r = gkr_api_block([&]() -> outcome {
        TopoDS_Wire wire;
        if (int e = gkr_guard([&] {
                TColgp_Array1OfPnt poles(1, 4);
                const position* pts[] = {&p0, &p1, &p2, &p3};
                for (int i = 0; i < 4; ++i) poles(i + 1) = gp_Pnt(pts[i]->x(), pts[i]->y(), pts[i]->z());
                Handle(Geom_BezierCurve) bez = new Geom_BezierCurve(poles);
                // Kept in B-spline form, the form spline curves have everywhere in the kernel.
                Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(bez);
                BRepBuilderAPI_MakeEdge me(bs);
                if (!me.IsDone()) throw Standard_Failure("edge");
                wire = BRepBuilderAPI_MakeWire(me.Edge()).Wire();
            }))
            return outcome(e == GKR_SIGNAL ? e : GKR_GEOMETRY_FAILED);
        if (int e = gkr_check(wire)) return outcome(e);
        body = gkr_make_body(wire);
        return outcome(body ? 0 : GKR_GEOMETRY_FAILED);
    });
    if (r.ok() && body && !body->entities(GK_EDGE).empty()) edge = static_cast<EDGE*>(body->entities(GK_EDGE)[0]);
    return r;
}
