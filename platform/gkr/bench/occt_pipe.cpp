/*
 * Builds the spine from lines and three-point arcs, then sweeps a circular wire along it
 * repeatedly and closes each shell into a solid. Spine and profile are made before the clock
 * starts, so only the sweeps are timed. The ok flag is set last, after the volume is known; early
 * returns and engine exceptions both leave it false.
 */
#include "occt_pipe.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <chrono>
#include <cmath>

OcctPipeRun occtPipeSweeps(int pairs, double line, double radius, double circle, int repeats)
{
    OcctPipeRun run;
    // Keeps the division by repeats valid and the wire from being empty.
    if (pairs < 1 || repeats < 1)
        return run;
    try {
        BRepBuilderAPI_MakeWire path;
        gp_Pnt at(0, 0, 0);
        gp_Vec dir(1, 0, 0);
        for (int i = 0; i < pairs; ++i) {
            const gp_Pnt end = at.Translated(dir * line);
            path.Add(BRepBuilderAPI_MakeEdge(at, end).Edge());
            at = end;
            // The centre lies to the left of the direction for a left turn.
            const gp_Vec left(-dir.Y(), dir.X(), 0);
            const double side = i % 2 == 0 ? 1 : -1;
            const gp_Pnt centre = at.Translated(left * (side * radius));
            const gp_Vec newDir = left * side;
            const gp_Pnt arcEnd = centre.Translated(dir * radius);
            // The two radius vectors are equal and perpendicular, so their sum points to the arc's
            // middle. With centre (100, 20) and radius 20, the start (100, 0) and end (120, 20)
            // give about (114.14, 5.86). This point fixes which way the arc bends, for left and
            // right turns alike.
            const gp_Pnt mid =
                centre.Translated((gp_Vec(at.XYZ() - centre.XYZ()) + dir * radius).Normalized() * radius);
            path.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(at, mid, arcEnd).Value()).Edge());
            at = arcEnd;
            dir = newDir;
        }
        if (!path.IsDone())
            return run;
        const TopoDS_Wire spine = path.Wire();
        const TopoDS_Wire profile = BRepBuilderAPI_MakeWire(
            BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), circle)).Edge());
        TopoDS_Shape last;
        const auto t = std::chrono::steady_clock::now();
        for (int k = 0; k < repeats; ++k) {
            BRepOffsetAPI_MakePipeShell pipe(spine);
            // False selects the corrected Frenet frame, which does not flip where the staircase
            // changes its bend.
            pipe.SetMode(Standard_False);
            pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
            // The profile already sits at the spine's start, square to it, so neither contact nor
            // correction is asked for.
            pipe.Add(profile, Standard_False, Standard_False);
            pipe.Build();
            // MakeSolid caps the ends of the shell and needs Build to have succeeded.
            if (!pipe.IsDone() || !pipe.MakeSolid())
                return run;
            last = pipe.Shape();
        }
        run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count() / repeats;
        GProp_GProps g;
        BRepGProp::VolumeProperties(last, g);
        // The sign of the mass follows the solid's orientation; only the size matters here.
        run.volume = std::fabs(g.Mass());
        run.ok = true;
    } catch (const Standard_Failure&) {
        run.ok = false;
    }
    return run;
}
