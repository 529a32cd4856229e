// The bend: the body is split at the planes bounding the bend zone, the zone is rebuilt
// as a revolution of its section about the bend axis, the part beyond it moved rigidly,
// and the pieces fused again. The engine's histories carry the faces' entities through.
#include <gkr/api.h>
#include <gkr/warp.h>

#include "engine.h"
#include "splitter.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// A face counts as parallel to the bend side when its normal is square to it within this.
constexpr double kSquare = 1e-7;

gp_Pnt P(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
gp_Dir D(const unit_vector& v) { return gp_Dir(v.x(), v.y(), v.z()); }

// One bent side: what lies along w from root on, bent by angle over width about the
// axis line (centre, turn) where turn x (-direction) = w.
struct Side {
    gp_Dir w;
    gp_Ax1 turn;
    double angle = 0;
    double width = 0;
    std::vector<TopoDS_Shape> pieces; // selected pieces of the first split
};

double volume_of(const TopoDS_Shape& s)
{
    GProp_GProps g;
    BRepGProp::VolumeProperties(s, g);
    return g.Mass();
}
double area_of(const TopoDS_Shape& s)
{
    GProp_GProps g;
    BRepGProp::SurfaceProperties(s, g);
    return g.Mass();
}
gp_Pnt centre_of(const TopoDS_Shape& solid)
{
    GProp_GProps g;
    BRepGProp::VolumeProperties(solid, g);
    return g.CentreOfMass();
}
double along(const gp_Pnt& p, const gp_Pnt& root, const gp_Dir& d) { return gp_Vec(root, p).Dot(gp_Vec(d)); }

// What a history makes of a shape: nothing when removed, its images, else itself.
std::vector<TopoDS_Shape> images(const Handle(BRepTools_History) & h, const TopoDS_Shape& s)
{
    if (h.IsNull())
        return {s};
    if (h->IsRemoved(s))
        return {};
    const TopTools_ListOfShape& m = h->Modified(s);
    if (m.IsEmpty())
        return {s};
    return std::vector<TopoDS_Shape>(m.begin(), m.end());
}

// A planar face of the side's cutting plane at offset s along w.
bool on_cut(const TopoDS_Face& f, const gp_Pnt& root, const gp_Dir& w, double s)
{
    BRepAdaptor_Surface a(f, Standard_False);
    if (a.GetType() != GeomAbs_Plane || std::fabs(std::fabs(a.Plane().Axis().Direction().Dot(w)) - 1) > kSquare)
        return false;
    return std::fabs(along(a.Plane().Location(), root, w) - s) < 10 * resabs;
}

// Splits the shapes at the plane through origin normal to n (a face spanning box).
TopoDS_Shape split(const std::vector<TopoDS_Shape>& shapes, const gp_Pnt& origin, const gp_Dir& n, double span,
                   Handle(BRepTools_History) & hist, int& refused)
{
    TopTools_ListOfShape args, tools;
    for (const TopoDS_Shape& s : shapes)
        args.Append(s);
    tools.Append(BRepBuilderAPI_MakeFace(gp_Pln(origin, n), -span, span, -span, span).Face());
    TopoDS_Shape pieces;
    if (!gkr_split(args, tools, pieces, hist))
        refused = GKR_BOOLEAN_FAILED;
    return pieces;
}

// The faces of the result that the given made faces became.
std::vector<FACE*> final_faces(BODY* body, const Handle(BRepTools_History) & fuse, const TopoDS_Shape& made)
{
    std::vector<FACE*> v;
    for (const TopoDS_Shape& f : images(fuse, made))
        if (FACE* e = gkr_cast<FACE>(gkr_entity_of(body, f)))
            if (std::find(v.begin(), v.end(), e) == v.end())
                v.push_back(e);
    return v;
}

void add_unique(std::vector<FACE*>& to, const std::vector<FACE*>& from)
{
    for (FACE* f : from)
        if (std::find(to.begin(), to.end(), f) == to.end())
            to.push_back(f);
}

ENTITY* member_of(const std::vector<FACE*>& faces)
{
    if (faces.empty())
        return nullptr;
    if (faces.size() == 1)
        return faces.front();
    auto* list = new EE_LIST;
    gkr_note_created(list);
    for (FACE* f : faces)
        list->add(f);
    return list;
}

struct Bend {
    gp_Pnt root;
    gp_Dir axis, dir;
    double radius = 0;
    std::vector<gp_Pnt> points;
    std::vector<Side> sides;

    // Pieces made by the bend, with the history from the body's root to them.
    std::vector<TopoDS_Shape> out;
    Handle(BRepTools_History) hist = new BRepTools_History;
    // Per zone piece face and moved face: where it came from (a face of the first split).
    Handle(BRepTools_History) first_split;
    std::vector<Handle(BRepTools_History)> zone_splits;
    TopTools_DataMapOfShapeShape zone_of, moved_of; // split face -> what it became
    double expected = 0; // volume of the pieces put back

    int run(const TopoDS_Shape& body_root)
    {
        Bnd_Box box;
        BRepBndLib::Add(body_root, box);
        if (box.IsVoid())
            return GKR_GEOMETRY_FAILED;
        const double span = 2 * std::sqrt(box.SquareExtent()) + 10 * radius + 1;
        int refused = 0;
        Handle(BRepTools_History) h1;
        const gp_Dir w0 = sides.front().w;
        const TopoDS_Shape first = split({body_root}, root, w0, span, h1, refused);
        if (refused)
            return refused;
        merge(h1);
        first_split = h1;
        for (TopExp_Explorer s(first, TopAbs_SOLID); s.More(); s.Next()) {
            const double at = along(centre_of(s.Current()), root, w0);
            Side* side = at > 0 ? &sides[0] : sides.size() > 1 ? &sides[1] : nullptr;
            if (side && holds_point(s.Current()))
                side->pieces.push_back(s.Current());
            else
                keep(s.Current());
        }
        bool any = false;
        for (Side& side : sides) {
            if (side.pieces.empty())
                continue;
            any = true;
            if (int e = bend_side(side, span))
                return e;
        }
        return any ? 0 : GKR_GEOMETRY_FAILED;
    }

    void merge(const Handle(BRepTools_History) & h)
    {
        if (!h.IsNull())
            hist->Merge(h);
    }

    void annotate(BODY* body, const TopoDS_Shape& body_root, const Handle(BRepTools_History) & fuse) const
    {
        TopTools_IndexedMapOfShape old_faces;
        TopExp::MapShapes(body_root, TopAbs_FACE, old_faces);
        for (int i = 1; i <= old_faces.Extent(); ++i) {
            std::vector<TopoDS_Shape> pieces = images(first_split, old_faces(i));
            for (const Handle(BRepTools_History) & h : zone_splits) {
                std::vector<TopoDS_Shape> next;
                for (const TopoDS_Shape& f : pieces)
                    for (const TopoDS_Shape& g : images(h, f))
                        next.push_back(g);
                pieces = next;
            }
            std::vector<FACE*> zone, moved;
            for (const TopoDS_Shape& f : pieces) {
                if (zone_of.IsBound(f))
                    add_unique(zone, final_faces(body, fuse, zone_of.Find(f)));
                else if (moved_of.IsBound(f))
                    add_unique(moved, final_faces(body, fuse, moved_of.Find(f)));
            }
            if (zone.empty())
                continue;
            // A zone face merged with its moved neighbour is a zone face only.
            for (FACE* z : zone)
                moved.erase(std::remove(moved.begin(), moved.end(), z), moved.end());
            gkr_annotate_by_kernel(zone.front(), new WARP_ANNO_FACE(member_of(zone), member_of(moved)));
        }
    }

    bool holds_point(const TopoDS_Shape& solid) const
    {
        for (const gp_Pnt& p : points) {
            BRepClass3d_SolidClassifier sc(solid, p, 10 * resabs);
            if (sc.State() == TopAbs_IN || sc.State() == TopAbs_ON)
                return true;
        }
        return false;
    }

    void keep(const TopoDS_Shape& piece)
    {
        out.push_back(piece);
        expected += volume_of(piece);
    }

    int bend_side(Side& side, double span)
    {
        int refused = 0;
        Handle(BRepTools_History) h2;
        const gp_Pnt far_origin = root.Translated(gp_Vec(side.w) * side.width);
        const TopoDS_Shape cut = split(side.pieces, far_origin, side.w, span, h2, refused);
        if (refused)
            return refused;
        merge(h2);
        zone_splits.push_back(h2);
        gp_Trsf shift, turn;
        shift.SetTranslation(gp_Vec(side.w) * -side.width);
        turn.SetRotation(side.turn, side.angle);
        const gp_Trsf rigid = turn.Multiplied(shift);
        Handle(BRepTools_History) h3 = new BRepTools_History;
        for (TopExp_Explorer s(cut, TopAbs_SOLID); s.More(); s.Next()) {
            const TopoDS_Shape& piece = s.Current();
            if (along(centre_of(piece), root, side.w) > side.width) {
                BRepBuilderAPI_Transform move(piece, rigid, Standard_True);
                const TopoDS_Shape moved = move.Shape();
                for (TopAbs_ShapeEnum t : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE}) {
                    TopTools_IndexedMapOfShape subs;
                    TopExp::MapShapes(piece, t, subs);
                    for (int i = 1; i <= subs.Extent(); ++i) {
                        const TopoDS_Shape m = move.ModifiedShape(subs(i));
                        h3->AddModified(subs(i), m);
                        if (t == TopAbs_FACE)
                            moved_of.Bind(subs(i), m);
                    }
                }
                out.push_back(moved);
                expected += volume_of(piece);
            } else if (int e = revolve(side, piece, h3)) {
                return e;
            }
        }
        merge(h3);
        return 0;
    }

    // The zone piece as the revolution of its section at the first cut.
    int revolve(const Side& side, const TopoDS_Shape& piece, Handle(BRepTools_History) & h3)
    {
        std::vector<TopoDS_Face> start;
        double start_area = 0;
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(piece, TopAbs_FACE, faces);
        for (int i = 1; i <= faces.Extent(); ++i) {
            const TopoDS_Face& f = TopoDS::Face(faces(i));
            if (on_cut(f, root, side.w, 0)) {
                start.push_back(f);
                start_area += area_of(f);
                continue;
            }
            if (on_cut(f, root, side.w, side.width))
                continue;
            BRepAdaptor_Surface a(f, Standard_False);
            if (a.GetType() != GeomAbs_Plane || std::fabs(a.Plane().Axis().Direction().Dot(side.w)) > kSquare)
                return GKR_NOT_SUPPORTED;
        }
        // A prism along w over the whole width, else the body ends or steps inside the zone.
        const double v = volume_of(piece);
        if (start.empty() || std::fabs(start_area * side.width - v) > 1e-6 * std::max(v, 1.0))
            return GKR_NOT_SUPPORTED;
        // Material at the axis or beyond would pass through it.
        TopTools_IndexedMapOfShape verts;
        TopExp::MapShapes(piece, TopAbs_VERTEX, verts);
        for (int i = 1; i <= verts.Extent(); ++i)
            if (along(BRep_Tool::Pnt(TopoDS::Vertex(verts(i))), root, dir) >= radius - resabs)
                return GKR_GEOMETRY_FAILED;
        TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
        TopExp::MapShapesAndAncestors(piece, TopAbs_EDGE, TopAbs_FACE, edge_faces);
        for (const TopoDS_Face& cap : start) {
            BRepPrimAPI_MakeRevol rev(cap, side.turn, side.angle, Standard_True);
            if (!rev.IsDone())
                return GKR_GEOMETRY_FAILED;
            // Each side face of the prism holds one edge of the section: it becomes the
            // face that edge sweeps.
            for (TopExp_Explorer e(cap, TopAbs_EDGE); e.More(); e.Next()) {
                const TopTools_ListOfShape& gen = rev.Generated(e.Current());
                if (gen.IsEmpty() || !edge_faces.Contains(e.Current()))
                    continue;
                for (const TopoDS_Shape& f : edge_faces.FindFromKey(e.Current()))
                    if (!f.IsSame(cap)) {
                        h3->AddModified(f, gen.First());
                        zone_of.Bind(f, gen.First());
                    }
            }
            out.push_back(rev.Shape());
            expected += volume_of(rev.Shape());
        }
        return 0;
    }
};

} // namespace

