// Engine calls run under a guard: engine exceptions and signals (converted by the
// engine's signal handler) become error numbers instead of ending the process.
#include "engine.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Precision.hxx>
#include <OSD.hxx>
#include <OSD_Signal.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <BRep_Builder.hxx>
#include <BRep_PointRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <BRep_TVertex.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRepTools.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <exception>

namespace {
bool install_signals() {
    // Access faults and the like become exceptions inside guarded calls; floating-point
    // traps stay off, since they would fire in the rest of the process too.
    OSD::SetSignal(Standard_False);
    return true;
}
gkr_poll_fn g_poll = nullptr;
}  // namespace

int gkr_guard(const std::function<void()>& f) {
    static bool installed = install_signals();
    (void)installed;
    try {
        OCC_CATCH_SIGNALS
        f();
    } catch (const OSD_Signal&) {
        return GKR_SIGNAL;
    } catch (const Standard_Failure&) {
        return GKR_KERNEL_EXCEPTION;
    } catch (const std::exception&) {
        return GKR_KERNEL_EXCEPTION;
    } catch (...) {
        return GKR_KERNEL_EXCEPTION;
    }
    return 0;
}

int gkr_check(const TopoDS_Shape& s) {
    if (s.IsNull()) return GKR_EMPTY_RESULT;
    bool valid = false;
    int r = gkr_guard([&] { valid = gkr_shape_valid(s); });
    if (r) return r;
    return valid ? 0 : GKR_INVALID_RESULT;
}

int gkr_check_finite(const TopoDS_Shape& s) {
    if (s.IsNull()) return 0;
    bool finite = true;
    auto pnt = [&](const gp_Pnt& p) { finite = finite && std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z()); };
    auto real = [&](double v) { finite = finite && std::isfinite(v); };
    int r = gkr_guard([&] {
        for (TopExp_Explorer ex(s, TopAbs_VERTEX); ex.More() && finite; ex.Next()) {
            const TopoDS_Vertex& v = TopoDS::Vertex(ex.Current());
            pnt(BRep_Tool::Pnt(v));
            // The stored tolerance (the engine's accessor turns a NaN into its least one).
            Handle(BRep_TVertex) tv = Handle(BRep_TVertex)::DownCast(v.TShape());
            if (tv.IsNull()) continue;
            real(tv->Tolerance());
            for (const Handle(BRep_PointRepresentation)& pr : tv->Points()) real(pr->Parameter());
        }
        for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More() && finite; ex.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
            real(Handle(BRep_TEdge)::DownCast(e.TShape())->Tolerance());
            double a = 0, b = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(e, a, b);
            if (c.IsNull()) continue;
            real(a);
            real(b);
            if (finite)
                for (double t : {a, (a + b) / 2, b}) pnt(c->Value(t));
        }
        for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More() && finite; ex.Next()) {
            const TopoDS_Face& f = TopoDS::Face(ex.Current());
            real(Handle(BRep_TFace)::DownCast(f.TShape())->Tolerance());
            Handle(Geom_Surface) surf = BRep_Tool::Surface(f);
            if (surf.IsNull()) continue;
            // The parameter bounds come from the face's edges on the surface.
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            BRepTools::UVBounds(f, u0, u1, v0, v1);
            for (double x : {u0, u1, v0, v1}) real(x);
            if (finite)
                for (double u : {u0, (u0 + u1) / 2, u1})
                    for (double v : {v0, (v0 + v1) / 2, v1}) pnt(surf->Value(u, v));
            // The edges' curves on the face's surface.
            for (TopExp_Explorer ee(f, TopAbs_EDGE); ee.More() && finite; ee.Next()) {
                double a = 0, b = 0;
                Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(TopoDS::Edge(ee.Current()), f, a, b);
                if (pc.IsNull()) continue;
                real(a);
                real(b);
                if (finite)
                    for (double t : {a, (a + b) / 2, b}) {
                        gp_Pnt2d q = pc->Value(t);
                        real(q.X());
                        real(q.Y());
                    }
            }
        }
    });
    if (r) return r;
    return finite ? 0 : GKR_INVALID_RESULT;
}

