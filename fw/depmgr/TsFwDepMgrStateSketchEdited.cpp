#include "TsFwDepMgrStateSketchEdited.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateSketchEdited::TsFwDepMgrStateSketchEdited(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateSketchEdited::~TsFwDepMgrStateSketchEdited() = default;

Fw::Status TsFwDepMgrStateSketchEdited::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }
