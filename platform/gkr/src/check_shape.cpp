// The engine's shape check, driven here so that it stays linear in a face's edges.
// The engine's analyzer checks each vertex and edge of a face against the face by first
// searching the face for it, which grows with the square of the face's edges: a cap
// bounded by thousands of steps took most of a sweep's time. Here the same checks run
// against a stand-in face per edge (the face's own surface, location and tolerance with
// only that edge in it), so the search is short; every other check is the analyzer's,
// on the real shapes, and the verdict is read as the analyzer reads it.
#include "engine.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Edge.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Solid.hxx>
#include <BRepCheck_Vertex.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>
#include <TopTools_IndexedMapOfOrientedShape.hxx>
#include <NCollection_DataMap.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {
// Faces with no more edges than this go through the engine's analyzer as they are.
constexpr int kSmallFace = 64;

using Results = NCollection_IndexedDataMap<TopoDS_Shape, Handle(BRepCheck_Result), TopTools_ShapeMapHasher>;

bool ok(const BRepCheck_ListOfStatus& l)
{
    for (BRepCheck_Status s : l)
        if (s != BRepCheck_NoError) return false;
    return true;
}

// The engine's self-intersection test of a wire on a face, without its walk over every
// pair of edges: each edge alone (its own crossings, its curve on the face), then each
// pair whose boxes on the face meet, found by a sweep along u, each as a wire of its own.
// The engine tests a pair only when those boxes meet, so the same pairs are tested.
BRepCheck_Status selfIntersection(const TopoDS_Wire& wire, const TopoDS_Face& f)
{
    TopTools_IndexedMapOfOrientedShape emap;
    for (TopoDS_Iterator it(wire); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_EDGE) emap.Add(it.Value());
    const int n = emap.Extent();
    if (n == 0) return BRepCheck_EmptyWire;
    BRep_Builder bb;
    auto test = [&](std::initializer_list<int> which) {
        TopoDS_Wire sub;
        bb.MakeWire(sub);
        for (int i : which)
            bb.Add(sub, emap(i));
        BRepCheck_Wire w(sub);
        TopoDS_Edge e1, e2;
        return w.SelfIntersect(f, e1, e2, Standard_False);
    };
    std::vector<Bnd_Box2d> boxes(n + 1);
    for (int i = 1; i <= n; ++i) {
        if (BRepCheck_Status st = test({i}); st != BRepCheck_NoError) return st;
        double first = 0, last = 0;
        Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(TopoDS::Edge(emap(i)), f, first, last);
        if (pc.IsNull()) return BRepCheck_NoCurveOnSurface;
        Geom2dAdaptor_Curve c(pc);
        if (!c.IsPeriodic()) {
            first = std::max(first, c.FirstParameter());
            last = std::min(last, c.LastParameter());
        }
        BndLib_Add2dCurve::Add(c, first, last, Precision::PConfusion(), boxes[i]);
    }
    std::vector<int> order;
    for (int i = 1; i <= n; ++i)
        if (!boxes[i].IsVoid()) order.push_back(i);
    auto lo = [&](int i) { double x0, y0, x1, y1; boxes[i].Get(x0, y0, x1, y1); return x0; };
    auto hi = [&](int i) { double x0, y0, x1, y1; boxes[i].Get(x0, y0, x1, y1); return x1; };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return lo(a) < lo(b); });
    for (size_t a = 0; a < order.size(); ++a)
        for (size_t b = a + 1; b < order.size() && lo(order[b]) <= hi(order[a]); ++b) {
            const int i = std::min(order[a], order[b]), j = std::max(order[a], order[b]);
            if (boxes[i].IsOut(boxes[j]) || emap(i).IsSame(emap(j))) continue;
            if (BRepCheck_Status st = test({i, j}); st != BRepCheck_NoError) return st;
        }
    return BRepCheck_NoError;
}

// A wire's checks on a big face in the engine's order: self-intersection, closure,
// orientation, closure on the face.
BRepCheck_Status wireOnFace(const Handle(BRepCheck_Wire)& w, const TopoDS_Wire& wire, const TopoDS_Face& f)
{
    BRepCheck_Status st = selfIntersection(wire, f);
    if (st == BRepCheck_NoError) st = w->Closed();
    if (st == BRepCheck_NoError) st = w->Orientation(f);
    if (st == BRepCheck_NoError) st = w->Closed2d(f);
    return st;
}

