// Faces on spheres, cones and tori made from data; the face check; regularising a
// body; plane slices; points along a curve.
#include "engine.h"
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools_History.hxx>
#include <TopTools_ListOfShape.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <BRepTools.hxx>
#include <GeomConvert.hxx>
#include <GeomLib.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax3.hxx>
#include <gkr/api.h>
#include <gkr/sheets.h>
#include <gkr/volume_ops.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

gp_Pnt P(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
// gp_Dir throws on a vector of no length, so this is called under gkr_guard.
gp_Dir D(const vector& v) { return gp_Dir(v.x(), v.y(), v.z()); }

// A range of angles: whole when it spans 2pi or more.
bool angle_range(double& a, double& b) {
    // The end must lie above the start, so a range across zero is given as, say, 5 to 7 and not as
    // 5 to 0.7.
    if (!gkr_finite(a) || !gkr_finite(b) || b <= a) return false;
    // More than one turn would cover the surface twice. From 1 to 9 spans 8, so the end is brought
    // back to about 7.283 while the start stays.
    if (b - a >= kTwoPi) b = a + kTwoPi;
    return true;
}

// The engine face as the face of a new one-face sheet.
outcome stand_alone(const TopoDS_Face& f, FACE*& face) {
    // The face is checked before a body is made from it, and the caller's pointer is set on
    // success alone. The sheet is not handed back; it is the body that owns the returned face.
    return gkr_api_block([&]() -> outcome {
        if (int c = gkr_check(f)) return outcome(c);
        BODY* sheet = gkr_make_body(f);
        if (!sheet || sheet->entities(GK_FACE).empty()) return outcome(GKR_GEOMETRY_FAILED);
        face = static_cast<FACE*>(sheet->entities(GK_FACE)[0]);
        return outcome(0);
    });
}

// Axes at the centre along the normal, x towards `towards` (any direction across the
// normal when it runs along it).
bool axes_towards(const position& centre, const vector& normal, const vector& towards, gp_Ax3& axes) {
    // The normal must not be zero here; the callers refuse lengths under 0.5 first.
    const vector n = normal / normal.len();
    // Takes away the part along the normal: with normal (0,0,1), a direction (3,0,4) leaves
    // (3,0,0).
    vector x = towards - n * (towards % n);
    // World x serves as the stand-by unless the normal lies within about 26 degrees of it, where
    // little would be left across the normal; then world y is used. A normal of (1,0,0) gives
    // (0,1,0).
    if (x.len() <= resabs) x = std::fabs(n.x()) < 0.9 ? vector(1, 0, 0) - n * n.x() : vector(0, 1, 0) - n * n.y();
    return gkr_guard([&] { axes = gp_Ax3(P(centre), D(n), D(x)); }) == 0;
}
} // namespace

// Longitude runs round the pole and starts at world x projected across it; latitude is measured
// from the equator, positive towards the pole.
outcome api_make_spface(const position& centre, double radius, const unit_vector& pole, double lat_start,
                        double lat_end, double lon_start, double lon_end, FACE*& face) {
    face = nullptr;
    // The longitudes are tested for being finite inside angle_range, which stands last because it
    // may also shorten lon_end.
    if (!gkr_all_finite(centre, pole, radius, lat_start, lat_end) || radius <= resabs || pole.len() < 0.5 ||
        lat_end <= lat_start || !angle_range(lon_start, lon_end))
        return outcome(GKR_BAD_ARGUMENT);
    // Latitudes past a pole are cut back to it: -2 to 1 becomes about -1.571 to 1.
    const double v0 = std::max(lat_start, -kPi / 2), v1 = std::min(lat_end, kPi / 2);
    // Cutting back can leave nothing: 2 to 3 becomes 2 to 1.571 and is refused.
    if (v1 <= v0) return outcome(GKR_BAD_ARGUMENT);
    gp_Ax3 axes;
    if (!axes_towards(centre, pole, vector(1, 0, 0), axes)) return outcome(GKR_BAD_ARGUMENT);
    TopoDS_Face f;
    if (int e = gkr_guard([&] {
            Handle(Geom_SphericalSurface) s = new Geom_SphericalSurface(axes, radius);
            // The sphere's first parameter is longitude and its second latitude, hence the order.
            // Face() throws when no face could be made, and the guard turns that into an error
            // code.
            f = BRepBuilderAPI_MakeFace(s, lon_start, lon_end, v0, v1, resabs).Face();
        }))
        return outcome(e);
    return stand_alone(f, face);
}

