// Shelling a body with the engine's thick solid: one run for a wall inside or outside the
// faces, two runs (inwards and outwards, each with the same open faces) fused for a wall
// across them, so that each open face's rim stays in that face's plane.
#include "engine.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepGProp.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepTools_History.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <gkr/api.h>
#include <gkr/hollow.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Null means no callback is registered. The walls are then still paired up during a hollow, but
// nothing is called for them.
hollow_face_copy_fn g_hollow_copy = nullptr;

// The engine's thick solid of one run, normalised to a solid.
struct ThickRun {
    // Kept after the run because the operator also holds the history: Modified and Generated are
    // asked of it long after the result has been taken.
    std::unique_ptr<BRepOffset_MakeOffset> op;
    TopoDS_Shape result;
};

// A null return means there is no single solid to be had, and callers treat that as failure. A
// lone shell is closed into a solid, and a compound is accepted only if it holds exactly one solid
// or, with no solids, exactly one shell. Two solids give null rather than an arbitrary pick.
TopoDS_Shape as_solid(const TopoDS_Shape& s) {
    if (s.IsNull()) return s;
    if (s.ShapeType() == TopAbs_SOLID) return s;
    if (s.ShapeType() == TopAbs_SHELL) {
        BRepBuilderAPI_MakeSolid mk(TopoDS::Shell(s));
        return mk.IsDone() ? TopoDS_Shape(mk.Solid()) : TopoDS_Shape();
    }
    // A compound: its one solid, else its one shell made a solid.
    TopoDS_Shape solid, shell;
    int solids = 0, shells = 0;
    for (TopExp_Explorer x(s, TopAbs_SOLID); x.More(); x.Next()) solid = x.Current(), ++solids;
    if (solids == 1) return solid;
    if (solids > 1) return TopoDS_Shape();
    for (TopExp_Explorer x(s, TopAbs_SHELL); x.More(); x.Next()) shell = x.Current(), ++shells;
    return shells == 1 ? as_solid(shell) : TopoDS_Shape();
}

// The density is 1, so the mass is the volume. It is signed by face orientation, so an inside-out
// solid comes out negative.
double volume_of(const TopoDS_Shape& s) {
    GProp_GProps p;
    BRepGProp::VolumeProperties(s, p);
    return p.Mass();
}

// The sign of the offset picks the side: negative grows the wall into the body, positive outwards.
// False means the engine did not finish or its shape could not be reduced to one solid.
bool run_thick(ThickRun& run, const TopoDS_Shape& root, double offset, const std::vector<TopoDS_Face>& open,
               const std::vector<std::pair<TopoDS_Face, double>>& specific) {
    run.op = std::make_unique<BRepOffset_MakeOffset>();
    // The intersection join extends neighbouring offset faces until they meet, so corners stay
    // sharp instead of being rounded. The open faces and per-face offsets are added to the state
    // set up here, and MakeThickSolid reads both, so this order must hold.
    run.op->Initialize(root, offset, 1e-6, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Intersection);
    for (const TopoDS_Face& f : open) run.op->AddFace(f);
    // Overrides the general offset for this one face.
    for (const auto& [f, v] : specific) run.op->SetOffsetOnFace(f, v);
    run.op->MakeThickSolid(gkr_progress_range());
    if (!run.op->IsDone()) return false;
    run.result = as_solid(run.op->Shape());
    return !run.result.IsNull();
}

// What an old sub-shape became in the final result.
struct Images {
    // True when the old sub-shape itself is still part of the final result.
    bool same = false;
    std::vector<TopoDS_Shape> modified, generated;
};

// IsSame ignores orientation, so a face met both forward and reversed is stored once.
void add_unique(std::vector<TopoDS_Shape>& v, const TopoDS_Shape& s) {
    for (const TopoDS_Shape& k : v)
        if (k.IsSame(s)) return;
    v.push_back(s);
}

}  // namespace

void AcisSetNewHollowFaceAttribCopyCallbacks(hollow_face_copy_fn fn) { g_hollow_copy = fn; }
void AcisResetNewHollowFaceAttribCopyCallbacks() { g_hollow_copy = nullptr; }

