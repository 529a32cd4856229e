// Copy, transform, delete and the booleans.
#include "engine.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Trsf.hxx>

#include <set>

#include <gkr/api.h>
#include <gkr/cut_effect.h>

outcome api_swap_body_contents(BODY* a, BODY* b) {
    if (!a || !b) return outcome(GKR_NULL_ARGUMENT);
    if (a == b) return outcome();
    return gkr_api_block([&]() -> outcome {
        a->gkr_swap_contents(b);
        return outcome();
    });
}
outcome api_copy_body(BODY* from, BODY*& copy) {
    copy = nullptr;
    if (!from) return outcome(GKR_NULL_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape s;
        if (int e = gkr_guard([&] { s = BRepBuilderAPI_Copy(gkr_body_root(from)).Shape(); })) return outcome(e);
        BODY* b = gkr_make_body(s);
        if (!b) return outcome(GKR_GEOMETRY_FAILED);
        if (from->transform()) b->gkr_set_transf(from->transform());
        // The copy has the same structure, so the orders agree kind by kind.
        for (int k = 0; k < GK_COUNT; ++k)
            if (from->entities((gkr_kind)k).size() != b->entities((gkr_kind)k).size() && k != GK_SURFACE && k != GK_CURVE)
                return outcome(GKR_GEOMETRY_FAILED);
        copy_attrib(from, b);
        for (int k = 0; k < GK_COUNT; ++k) {
            if (k == GK_SURFACE || k == GK_CURVE)
                continue;
            const auto& a = from->entities((gkr_kind)k);
            const auto& c = b->entities((gkr_kind)k);
            for (size_t i = 0; i < a.size() && i < c.size(); ++i) copy_attrib(a[i], c[i]);
        }
        // The engine copies a surface or curve once per face or edge, so a source surface
        // shared by faces has several copies: geometry is matched through its face or edge,
        // and every copy is told once.
        std::set<std::pair<ENTITY*, ENTITY*>> told;
        auto tell = [&](ENTITY* a, ENTITY* c) {
            if (a && c && told.insert({a, c}).second)
                copy_attrib(a, c);
        };
        const auto& ff = from->entities(GK_FACE);
        const auto& cf = b->entities(GK_FACE);
        for (size_t i = 0; i < ff.size(); ++i)
            tell(static_cast<FACE*>(ff[i])->geometry(), static_cast<FACE*>(cf[i])->geometry());
        const auto& fe = from->entities(GK_EDGE);
        const auto& ce = b->entities(GK_EDGE);
        for (size_t i = 0; i < fe.size(); ++i)
            tell(static_cast<EDGE*>(fe[i])->geometry(), static_cast<EDGE*>(ce[i])->geometry());
        copy = b;
        return outcome();
    });
}

namespace {
// Bakes a transform into the body's shape, entities living on through the history.
int bake_transf(BODY* b, const transf& t) {
    if (t.identity() || gkr_body_root(b).IsNull()) return 0;
    TopoDS_Shape out;
    Handle(BRepTools_History) h;
    if (int e = gkr_transform_shape(gkr_body_root(b), t, out, &h)) return e;
    return gkr_update_body(b, out, h.get(), {b}, GKR_TRANSFORM);
}
}  // namespace

outcome api_apply_transf(ENTITY* e, const transf& t) {
    auto* b = gkr_cast<BODY>(e);
    if (!b) return outcome(e ? GKR_WRONG_TYPE : GKR_NULL_ARGUMENT);
    if (!gkr_finite(t)) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        transf nt = b->transform() ? *b->transform() * t : t;
        if (gkr_rigid(nt)) {
            b->gkr_set_transf(&nt);
        } else {
            // The engine places bodies rigidly only: scale, mirror and shear go into the shape.
            if (int err = bake_transf(b, nt)) return outcome(err);
            b->gkr_set_transf(nullptr);
        }
        // Every attribute of the body is told, with the list of everything transformed.
        ENTITY_LIST all;
        all.add(b);
        for (int k = 0; k < GK_COUNT; ++k)
            for (ENTITY* x : b->entities((gkr_kind)k)) all.add(x);
        for (ENTITY* x = all.first(); x; x = all.next()) trans_attrib(x, t, &all);
        return outcome();
    });
}

outcome api_change_body_trans(BODY* b, const transf* t) {
    if (!b) return outcome(GKR_NULL_ARGUMENT);
    // A body transform that scales, mirrors or shears could not place the body.
    if (t && (!gkr_finite(*t) || !gkr_rigid(*t))) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        // The body stays where it is in model space: the shape takes old * inverse(new).
        transf old = b->transform() ? *b->transform() : transf();
        transf delta = t ? old * t->inverse() : old;
        if (int e = bake_transf(b, delta)) return outcome(e);
        b->gkr_set_transf(t && !t->identity() ? t : nullptr);
        return outcome();
    });
}