// The length of the major axis is the base radius and its direction is where the angles start. The
// face rises from the centre along the normal up to the height; a positive sine widens it and a
// negative one narrows it.
outcome api_make_cnface(const position& centre, const unit_vector& normal, const vector& major_axis,
                        double radius_ratio, double sine_angle, double cosine_angle, double start_angle,
                        double end_angle, double height, FACE*& face) {
    face = nullptr;
    if (!gkr_all_finite(centre, normal, major_axis) ||
        !gkr_all_finite(radius_ratio, sine_angle, cosine_angle, height) || normal.len() < 0.5 ||
        major_axis.len() <= resabs || height <= resabs || !angle_range(start_angle, end_angle))
        return outcome(GKR_BAD_ARGUMENT);
    if (std::fabs(radius_ratio - 1.0) > resnor) return outcome(GKR_NOT_SUPPORTED);  // elliptic bases
    // Sine and cosine need not be exactly of unit length, as they are scaled here. The cosine must
    // stay positive, which keeps the half angle below a right angle and the divisions by c valid.
    const double len = std::hypot(sine_angle, cosine_angle);
    if (len < 0.5 || cosine_angle / len <= resnor) return outcome(GKR_BAD_ARGUMENT);
    const double s = sine_angle / len, c = cosine_angle / len, r = major_axis.len();
    // The radius at the top must stay positive: the apex lies beyond the height.
    if (r + height * s / c <= resabs) return outcome(GKR_BAD_ARGUMENT);
    gp_Ax3 axes;
    if (!axes_towards(centre, normal, major_axis, axes)) return outcome(GKR_BAD_ARGUMENT);
    TopoDS_Face f;
    if (int e = gkr_guard([&] {
            // A conical surface cannot have a half angle of zero, so straight sides are made as a
            // cylinder, whose second parameter is the height itself.
            if (std::fabs(s) <= resnor) {
                Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(axes, r);
                f = BRepBuilderAPI_MakeFace(cyl, start_angle, end_angle, 0.0, height, resabs).Face();
            } else {
                // For sine 0.6, cosine 0.8 and height 8 the side is 10 long, and the radius grows
                // by 10 * 0.6 = 6, the same as 8 * 0.6 / 0.8.
                Handle(Geom_ConicalSurface) cone = new Geom_ConicalSurface(axes, std::atan2(s, c), r);
                // The cone's second parameter runs along its side: the height over the cosine.
                f = BRepBuilderAPI_MakeFace(cone, start_angle, end_angle, 0.0, height / c, resabs).Face();
            }
        }))
        return outcome(e);
    return stand_alone(f, face);
}

outcome api_make_trface(const position& centre, const unit_vector& normal, double major_radius,
                        double minor_radius, const position& origin, double lat_start, double lat_end,
                        double lon_start, double lon_end, FACE*& face) {
    face = nullptr;
    // A tube as wide as the ring or wider is reported as not supported, even if another argument
    // is bad too: radii 5 and 5 give that code, whereas 5 and -1 count as a bad argument.
    if (!gkr_all_finite(centre, normal, origin) || !gkr_all_finite(major_radius, minor_radius) ||
        normal.len() < 0.5 || minor_radius <= resabs || major_radius <= minor_radius + resabs ||
        !angle_range(lat_start, lat_end) || !angle_range(lon_start, lon_end))
        return outcome(minor_radius > 0 && major_radius > 0 && major_radius <= minor_radius + resabs
                           ? GKR_NOT_SUPPORTED
                           : GKR_BAD_ARGUMENT);
    gp_Ax3 axes;
    // The origin sets where longitude starts. Its offset along the normal does not matter, and an
    // origin on the axis falls back to a world direction.
    if (!axes_towards(centre, normal, origin - centre, axes)) return outcome(GKR_BAD_ARGUMENT);
    TopoDS_Face f;
    if (int e = gkr_guard([&] {
            Handle(Geom_ToroidalSurface) t = new Geom_ToroidalSurface(axes, major_radius, minor_radius);
            // The torus takes the angle round its axis first and the angle round the tube second,
            // the reverse of the argument order. Both may be a whole turn.
            f = BRepBuilderAPI_MakeFace(t, lon_start, lon_end, lat_start, lat_end, resabs).Face();
        }))
        return outcome(e);
    return stand_alone(f, face);
}