// Whether the faces of a shell meet with their edges run opposite ways, as the engine's
// shell orientation check judges it, from one map of each edge's uses instead of a
// search of both faces for each edge.
BRepCheck_Status shellOrientation(const TopoDS_Shape& shell)
{
    auto oriented = [](const TopoDS_Shape& x) {
        return x.Orientation() == TopAbs_FORWARD || x.Orientation() == TopAbs_REVERSED;
    };
    TopTools_IndexedMapOfShape faces, avoid;
    for (TopExp_Explorer ex(shell, TopAbs_FACE); ex.More(); ex.Next()) {
        if (faces.Contains(ex.Current())) return BRepCheck_RedundantFace;
        faces.Add(ex.Current());
        if (oriented(ex.Current()))
            for (TopExp_Explorer e(ex.Current(), TopAbs_EDGE); e.More(); e.Next())
                if (!oriented(e.Current())) avoid.Add(e.Current());
    }
    // Each use of an edge by an oriented face, in the shell's order: the face and the
    // edge's way in it.
    NCollection_IndexedDataMap<TopoDS_Shape, std::vector<std::pair<int, TopAbs_Orientation>>, TopTools_ShapeMapHasher>
        uses;
    for (int fi = 1; fi <= faces.Extent(); ++fi) {
        const TopoDS_Shape& f = faces(fi);
        if (!oriented(f)) continue;
        for (TopExp_Explorer e(f, TopAbs_EDGE); e.More(); e.Next()) {
            if (avoid.Contains(e.Current())) continue;
            int k = uses.FindIndex(e.Current());
            if (k == 0) k = uses.Add(e.Current(), {});
            uses.ChangeFromIndex(k).push_back({fi, e.Current().Orientation()});
        }
    }
    for (int k = 1; k <= uses.Extent(); ++k) {
        if (BRep_Tool::Degenerated(TopoDS::Edge(uses.FindKey(k)))) continue;
        const auto& u = uses(k);
        if (u.size() <= 2) {
            // A seam (one face twice) is fine; two faces must run the edge opposite ways.
            if (u.size() == 2 && u[0].first != u[1].first && u[0].second == u[1].second)
                return BRepCheck_BadOrientationOfSubshape;
            continue;
        }
        int forward = 0, reversed = 0;
        for (const auto& [face, way] : u)
            (way == TopAbs_FORWARD ? forward : reversed)++;
        if (forward != reversed) return BRepCheck_BadOrientationOfSubshape;
    }
    return BRepCheck_NoError;
}

// A shell in its solid, as the engine checks it: closed, then oriented unless it
// cannot be.
BRepCheck_Status shellInSolid(const Handle(BRepCheck_Shell)& sh, const TopoDS_Shape& shell)
{
    const BRepCheck_Status closed = sh->Closed();
    if (closed != BRepCheck_NoError) return closed;
    return sh->IsUnorientable() ? BRepCheck_NoError : shellOrientation(shell);
}

bool has_big_face(const TopoDS_Shape& s)
{
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
        int n = 0;
        for (TopExp_Explorer e(ex.Current(), TopAbs_EDGE); e.More(); e.Next())
            if (++n > kSmallFace) return true;
    }
    return false;
}
class Checker {
public:
    bool run(const TopoDS_Shape& s)
    {
        put(s);
        for (int i = 1; i <= results_.Extent(); ++i)
            perform(results_.FindKey(i), results_(i));
        return valid(s);
    }

private:
    using StandIns = NCollection_IndexedDataMap<TopoDS_Shape, TopoDS_Shape, TopTools_ShapeMapHasher>;
    Results results_;
    // Per big face, the stand-in holding each of its edges and vertices; the verdict
    // reads the statuses there.
    NCollection_IndexedDataMap<TopoDS_Shape, StandIns, TopTools_ShapeMapHasher> standIns_;
    TopTools_IndexedMapOfShape badWires_; // big faces with a wire that failed
    NCollection_DataMap<TopoDS_Shape, bool, TopTools_ShapeMapHasher> judgedShells_;

    void put(const TopoDS_Shape& s)
    {
        if (results_.Contains(s)) return;
        Handle(BRepCheck_Result) r;
        switch (s.ShapeType()) {
        case TopAbs_VERTEX: r = new BRepCheck_Vertex(TopoDS::Vertex(s)); break;
        case TopAbs_EDGE: {
            Handle(BRepCheck_Edge) e = new BRepCheck_Edge(TopoDS::Edge(s));
            e->GeometricControls(Standard_True);
            r = e;
            break;
        }
        case TopAbs_WIRE: {
            Handle(BRepCheck_Wire) w = new BRepCheck_Wire(TopoDS::Wire(s));
            w->GeometricControls(Standard_True);
            r = w;
            break;
        }
        case TopAbs_FACE: {
            Handle(BRepCheck_Face) f = new BRepCheck_Face(TopoDS::Face(s));
            f->GeometricControls(Standard_True);
            r = f;
            break;
        }
        case TopAbs_SHELL: r = new BRepCheck_Shell(TopoDS::Shell(s)); break;
        case TopAbs_SOLID: r = new BRepCheck_Solid(TopoDS::Solid(s)); break;
        default: break;
        }
        results_.Add(s, r);
        for (TopoDS_Iterator it(s); it.More(); it.Next())
            put(it.Value());
    }

