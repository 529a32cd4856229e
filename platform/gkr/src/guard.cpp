// Engine calls run under a guard: engine exceptions and signals (converted by the
// engine's signal handler) become error numbers instead of ending the process.
#include "engine.h"

#include <BRepCheck_Analyzer.hxx>
#include <OSD.hxx>
#include <OSD_Signal.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>

#include <exception>

namespace {
bool install_signals() {
    OSD::SetSignal(Standard_True);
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