// Makes a new sheet over the face's surface, lengthened by the extension. A surface that is
// already a B-spline is used to its full extent, whatever the face's own boundary cuts away.
outcome api_make_spline_face(FACE* face, double extension, FACE*& out) {
    out = nullptr;
    if (!face || face->is_deleted() || !face->body()) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(extension) || extension < 0) return outcome(GKR_BAD_ARGUMENT);
    if (!face->geometry() || face->geometry()->equation().type() != spline_type) return outcome(GKR_NOT_SUPPORTED);
    int err = 0;
    const TopoDS_Shape placed = gkr_world_shape(face, &err);
    if (err) return outcome(err);
    if (placed.IsNull()) return outcome(GKR_NOT_IN_BODY);
    TopoDS_Face f;
    if (int e = gkr_guard([&] {
            const TopoDS_Face& given = TopoDS::Face(placed);
            const Handle(Geom_Surface) s = BRep_Tool::Surface(given);
            Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(s);
            if (bs.IsNull()) {
                // Other free-form surfaces may be unbounded: their form over the face.
                double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
                // The conversion needs finite limits, so the surface is first cut to the parameter
                // rectangle that holds the face.
                BRepTools::UVBounds(given, u0, u1, v0, v1);
                bs = GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1));
            } else {
                // The copy keeps the new sheet from sharing its surface with the given face.
                bs = Handle(Geom_BSplineSurface)::DownCast(bs->Copy());
            }
            if (bs.IsNull()) throw Standard_Failure("no B-spline form");
            Handle(Geom_BoundedSurface) grown = bs;
            // An extension of resabs or less gives a face on the surface without any growth.
            if (extension > resabs) {
                // Closed directions run on round; the open ones are grown at both ends.
                const bool extendU = !bs->IsUClosed() && !bs->IsUPeriodic();
                const bool extendV = !bs->IsVClosed() && !bs->IsVPeriodic();
                for (const bool after : {true, false}) {
                    // The 1 asks for a join with continuous first derivative, and the last
                    // argument picks the far or the near end. The second direction works on the
                    // surface already grown in the first, so the corners are filled as well.
                    if (extendU) GeomLib::ExtendSurfByLength(grown, extension, 1, Standard_True, after);
                    if (extendV) GeomLib::ExtendSurfByLength(grown, extension, 1, Standard_False, after);
                }
            }
            f = BRepBuilderAPI_MakeFace(grown, resabs).Face();
        }))
        return outcome(e);
    return stand_alone(f, out);
}