namespace {
// The inner wires of a face in groups whose boxes do not meet: wires of
// different groups can neither cross nor hold one another, so each group is
// checked with the outer wire alone, and the pairwise wire tests stay within
// a group instead of growing with the square of the face's wire count.
std::vector<std::vector<TopoDS_Shape>> groups_of_wires(const std::vector<TopoDS_Shape>& wires)
{
    const int n = (int)wires.size();
    std::vector<Bnd_Box> boxes(n);
    for (int i = 0; i < n; ++i) {
        BRepBndLib::Add(wires[i], boxes[i]);
        boxes[i].Enlarge(Precision::Confusion());
    }
    // Sweep along x: a wire meets only those whose x range it overlaps.
    std::vector<int> order(n), parent(n);
    for (int i = 0; i < n; ++i)
        order[i] = parent[i] = i;
    auto xmin = [&](int i) { return boxes[i].IsVoid() ? -Precision::Infinite() : boxes[i].CornerMin().X(); };
    auto xmax = [&](int i) { return boxes[i].IsVoid() ? Precision::Infinite() : boxes[i].CornerMax().X(); };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return xmin(a) < xmin(b); });
    std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n && xmin(order[b]) <= xmax(order[a]); ++b)
            if (boxes[order[a]].IsVoid() || boxes[order[b]].IsVoid() || !boxes[order[a]].IsOut(boxes[order[b]]))
                parent[root(order[a])] = root(order[b]);
    std::vector<std::vector<TopoDS_Shape>> groups;
    std::vector<int> slot(n, -1);
    for (int i = 0; i < n; ++i) {
        int& g = slot[root(i)];
        if (g < 0) {
            g = (int)groups.size();
            groups.emplace_back();
        }
        groups[g].push_back(wires[i]);
    }
    return groups;
}
} // namespace

int gkr_check_new_faces(const TopoDS_Shape& s, const std::vector<TopoDS_Shape>& old) {
    if (s.IsNull()) return GKR_EMPTY_RESULT;
    bool valid = false;
    int r = gkr_guard([&] {
        TopTools_IndexedMapOfShape known_faces, known_edges;
        for (const TopoDS_Shape& o : old)
            if (!o.IsNull()) {
                TopExp::MapShapes(o, TopAbs_FACE, known_faces);
                TopExp::MapShapes(o, TopAbs_EDGE, known_edges);
            }
        // The engine rebuilds the wires of a face it trims; a wire whose edges are all old is old.
        auto known_wire = [&](const TopoDS_Shape& w) {
            for (TopoDS_Iterator it(w); it.More(); it.Next())
                if (!known_edges.Contains(it.Value())) return false;
            return true;
        };
        TopoDS_Compound fresh;
        BRep_Builder bb;
        bb.MakeCompound(fresh);
        for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
            const TopoDS_Face& f = TopoDS::Face(ex.Current());
            if (known_faces.Contains(f)) continue;
            // A face that kept some of its old inner wires is checked with its outer wire
            // and its new wires only: the old ones were checked with the face they came
            // from, and the pairwise wire test grows with the square of the wire count.
            TopoDS_Wire outer = BRepTools::OuterWire(f);
            std::vector<TopoDS_Shape> inner;
            TopoDS_Shape outerAsIs;
            int total = 0;
            bool hasOuter = false;
            for (TopoDS_Iterator it(f); it.More(); it.Next()) {
                ++total;
                if (it.Value().IsSame(outer)) {
                    hasOuter = true;
                    outerAsIs = it.Value();
                } else if (!known_wire(it.Value()))
                    inner.push_back(it.Value());
            }
            const int kept = (int)inner.size() + (hasOuter ? 1 : 0);
            if (kept == total && inner.size() < 8) {
                bb.Add(fresh, f);
                continue;
            }
            const std::vector<std::vector<TopoDS_Shape>> groups =
                inner.size() < 8 ? std::vector<std::vector<TopoDS_Shape>>{inner} : groups_of_wires(inner);
            for (const std::vector<TopoDS_Shape>& group : groups) {
                TopoDS_Face reduced = TopoDS::Face(f.EmptyCopied());
                if (hasOuter)
                    bb.Add(reduced, outerAsIs);
                for (const TopoDS_Shape& w : group)
                    bb.Add(reduced, w);
                bb.Add(fresh, reduced);
            }
        }
        valid = gkr_shape_valid(fresh);
    });
    if (r) return r;
    return valid ? 0 : GKR_INVALID_RESULT;
}

void gkr_set_progress_poll(gkr_poll_fn f) { g_poll = f; }
gkr_poll_fn gkr_progress_poll() { return g_poll; }

#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressRange.hxx>

namespace {
class PollIndicator : public Message_ProgressIndicator {
public:
    Standard_Boolean UserBreak() override {
        if (pending_error() == GKR_INTERRUPT) return Standard_True;
        if (gkr_poll_fn f = gkr_progress_poll()) {
            if (f() != 0 && !pending_error()) sys_error(GKR_INTERRUPT);
        }
        return pending_error() == GKR_INTERRUPT;
    }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}
};
}  // namespace

Message_ProgressRange gkr_progress_range() {
    static Handle(PollIndicator) ind = new PollIndicator;
    return ind->Start();
}
bool gkr_interrupted() { return pending_error() == GKR_INTERRUPT; }
