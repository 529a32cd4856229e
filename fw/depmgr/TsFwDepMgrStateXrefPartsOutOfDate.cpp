#include "TsFwDepMgrStateXrefPartsOutOfDate.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateXrefPartsOutOfDate::TsFwDepMgrStateXrefPartsOutOfDate(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrDecoratorState(mgr, Wrapping::Queries) {}
TsFwDepMgrStateXrefPartsOutOfDate::~TsFwDepMgrStateXrefPartsOutOfDate() = default;

Fw::Status TsFwDepMgrStateXrefPartsOutOfDate::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::DecoratorsOnly, newState); }
