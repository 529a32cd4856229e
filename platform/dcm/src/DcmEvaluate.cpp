// One evaluation, as the steps of an EvalPass.
#include "DcmPass.h"
#include "DcmRegistry.h"
#include "DcmSystem.h"

using namespace dcm;

EvalOutcome dimension_system::Impl::evaluate(const EvalRequest& req)
{
    // Whatever happens below, the evaluation before this one can no longer be
    // undone: a failed evaluation leaves nothing to undo.
    if (!req.dry) {
        undo = UndoRecord{};
        applied.valid = false;
    }
    const DCM_callbacks* cb = registeredCallbacks();
    if (!cb) return EvalOutcome{};

    EvalPass pass(*this, req, *cb);
    if (!pass.read()) return EvalOutcome{};
    // Counting right after an applied evaluation that ran every part: its
    // classification answers, as long as nothing moved or changed since.
    if (req.classifyOnly && pass.appliedStillHolds()) return pass.appliedBalance();
    pass.findContacts();
    pass.partition();
    pass.choose();
    pass.prepare();
    pass.solve();
    if (req.classifyOnly) return pass.balance();
    pass.decide();
    if (req.dry) return pass.dryAnswer();
    ++marks;
    const EvalOutcome out = pass.apply();
    ++marks;
    return out;
}
