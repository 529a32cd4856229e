#pragma once
// The model dimensions a view shows, placed on its layout as paper-space dimensions:
// each a copy of the model dimension carried by the view's model-to-paper mapping into
// the layout's paper space. Placing again (after an update) moves them: the old copies
// go, the new ones keep the display mode the old ones had, and the dimension's class
// applies it (TsKdDimensionXProtocol::refreshDimViewDisplay).
#include <tsdb/TsDbObjectId.h>

#include <string>

// TsMe::eOk; eFail with `why` when the view or its layout does not open (nothing
// changes then). A model dimension that cannot be copied is left out.
int tskdPlaceViewDimensions(const TsDbObjectId& view, std::string& why);