// An outcome that is not ok is the normal answer for a faulty face, and the list then tells why.
// Entries can repeat, because a vertex or edge is visited once for each use in the face.
outcome api_check_face(FACE* face, std::vector<check_entry>& list) {
    list.clear();
    if (!face || face->is_deleted() || !face->body()) return outcome(GKR_NULL_ARGUMENT);
    const TopoDS_Shape& s = gkr_shape(face);
    if (s.IsNull() || !face->geometry()) {
        list.push_back({CHECK_BAD_SURFACE, face});
        return outcome(GKR_INVALID_RESULT);
    }
    // Findings are collected apart, so that the caller's list stays empty if the analysis itself
    // breaks off.
    std::vector<check_entry> found;
    const int e = gkr_guard([&] {
        BRepCheck_Analyzer analyzer(s, true);
        if (analyzer.IsValid()) return;
        // Turns an engine status into a check code and ties it to the body's entity for that
        // sub-shape, or to the face when none is found. Statuses without a case of their own count
        // as loop faults.
        const auto add = [&](const TopoDS_Shape& sub, BRepCheck_Status st) {
            ENTITY* at = gkr_entity_of(face->body(), sub);
            switch (st) {
            // Sound sub-shapes carry this status in their lists, so it must not become a finding.
            case BRepCheck_NoError: return;
            case BRepCheck_SelfIntersectingWire:
            case BRepCheck_IntersectingWires: found.push_back({CHECK_SELF_INTERSECTING, at ? at : face}); return;
            case BRepCheck_InvalidCurveOnSurface:
            case BRepCheck_InvalidCurveOnClosedSurface:
            case BRepCheck_InvalidPointOnCurveOnSurface:
            case BRepCheck_InvalidPointOnSurface:
            case BRepCheck_No3DCurve: found.push_back({CHECK_EDGE_OFF_SURFACE, at ? at : face}); return;
            case BRepCheck_NoSurface:
            case BRepCheck_InvalidPolygonOnTriangulation: found.push_back({CHECK_BAD_SURFACE, face}); return;
            case BRepCheck_BadOrientation:
            case BRepCheck_BadOrientationOfSubshape: found.push_back({CHECK_BAD_ORIENTATION, at ? at : face}); return;
            default: found.push_back({CHECK_BAD_LOOP, at ? at : face}); return;
            }
        };
        for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next())
            if (const Handle(BRepCheck_Result)& r = analyzer.Result(x.Current()); !r.IsNull())
                for (BRepCheck_ListOfStatus::Iterator it(r->Status()); it.More(); it.Next()) add(x.Current(), it.Value());
        for (TopAbs_ShapeEnum kind : {TopAbs_WIRE, TopAbs_EDGE, TopAbs_VERTEX})
            for (TopExp_Explorer x(s, kind); x.More(); x.Next())
                if (const Handle(BRepCheck_Result)& r = analyzer.Result(x.Current()); !r.IsNull()) {
                    // An edge or vertex can be sound alone and wrong on its face, so its status is
                    // read for each shape it was checked in.
                    r->InitContextIterator();
                    for (; r->MoreShapeInContext(); r->NextShapeInContext())
                        for (BRepCheck_ListOfStatus::Iterator it(r->StatusOnShape()); it.More(); it.Next())
                            add(x.Current(), it.Value());
                }
        // The analyser has already called the face invalid here, so one general entry keeps it
        // from passing as good.
        if (found.empty()) found.push_back({CHECK_BAD_LOOP, face});
    });
    if (e) return outcome(e);
    // Worst first: the fatal findings lead, in the order they were found.
    std::stable_sort(found.begin(), found.end(), [](const check_entry& a, const check_entry& b) {
        const auto fatal = [](check_code c) {
            return c == CHECK_BAD_SURFACE || c == CHECK_SELF_INTERSECTING || c == CHECK_EDGE_OFF_SURFACE;
        };
        // Pairs of the same class compare as equal, and the stable sort keeps their order: bad
        // loop, bad orientation, edge off surface becomes edge off surface, bad loop, bad
        // orientation.
        return fatal(a.code) && !fatal(b.code);
    });
    list = found;
    return outcome(list.empty() ? 0 : GKR_INVALID_RESULT);
}