WARP_ANNO_FACE::WARP_ANNO_FACE(ENTITY* zone_faces, ENTITY* moved_faces) { members_ = {zone_faces, moved_faces}; }
const gkr_type_info& WARP_ANNO_FACE::warp_face_type_info()
{
    static const gkr_type_info t{WARP_ANNO_FACE_TYPE, 2, &ANNOTATION::annotation_type_info(), "warp_anno_face"};
    return t;
}
int WARP_ANNO_FACE::identity(int level) const { return gkr_identity(type_info(), level); }

outcome api_bend_entity(BODY* body, const position& root, const unit_vector& axis, const unit_vector& direction,
                        double radius, double angle, double width, int centre, int n, const position points[])
{
    if (body == nullptr || points == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_all_finite(root, axis, direction, radius, angle, width) || n <= 0)
        return outcome(GKR_BAD_ARGUMENT);
    for (int i = 0; i < n; ++i)
        if (!gkr_finite(points[i]))
            return outcome(GKR_BAD_ARGUMENT);
    if (radius <= resabs || angle <= 0 || angle > kTwoPi + resnor)
        return outcome(GKR_BAD_ARGUMENT);
    const vector a(axis.x(), axis.y(), axis.z()), d(direction.x(), direction.y(), direction.z());
    if (a.len() < 0.5 || d.len() < 0.5 || std::fabs(a % d) > resnor)
        return outcome(GKR_BAD_ARGUMENT);
    const double zone = radius * angle;
    if (width > 0 && std::fabs(width - zone) > resabs)
        return outcome(GKR_BAD_ARGUMENT);
    if (!gkr_holds_solid(body))
        return outcome(GKR_WRONG_TYPE);

    // Model space into the body's own coordinates.
    const transf* bt = body->transform();
    const transf to_body = bt ? bt->inverse() : transf();
    Bend b;
    b.root = P(root * to_body);
    b.axis = D(axis * to_body);
    b.dir = D(direction * to_body);
    b.radius = radius;
    for (int i = 0; i < n; ++i)
        b.points.push_back(P(points[i] * to_body));
    const gp_Pnt bend_centre = b.root.Translated(gp_Vec(b.dir) * radius);
    const double part = centre ? 0.5 : 1.0;
    for (int s = 0; s < (centre ? 2 : 1); ++s) {
        const gp_Dir along_axis = s == 0 ? b.axis : b.axis.Reversed();
        Side side;
        side.w = along_axis.Crossed(b.dir);
        side.turn = gp_Ax1(bend_centre, along_axis.Reversed());
        side.angle = angle * part;
        side.width = zone * part;
        b.sides.push_back(side);
    }

    return gkr_api_block([&]() -> outcome {
        const TopoDS_Shape body_root = gkr_body_root(body);
        if (body_root.IsNull())
            return outcome(GKR_NULL_ARGUMENT);
        int solids_before = 0;
        for (TopExp_Explorer s(body_root, TopAbs_SOLID); s.More(); s.Next())
            ++solids_before;
        int refused = 0;
        TopoDS_Shape result;
        Handle(BRepTools_History) fuse_hist;
        const int err = gkr_guard([&] {
            if ((refused = b.run(body_root)) != 0)
                return;
            if (b.out.size() == 1) {
                result = b.out.front();
                fuse_hist = new BRepTools_History;
            } else {
                BRepAlgoAPI_Fuse fuse;
                TopTools_ListOfShape args, tools;
                args.Append(b.out.front());
                for (size_t i = 1; i < b.out.size(); ++i)
                    tools.Append(b.out[i]);
                fuse.SetArguments(args);
                fuse.SetTools(tools);
                fuse.SetNonDestructive(Standard_True);
                fuse.Build(gkr_progress_range());
                if (!fuse.IsDone() || fuse.HasErrors()) {
                    refused = GKR_BOOLEAN_FAILED;
                    return;
                }
                result = gkr_simplify_result(fuse, fuse_hist);
            }
            // Pieces that run into one another (a zone folding through itself, a flange
            // turned back into the part) lose volume in the fusion: refused.
            const double v = volume_of(result);
            if (std::fabs(v - b.expected) > 1e-6 * std::max(b.expected, 1.0)) {
                refused = GKR_GEOMETRY_FAILED;
                return;
            }
            int solids_after = 0;
            for (TopExp_Explorer s(result, TopAbs_SOLID); s.More(); s.Next())
                ++solids_after;
            if (solids_after != solids_before) {
                refused = GKR_GEOMETRY_FAILED;
                return;
            }
            gkr_store_plane_pcurves(result);
            b.hist->Merge(fuse_hist);
        });
        if (gkr_interrupted())
            return outcome(GKR_INTERRUPT);
        if (err)
            return outcome(err == GKR_SIGNAL ? err : GKR_GEOMETRY_FAILED);
        if (refused)
            return outcome(refused);
        if (gkr_check(result) != 0 || gkr_check_finite(result) != 0)
            return outcome(GKR_GEOMETRY_FAILED);
        if (int e = gkr_update_body(body, result, b.hist.get(), {body}, GKR_LOCAL_OP))
            return outcome(e);

        // One annotation per face of the body that was bent: its zone faces, and the
        // faces beyond the zone that came from it.
        return outcome(gkr_guard([&] { b.annotate(body, body_root, fuse_hist); }));
    });
}

outcome api_mk_ed_line(const position& a, const position& b, EDGE*& edge) { return api_curve_line(a, b, edge); }