outcome api_del_entity(ENTITY* e) {
    if (!e) return outcome(GKR_NULL_ARGUMENT);
    if (e->is_deleted()) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        if (gkr_cast<BODY>(e) || dynamic_cast<ATTRIB*>(e)) {
            e->lose();
            return outcome();
        }
        // A free edge lives alone in its wire body: deleting it deletes that body.
        BODY* b = get_owning_body(e);
        if (b && b->entities(GK_EDGE).size() == 1 && b->entities(GK_FACE).empty() && b->entities(GK_EDGE)[0] == e) {
            b->lose();
            return outcome();
        }
        if (!b) {
            e->lose();
            return outcome();
        }
        return outcome(GKR_NOT_SUPPORTED);  // removing topology from inside a body
    });
}

outcome api_combine_body(BODY* from, BODY* to) {
    if (!from || !to || from == to) return outcome(GKR_NULL_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        if (outcome r = api_change_body_trans(from, to->transform()); !r.ok()) return r;
        TopoDS_Compound c;
        BRep_Builder bb;
        bb.MakeCompound(c);
        for (BODY* b : {to, from})
            for (TopoDS_Iterator it(gkr_body_root(b)); it.More(); it.Next())
                if (gkr_body_root(b).ShapeType() == TopAbs_COMPOUND) bb.Add(c, it.Value());
        for (BODY* b : {to, from})
            if (gkr_body_root(b).ShapeType() != TopAbs_COMPOUND) bb.Add(c, gkr_body_root(b));
        return outcome(gkr_update_body(to, c, nullptr, {to, from}, GKR_BOOLEAN));
    });
}