// Keeps the solids of a body and drops what hangs outside them. Several solids are fused, and the
// body is cleaned after its update.
outcome api_regularise_entity(BODY* body) {
    if (!body || body->is_deleted()) return outcome(GKR_NULL_ARGUMENT);
    const TopoDS_Shape& root = gkr_body_root(body);
    if (root.IsNull()) return outcome(0);
    return gkr_api_block([&]() -> outcome {
        TopTools_ListOfShape solids;
        // The counts differ when faces lie outside the solids: a box with one loose sheet face has
        // 7 in all and 6 in its solid.
        int n_faces_all = 0, n_faces_in_solids = 0;
        if (int e = gkr_guard([&] {
                for (TopExp_Explorer x(root, TopAbs_SOLID); x.More(); x.Next()) {
                    solids.Append(x.Current());
                    for (TopExp_Explorer f(x.Current(), TopAbs_FACE); f.More(); f.Next()) ++n_faces_in_solids;
                }
                for (TopExp_Explorer f(root, TopAbs_FACE); f.More(); f.Next()) ++n_faces_all;
            }))
            return outcome(e);
        // A sheet stays a sheet; one solid without hanging faces or wires is regular.
        const bool wires = !body->entities(GK_WIRE).empty();
        if (solids.IsEmpty() || (solids.Size() == 1 && n_faces_all == n_faces_in_solids && !wires)) return outcome(0);
        // The solids alone, fused where they share faces, and the faces a cut left
        // split on one surface merged again.
        TopoDS_Shape result;
        // Stays null when a single solid is kept as it is, and the body update is then given no
        // history.
        Handle(BRepTools_History) hist;
        bool failed = false;
        if (int e = gkr_guard([&] {
                if (solids.Size() == 1) {
                    result = solids.First();
                    return;
                }
                // The fuse wants two groups, so the first solid is the argument and all the others
                // are tools in one run.
                TopTools_ListOfShape first, rest = solids;
                first.Append(rest.First());
                rest.RemoveFirst();
                BRepAlgoAPI_Fuse fuse;
                fuse.SetArguments(first);
                fuse.SetTools(rest);
                fuse.Build();
                if (!fuse.IsDone() || fuse.HasErrors()) {
                    failed = true;
                    return;
                }
                result = gkr_simplify_result(fuse, hist);
            }))
            return outcome(e);
        if (failed) return outcome(GKR_BOOLEAN_FAILED);
        outcome r(gkr_update_body(body, result, hist.get(), {body}, GKR_BOOLEAN));
        if (!r.ok()) return r;
        return api_clean_body(body);
    });
}

// Slices with a temporary plane sheet that lives just for this call.
outcome api_planar_slice(BODY* body, const position& root, const unit_vector& normal, BODY*& wire_body) {
    wire_body = nullptr;
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_all_finite(root, normal) || normal.len() < 0.5) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        BODY* sheet = nullptr;
        outcome r = api_make_plane_sheet(root, normal, sheet);
        if (!r.ok()) return r;
        r = api_slice(body, sheet, normal, wire_body);
        // The sheet goes whether or not the slice worked; r still holds the outcome of the slice.
        api_del_entity(sheet);
        return r;
    });
}

// Both arrays are the caller's and need room for max_points entries; params may be null.
// Parameters must rise from t0 to t1.
outcome api_facet_curve(const curve& c, double t0, double t1, double tol, int max_points, int& count,
                        position pts[], double params[]) {
    count = 0;
    if (!pts) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_all_finite(t0, t1, tol) || tol <= 0 || max_points < 2 || t1 <= t0) return outcome(GKR_BAD_ARGUMENT);
    const Geom_Curve* g = gkr_engine_curve(c);
    if (!g) return outcome(GKR_NULL_ARGUMENT);
    return outcome(gkr_guard([&] {
        // The handle counts references inside the curve object, so wrapping the raw pointer adds
        // one for a while. The cast is there for the handle's type; the curve is only read.
        GeomAdaptor_Curve a(Handle(Geom_Curve)(const_cast<Geom_Curve*>(g)), t0, t1);
        GCPnts_QuasiUniformDeflection d(a, tol);
        if (!d.IsDone() || d.NbPoints() < 2) throw Standard_Failure("curve facets");
        // When the tolerance asks for more points than fit, the first ones are kept: 40 points
        // with room for 25 give a count of 25 and stop short of t1.
        const int n = std::min(d.NbPoints(), max_points);
        // The engine numbers its points from 1, the arrays from 0.
        for (int i = 1; i <= n; ++i) {
            const gp_Pnt p = d.Value(i);
            pts[i - 1] = position(p.X(), p.Y(), p.Z());
            if (params) params[i - 1] = d.Parameter(i);
        }
        // Set last, so a failure on the way leaves the count at 0 even if some points were
        // written.
        count = n;
    }));
}