    // The shape a sub-shape of face f is checked against: f, or for a big face the
    // stand-in holding the sub-shape.
    const TopoDS_Shape& context(const TopoDS_Shape& sub, const TopoDS_Shape& f) const
    {
        const StandIns* ins = standIns_.Seek(f);
        const TopoDS_Shape* p = ins ? ins->Seek(sub) : nullptr;
        return p ? *p : f;
    }

    static int edgeCount(const TopoDS_Shape& f)
    {
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(f, TopAbs_EDGE, edges);
        return edges.Extent();
    }

    // One stand-in per edge of a big face: the face emptied, with a wire of that edge.
    // The checks of an edge or vertex against a face read only the face's surface,
    // location and tolerance besides finding the edge or vertex in it.
    void makeStandIns(const TopoDS_Face& f)
    {
        StandIns& ins = standIns_.ChangeFromIndex(standIns_.Add(f, StandIns()));
        BRep_Builder bb;
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
            if (ins.Contains(ex.Current())) continue;
            TopoDS_Face one = TopoDS::Face(f.EmptyCopied());
            TopoDS_Wire w;
            bb.MakeWire(w);
            bb.Add(w, ex.Current());
            bb.Add(one, w);
            ins.Add(ex.Current(), one);
            for (TopoDS_Iterator v(ex.Current()); v.More(); v.Next())
                if (!ins.Contains(v.Value())) ins.Add(v.Value(), one);
        }
    }

    template <class F>
    void guarded(const Handle(BRepCheck_Result)& owner, const TopoDS_Shape& ownerShape,
                 const Handle(BRepCheck_Result)& sub, const TopoDS_Shape& subShape, F&& f)
    {
        try {
            OCC_CATCH_SIGNALS
            f();
        } catch (const Standard_Failure&) {
            if (!owner.IsNull()) owner->SetFailStatus(ownerShape);
            if (!sub.IsNull()) {
                sub->SetFailStatus(subShape);
                sub->SetFailStatus(ownerShape);
            }
        }
    }

    void perform(const TopoDS_Shape& s, const Handle(BRepCheck_Result)& r)
    {
        switch (s.ShapeType()) {
        case TopAbs_EDGE: {
            guarded(r, s, nullptr, s, [&] {
                Handle(BRepCheck_Edge) e = Handle(BRepCheck_Edge)::DownCast(r);
                BRepCheck_Status st = e->CheckPolygonOnTriangulation(TopoDS::Edge(s));
                if (st != BRepCheck_NoError) e->SetStatus(st);
            });
            TopTools_IndexedMapOfShape seen;
            for (TopExp_Explorer ex(s, TopAbs_VERTEX); ex.More(); ex.Next()) {
                if (seen.Contains(ex.Current())) continue;
                seen.Add(ex.Current());
                const Handle(BRepCheck_Result)& v = results_.FindFromKey(ex.Current());
                guarded(r, s, v, ex.Current(), [&] { v->InContext(s); });
            }
            break;
        }
        case TopAbs_FACE: face(TopoDS::Face(s), r); break;
        case TopAbs_SOLID:
            for (TopExp_Explorer ex(s, TopAbs_SHELL); ex.More(); ex.Next()) {
                const Handle(BRepCheck_Result)& sh = results_.FindFromKey(ex.Current());
                if (has_big_face(ex.Current())) {
                    // The engine's own check searches both faces of each edge.
                    bool fine = false;
                    guarded(r, s, sh, ex.Current(), [&] {
                        fine = shellInSolid(Handle(BRepCheck_Shell)::DownCast(sh), results_.FindKey(
                                                                                       results_.FindIndex(ex.Current()))) ==
                               BRepCheck_NoError;
                    });
                    judgedShells_.Bind(ex.Current(), fine);
                    continue;
                }
                guarded(r, s, sh, ex.Current(), [&] { sh->InContext(s); });
            }
            break;
        default: break;
        }
    }

    void face(const TopoDS_Face& f, const Handle(BRepCheck_Result)& r)
    {
        const bool big = edgeCount(f) > kSmallFace;
        if (big) makeStandIns(f);
        TopTools_IndexedMapOfShape seen;
        for (TopExp_Explorer ex(f, TopAbs_VERTEX); ex.More(); ex.Next()) {
            if (seen.Contains(ex.Current())) continue;
            seen.Add(ex.Current());
            const Handle(BRepCheck_Result)& v = results_.FindFromKey(ex.Current());
            const TopoDS_Shape& in = context(ex.Current(), f);
            guarded(r, f, v, ex.Current(), [&] { v->InContext(in); });
        }
        bool performWire = true;
        seen.Clear();
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
            if (seen.Contains(ex.Current())) continue;
            seen.Add(ex.Current());
            const Handle(BRepCheck_Result)& e = results_.FindFromKey(ex.Current());
            const TopoDS_Shape& in = context(ex.Current(), f);
            guarded(r, f, e, ex.Current(), [&] {
                e->InContext(in);
                if (performWire && e->IsStatusOnShape(in))
                    for (BRepCheck_Status st : e->StatusOnShape(in))
                        if (st == BRepCheck_NoCurveOnSurface || st == BRepCheck_InvalidCurveOnSurface ||
                            st == BRepCheck_InvalidRange || st == BRepCheck_InvalidCurveOnClosedSurface) {
                            performWire = false;
                            break;
                        }
            });
        }
        bool orientOfWires = performWire;
        for (TopExp_Explorer ex(f, TopAbs_WIRE); ex.More(); ex.Next()) {
            const Handle(BRepCheck_Result)& w = results_.FindFromKey(ex.Current());
            if (big) {
                bool fine = false;
                guarded(r, f, w, ex.Current(), [&] {
                    fine = wireOnFace(Handle(BRepCheck_Wire)::DownCast(w), TopoDS::Wire(ex.Current()), f) ==
                           BRepCheck_NoError;
                });
                if (!fine) {
                    badWires_.Add(f);
                    orientOfWires = false;
                }
                continue;
            }
            guarded(r, f, w, ex.Current(), [&] {
                w->InContext(f);
                if (orientOfWires && w->IsStatusOnShape(f) && !ok(w->StatusOnShape(f))) orientOfWires = false;
            });
        }
        try {
            OCC_CATCH_SIGNALS
            Handle(BRepCheck_Face) fr = Handle(BRepCheck_Face)::DownCast(r);
            if (performWire && orientOfWires) fr->OrientationOfWires(Standard_True);
            else fr->SetUnorientable();
        } catch (const Standard_Failure&) {
            r->SetFailStatus(f);
            for (TopExp_Explorer ex(f, TopAbs_WIRE); ex.More(); ex.Next()) {
                const Handle(BRepCheck_Result)& w = results_.FindFromKey(ex.Current());
                w->SetFailStatus(ex.Current());
                w->SetFailStatus(f);
                r->SetFailStatus(ex.Current());
            }
        }
    }

    // Every status of a sub-shape on its context, as the analyzer's verdict reads it;
    // a sub-shape never checked against its context fails here.
    bool validSub(const TopoDS_Shape& s, TopAbs_ShapeEnum type) const
    {
        // A big face's wires were judged above, not by a status on the face; so were
        // the shells holding big faces.
        if (type == TopAbs_WIRE && standIns_.Contains(s)) return !badWires_.Contains(s);
        if (type == TopAbs_SHELL)
            for (TopExp_Explorer ex(s, type); ex.More(); ex.Next())
                if (const bool* fine = judgedShells_.Seek(ex.Current()); fine && !*fine) return false;
        for (TopExp_Explorer ex(s, type); ex.More(); ex.Next()) {
            const Handle(BRepCheck_Result)& r = results_.FindFromKey(ex.Current());
            if (r.IsNull() || judgedShells_.IsBound(ex.Current())) continue;
            const TopoDS_Shape& ctx = context(ex.Current(), s);
            if (!r->IsStatusOnShape(ctx) || !ok(r->StatusOnShape(ctx))) return false;
        }
        return true;
    }

    bool valid(const TopoDS_Shape& s) const
    {
        const Handle(BRepCheck_Result)& r = results_.FindFromKey(s);
        if (!r.IsNull() && !r->Status().IsEmpty() && r->Status().First() != BRepCheck_NoError) return false;
        for (TopoDS_Iterator it(s); it.More(); it.Next())
            if (!valid(it.Value())) return false;
        switch (s.ShapeType()) {
        case TopAbs_EDGE: return validSub(s, TopAbs_VERTEX);
        case TopAbs_FACE: return validSub(s, TopAbs_WIRE) && validSub(s, TopAbs_EDGE) && validSub(s, TopAbs_VERTEX);
        case TopAbs_SOLID: return validSub(s, TopAbs_SHELL);
        default: return true;
        }
    }
};

} // namespace

bool gkr_shape_valid(const TopoDS_Shape& s)
{
    if (!has_big_face(s)) {
        BRepCheck_Analyzer a(s);
        return a.IsValid();
    }
    Checker c;
    return c.run(s);
}