namespace {
// What a subtraction did to the blank, as far as its history tells it exactly (faces kept
// by the blank are the same engine faces; pieces and merges are in the history).
cut_effect cut_effect_of(const TopoDS_Shape& blank, const TopoDS_Shape& tool, const TopoDS_Shape& result,
                         const BRepTools_History* hist)
{
    TopTools_IndexedMapOfShape before, after;
    TopExp::MapShapes(blank, TopAbs_FACE, before);
    TopExp::MapShapes(result, TopAbs_FACE, after);
    bool same = before.Extent() == after.Extent();
    for (int i = 1; same && i <= after.Extent(); ++i)
        same = before.Contains(after(i));
    if (same)
        return CUT_EFFECT_NOTHING;
    if (!hist)
        return CUT_EFFECT_MEASURE;
    // Faces of the result that stand where the blank's boundary stood: a tool face lying
    // on the blank's boundary shares one of them.
    TopTools_MapOfShape of_blank;
    for (int i = 1; i <= before.Extent(); ++i) {
        if (after.Contains(before(i)))
            of_blank.Add(before(i));
        for (const TopoDS_Shape& m : hist->Modified(before(i)))
            of_blank.Add(m);
    }
    // Any other piece of a tool face is inside the blank's material, with tool on one side.
    for (TopExp_Explorer ex(tool, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Shape& f = ex.Current();
        if (after.Contains(f) && !of_blank.Contains(f))
            return CUT_EFFECT_MATERIAL;
        for (const TopoDS_Shape& m : hist->Modified(f))
            if (after.Contains(m) && !of_blank.Contains(m))
                return CUT_EFFECT_MATERIAL;
    }
    return CUT_EFFECT_MEASURE;
}
// The accuracy api_body_mass_pr measures at when not told.
constexpr double kDefaultMassAccuracy = 1e-6;
} // namespace

outcome api_cut_effect(BODY* body, cut_effect& effect, double& volume_before)
{
    effect = CUT_EFFECT_NONE;
    volume_before = 0;
    if (!body)
        return outcome(GKR_NULL_ARGUMENT);
    effect = gkr_cut_effect(body, volume_before);
    return outcome();
}

outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE type) {
    if (!tool || !blank) return outcome(GKR_NULL_ARGUMENT);
    if (tool == blank || tool->is_deleted() || blank->is_deleted()) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        // The tool comes into the blank's coordinates; the blank keeps its transform.
        if (outcome r = api_change_body_trans(tool, blank->transform()); !r.ok()) return r;
        const TopoDS_Shape& a = gkr_body_root(blank);
        const TopoDS_Shape& t = gkr_body_root(tool);
        if (t.IsNull())
            return outcome(GKR_NULL_ARGUMENT);
        // A blank holding nothing (a new body, or one a boolean emptied) is the empty
        // body: a union leaves it the tool as it is, the others leave it empty.
        if (a.IsNull() || !TopoDS_Iterator(a).More()) {
            TopoDS_Compound result;
            BRep_Builder bb;
            bb.MakeCompound(result);
            if (type == UNION || type == NONREG_UNION) {
                if (t.ShapeType() != TopAbs_COMPOUND)
                    bb.Add(result, t);
                else
                    for (TopoDS_Iterator it(t); it.More(); it.Next())
                        bb.Add(result, it.Value());
            }
            const int e = gkr_update_body(blank, result, nullptr, {blank, tool}, GKR_BOOLEAN);
            if (!e && type == SUBTRACTION)
                gkr_note_cut(blank, nullptr, CUT_EFFECT_NOTHING, 0);
            return outcome(e);
        }
        // A sheet cuts a solid away on the side its faces' normals point away from.
        if (type == SUBTRACTION && !gkr_holds_solid(tool) && !tool->entities(GK_FACE).empty() && gkr_holds_solid(blank))
            return outcome(gkr_sheet_subtract(tool, blank));
        TopTools_ListOfShape args, tools;
        args.Append(a);
        // Each lump of the tool is a tool of its own, so that one call cuts them all.
        for (TopExp_Explorer ex(t, TopAbs_SOLID); ex.More(); ex.Next()) tools.Append(ex.Current());
        if (tools.IsEmpty()) tools.Append(t);
        TopoDS_Shape result;
        Handle(BRepTools_History) hist;
        bool failed = false;
        int e = gkr_guard([&] {
            std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
            if (type == NONREG_UNION) {
                BRepAlgoAPI_BuilderAlgo gf;
                TopTools_ListOfShape all = args;
                for (const TopoDS_Shape& s : tools) all.Append(s);
                gf.SetArguments(all);
                gf.SetNonDestructive(Standard_True);
                gf.Build(gkr_progress_range());
                if (!gf.IsDone() || gf.HasErrors()) {
                    failed = true;
                    return;
                }
                result = gf.Shape();
                hist = gf.History();
                gkr_store_plane_pcurves(result);
                return;
            }
            if (type == UNION) op = std::make_unique<BRepAlgoAPI_Fuse>();
            else if (type == SUBTRACTION) op = std::make_unique<BRepAlgoAPI_Cut>();
            else op = std::make_unique<BRepAlgoAPI_Common>();
            op->SetArguments(args);
            op->SetTools(tools);
            op->SetNonDestructive(Standard_True);
            op->Build(gkr_progress_range());
            if (!op->IsDone() || op->HasErrors()) {
                failed = true;
                return;
            }
            // Coplanar and co-axial neighbours merge, as the kernel's booleans do.
            result = gkr_simplify_result(*op, hist, gkr_merged(blank) ? &a : nullptr, {blank, tool});
            gkr_store_plane_pcurves(result);
        });
        if (gkr_interrupted()) return outcome(GKR_INTERRUPT);
        if (e) return outcome(e);
        if (failed) return outcome(GKR_BOOLEAN_FAILED);
        // An empty result is an answer: the blank is left without lumps.
        if (result.IsNull()) {
            TopoDS_Compound none;
            BRep_Builder().MakeCompound(none);
            result = none;
        }
        // Faces taken over unchanged from the arguments were checked when they were made.
        if (int c = gkr_check_new_faces(result, {a, t})) return outcome(c == GKR_INVALID_RESULT ? GKR_BOOLEAN_FAILED : c);
        cut_effect effect = CUT_EFFECT_NONE;
        double volume_before = 0;
        if (type == SUBTRACTION) {
            effect = cut_effect_of(a, t, result, hist.get());
            mass_props m;
            if (effect == CUT_EFFECT_MEASURE) {
                if (int v = gkr_body_mass(blank, kDefaultMassAccuracy, m))
                    return outcome(v);
                volume_before = m.volume;
            }
        }
        const std::shared_ptr<const gkr_body_geom> before = blank->geom();
        if (int u = gkr_update_body(blank, result, hist.get(), {blank, tool}, GKR_BOOLEAN))
            return outcome(u);
        if (type != NONREG_UNION)
            gkr_note_merged(blank);
        if (type == SUBTRACTION)
            gkr_note_cut(blank, before.get(), effect, volume_before);
        return outcome();
    });
}
outcome api_unite(BODY* tool, BODY* blank) { return api_boolean(tool, blank, UNION); }
outcome api_subtract(BODY* tool, BODY* blank) { return api_boolean(tool, blank, SUBTRACTION); }
outcome api_intersect(BODY* tool, BODY* blank) { return api_boolean(tool, blank, INTERSECTION); }
