#include "TsFwDepMgrStateXrefEdit.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateXrefEdit::TsFwDepMgrStateXrefEdit(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateXrefEdit::~TsFwDepMgrStateXrefEdit() = default;

Fw::Status TsFwDepMgrStateXrefEdit::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }
