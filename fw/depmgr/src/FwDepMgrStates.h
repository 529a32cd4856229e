#pragma once
// Makes a model-state object from its stored value.
class TsFwDepMgrState;

namespace FwDepMgrStates {
// A default-constructed state of the class of `value`; null for 14, 15, 20
// and any value without a class.
TsFwDepMgrState* make(int value);
} // namespace FwDepMgrStates
