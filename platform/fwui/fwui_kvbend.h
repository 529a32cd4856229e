#pragma once
// The bend command of the front end: KVBEND, and the bend's edit asked the same way.
class TsEdCommandStack;
class TsFwBendTraits;

void registerKvBend(TsEdCommandStack* stack, const char* group);
// Asks the combination, its two values and the side and direction options into the
// traits, drawing the bend's preview meanwhile; 0, or 5014 on cancel.
int askBendSettings(TsFwBendTraits& traits);
