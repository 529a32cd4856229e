#pragma once
// Sketch points bound to a work point (sketched or not) light up by asking
// that work point to highlight itself in the part instance the current
// document's application holds active.
#include <tsdb/TsDbObjectId.h>

void highlightWorkFeature(const TsDbObjectId& feature, bool on);
