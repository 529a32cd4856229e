#pragma once
// The shape the adaptive integrals (volume, area at an accuracy) run over.
#include <TopoDS_Shape.hxx>

// s itself or, when a face of s is swept from a free-form curve, a copy of s with every
// face a B-spline surface. The engine's adaptive integration misjudges such swept faces
// (a closed spline extruded 10 came out 3% over at 1e-9, and the value jumped with the
// accuracy asked); over the converted copy it gives the exact value. Call inside gkr_guard.
TopoDS_Shape gkr_integrable(const TopoDS_Shape& s);
