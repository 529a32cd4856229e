#pragma once
// The bend command of the front end: KVBEND, and the bend's edit asked the same way.
class TsEdCommandStack;
class TsFwBendInput;
class TsFwBendTraits;

void registerKvBend(TsEdCommandStack* stack, const char* group);
// Asks the combination, its two values and the side and direction options into the
// traits, drawing the bend's preview meanwhile; a value the traits do not hold yet is
// offered from the values typed last (when given). 0, or 5014 on cancel.
int askBendSettings(TsFwBendTraits& traits, const TsFwBendInput* last = nullptr);