// Inner is zero or negative and outer zero or positive, not both zero: -2 and 0 give a wall 2
// thick inside the faces, -1 and 1 a wall across them. Arguments are checked before any modelling
// starts, and the last three are ignored.
outcome api_hollow_body_specific(BODY* body, int open_count, FACE* const* open_faces, double inner, double outer,
                                 int inner_count, FACE* const* inner_faces, const double* inner_values,
                                 int outer_count, FACE* const* outer_faces, const double* outer_values,
                                 const position&, const position&, const void*) {
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    if (body->is_deleted() || !gkr_holds_solid(body)) return outcome(GKR_BAD_ARGUMENT);
    if (!gkr_all_finite(inner, outer) || inner > 0 || outer < 0 || (inner == 0 && outer == 0))
        return outcome(GKR_BAD_ARGUMENT);
    if (open_count < 0 || inner_count < 0 || outer_count < 0) return outcome(GKR_BAD_ARGUMENT);
    if ((open_count > 0 && !open_faces) || (inner_count > 0 && (!inner_faces || !inner_values)) ||
        (outer_count > 0 && (!outer_faces || !outer_values)))
        return outcome(GKR_NULL_ARGUMENT);
    const bool across = inner != 0 && outer != 0;
    if (across && (inner_count > 0 || outer_count > 0)) return outcome(GKR_NOT_SUPPORTED);
    // Specific offsets belong to the side being shelled and lie on that side.
    if ((inner == 0 && inner_count > 0) || (outer == 0 && outer_count > 0)) return outcome(GKR_BAD_ARGUMENT);
    // Accepts only a live face of this very body that still has a shape, so the TopoDS::Face casts
    // below never see a null one.
    auto own_face = [&](FACE* f) { return f && !f->is_deleted() && f->body() == body && !gkr_shape(f).IsNull(); };
    std::vector<TopoDS_Face> open;
    for (int i = 0; i < open_count; ++i) {
        if (!own_face(open_faces[i])) return outcome(GKR_BAD_ARGUMENT);
        open.push_back(TopoDS::Face(gkr_shape(open_faces[i])));
    }
    std::vector<std::pair<TopoDS_Face, double>> specific;
    // The checks above leave at most one side with specific offsets, so from here one set of
    // variables serves both.
    const int n = inner != 0 ? inner_count : outer_count;
    FACE* const* faces = inner != 0 ? inner_faces : outer_faces;
    const double* values = inner != 0 ? inner_values : outer_values;
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        // With an inner offset of -2, a specific value of -3 passes, while 3 or 0 is refused.
        if (!own_face(faces[i]) || !gkr_finite(v) || v == 0 || (inner != 0 ? v > 0 : v < 0))
            return outcome(GKR_BAD_ARGUMENT);
        specific.push_back({TopoDS::Face(gkr_shape(faces[i])), v});
    }

    return gkr_api_block([&]() -> outcome {
        const TopoDS_Shape root = gkr_body_root(body);
        if (root.IsNull()) return outcome(GKR_BAD_ARGUMENT);
        TopoDS_Shape result;
        BRepTools_History hist;
        std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> walls;  // (old face, wall made from it)
        // Tells a run that ended without a usable shape from an error code returned by the guard.
        bool failed = false;
        int e = gkr_guard([&] {
            std::vector<ThickRun> runs(across ? 2 : 1);
            // Outwards first: across the faces, the outer wall takes the face's own entity.
            if (across) {
                if (!run_thick(runs[0], root, outer, open, {}) || !run_thick(runs[1], root, inner, open, {})) {
                    failed = true;
                    return;
                }
            } else if (!run_thick(runs[0], root, inner != 0 ? inner : outer, open, specific)) {
                failed = true;
                return;
            }
            // Declared outside the branch because the history mapping below still queries it. Null
            // means there was a single run and nothing to map through.
            std::unique_ptr<BRepAlgoAPI_Fuse> fuse;
            if (across) {
                fuse = std::make_unique<BRepAlgoAPI_Fuse>();
                TopTools_ListOfShape args, tools;
                args.Append(runs[0].result);
                tools.Append(runs[1].result);
                fuse->SetArguments(args);
                fuse->SetTools(tools);
                // Keeps the fuse from altering its arguments, whose sub-shapes are looked up again
                // below through each run's history.
                fuse->SetNonDestructive(Standard_True);
                fuse->Build(gkr_progress_range());
                if (!fuse->IsDone() || fuse->HasErrors()) {
                    failed = true;
                    return;
                }
                // If the two walls do not join into one solid, this is null and the operation
                // fails.
                result = as_solid(fuse->Shape());
            } else {
                result = runs[0].result;
            }
            if (result.IsNull()) {
                failed = true;
                return;
            }
            // Holds every sub-shape of the result. Lookups ignore orientation, so a face reversed
            // by the shelling is still found.
            TopTools_IndexedMapOfShape in_result;
            TopExp::MapShapes(result, in_result);
            // A run's shape carried into the result (through the fuse when there is one).
            auto to_final = [&](const TopoDS_Shape& y, std::vector<TopoDS_Shape>& out) {
                if (in_result.Contains(y)) {
                    add_unique(out, y);
                    return;
                }
                // A shape that is neither in the result nor turned into something that is gets
                // dropped without a trace.
                if (fuse)
                    for (const TopoDS_Shape& m : fuse->Modified(y))
                        if (in_result.Contains(m)) add_unique(out, m);
            };
            for (TopAbs_ShapeEnum type : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE}) {
                TopTools_IndexedMapOfShape old;
                TopExp::MapShapes(root, type, old);
                // The map counts from 1 and holds an edge shared by two faces once, so each old
                // sub-shape gets one history entry.
                for (int i = 1; i <= old.Extent(); ++i) {
                    const TopoDS_Shape& s = old(i);
                    Images im;
                    im.same = in_result.Contains(s);
                    for (size_t r = 0; r < runs.size(); ++r) {
                        ThickRun& run = runs[r];
                        TopTools_IndexedMapOfShape in_run;
                        TopExp::MapShapes(run.result, in_run);
                        // A run that kept the shape as it was has no replacement to report, but
                        // the other run is still asked.
                        if (in_run.Contains(s)) continue;
                        // Across the faces the outward run carries the entities; what the
                        // inward run made of a face (its rim included) is a wall.
                        const bool wall = r > 0 && type == TopAbs_FACE;
                        for (const TopoDS_Shape& m : run.op->Modified(s)) to_final(m, wall ? im.generated : im.modified);
                    }
                    if (type == TopAbs_FACE)
                        for (ThickRun& run : runs)
                            for (const TopoDS_Shape& g : run.op->Generated(s))
                                if (g.ShapeType() == TopAbs_FACE) to_final(g, im.generated);
                    // Only faces are walls; what an edge or vertex generated is new.
                    std::vector<TopoDS_Shape> gen;
                    for (const TopoDS_Shape& g : im.generated)
                        if (g.ShapeType() == TopAbs_FACE && !g.IsSame(s)) add_unique(gen, g);
                    std::vector<TopoDS_Shape> mod;
                    for (const TopoDS_Shape& m : im.modified)
                        if (m.ShapeType() == type && !m.IsSame(s)) add_unique(mod, m);
                    // A shape still in the result keeps its own identity, so its other images
                    // count as additions and not as replacements.
                    if (im.same) {
                        for (const TopoDS_Shape& m : mod) add_unique(gen, m);
                        mod.clear();
                    } else if (mod.empty() && !gen.empty()) {
                        // A face the walls replace lives on as its first wall.
                        mod.push_back(gen.front());
                        gen.erase(gen.begin());
                    }
                    for (const TopoDS_Shape& m : mod) hist.AddModified(s, m);
                    // With neither itself nor an image left, the shape is recorded as removed.
                    if (!im.same && mod.empty()) hist.Remove(s);
                    for (const TopoDS_Shape& g : gen) {
                        // A shape reported as both modified and generated already continues the
                        // old one, so it is not listed as a wall too.
                        bool taken = false;
                        for (const TopoDS_Shape& m : mod) taken = taken || m.IsSame(g);
                        if (!taken) walls.push_back({s, g});
                    }
                }
            }
        });
        // Tested first, so that a cancelled run is reported as an interrupt even if it also left
        // an error or a failure behind.
        if (gkr_interrupted()) return outcome(GKR_INTERRUPT);
        if (e) return outcome(e == GKR_SIGNAL ? e : GKR_GEOMETRY_FAILED);
        if (failed) return outcome(GKR_GEOMETRY_FAILED);
        if (int c = gkr_check(result)) return outcome(c);
        // The cavity must be there: an inward shell is smaller than the body it hollows.
        double before = 0, after = 0;
        if (int g = gkr_guard([&] {
                before = volume_of(root);
                after = volume_of(result);
            }))
            return outcome(g);
        // Closed shelling of a cube of side 10 with inner -1 takes the volume from 1000 to 1000 -
        // 512 = 488 and passes; a result still at 1000 has no cavity and fails. The negated
        // comparisons also turn away a NaN volume. With an outer offset only the positive volume
        // is required.
        if (!(after > resabs) || (outer == 0 && !(after < before - resabs))) return outcome(GKR_GEOMETRY_FAILED);
        // The body receives the new shape only here, after the checks above have passed.
        if (int u = gkr_update_body(body, result, &hist, {body}, GKR_LOCAL_OP)) return outcome(u);
        // Runs after the update because the walls are shapes of the new result, and their entities
        // are looked up in the updated body.
        if (g_hollow_copy)
            for (const auto& [from, wall] : walls) {
                ENTITY* a = gkr_entity_of(body, from);
                ENTITY* b = gkr_entity_of(body, wall);
                // The face the wall came from lives on as itself or as the face it became.
                if (!a)
                    for (const TopoDS_Shape& m : hist.Modified(from))
                        if ((a = gkr_entity_of(body, m))) break;
                // Pairs lacking an entity on either side, or with the same entity on both, are
                // skipped, so the callback always gets two distinct entities.
                if (a && b && a != b) g_hollow_copy(a, b);
            }
        return outcome(GKR_OK);
    });
}
