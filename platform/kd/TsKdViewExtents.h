#pragma once
// The box a view draws on the sheet: the corners of what its curves cover there.
#include <tsge/TsGePoint3d.h>

class TsKdDwgView;

// False for a view that draws nothing (lo and hi then as they were).
bool tskdViewSheetBox(const TsKdDwgView& view, TsGePoint3d& lo, TsGePoint3d& hi);
