/*
 * Extrudes a rectangle into a plate and cuts extruded circles from it one after another, each cut
 * working on the result of the one before. The clock covers making the faces, prisms and cuts but
 * stops before the volume is measured. A failed cut or an engine exception returns with ok false.
 */
#include "occt_plate.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <chrono>

OcctPlateRun occtPlateCuts(double w, double h, double depth, double radius, const std::vector<double>& xs,
                           const std::vector<double>& ys, double toolLength)
{
    OcctPlateRun run;
    try {
        const auto t = std::chrono::steady_clock::now();
        // The final true closes the polygon, which the face needs.
        BRepBuilderAPI_MakePolygon rect(gp_Pnt(-w / 2, -h / 2, 0), gp_Pnt(w / 2, -h / 2, 0), gp_Pnt(w / 2, h / 2, 0),
                                        gp_Pnt(-w / 2, h / 2, 0), Standard_True);
        TopoDS_Shape plate =
            BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(rect.Wire()).Face(), gp_Vec(0, 0, depth)).Shape();
        // Stops at the shorter list, so a coordinate without a partner is ignored.
        for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
            const gp_Circ c(gp_Ax2(gp_Pnt(xs[i], ys[i], 0), gp_Dir(0, 0, 1)), radius);
            const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
            // The tool starts level with the plate's underside, so for positive lengths a
            // toolLength below depth leaves a blind hole.
            const TopoDS_Shape tool =
                BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire).Face(), gp_Vec(0, 0, toolLength)).Shape();
            BRepAlgoAPI_Cut cut(plate, tool);
            if (!cut.IsDone())
                return run;
            // The next hole is cut from this shape, so the cost of later cuts includes the faces
            // already added.
            plate = cut.Shape();
        }
        run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
        GProp_GProps g;
        BRepGProp::VolumeProperties(plate, g);
        run.volume = g.Mass();
        run.ok = true;
    } catch (const Standard_Failure&) {
        run.ok = false;
    }
    return run;
}
