// Engine calls run under a guard: engine exceptions and signals (converted by the
// engine's signal handler) become error numbers instead of ending the process.
#include "engine.h"

#include <BRepCheck_Analyzer.hxx>
#include <OSD.hxx>
#include <OSD_Signal.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <BRep_Builder.hxx>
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
    int r = gkr_guard([&] {
        BRepCheck_Analyzer a(s);
        valid = a.IsValid();
    });
    if (r) return r;
    return valid ? 0 : GKR_INVALID_RESULT;
}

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
            std::vector<TopoDS_Shape> keep;
            int total = 0;
            for (TopoDS_Iterator it(f); it.More(); it.Next()) {
                ++total;
                if (it.Value().IsSame(outer) || !known_wire(it.Value())) keep.push_back(it.Value());
            }
            if ((int)keep.size() == total) {
                bb.Add(fresh, f);
                continue;
            }
            TopoDS_Face reduced = TopoDS::Face(f.EmptyCopied());
            for (const TopoDS_Shape& w : keep) bb.Add(reduced, w);
            bb.Add(fresh, reduced);
        }
        BRepCheck_Analyzer a(fresh);
        valid = a.IsValid();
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
