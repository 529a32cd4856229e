#pragma once
// Projected curves of a view that shows only part of its projection (a detail's
// circle, a broken view's pieces) cut to its viewports: each piece inside viewport
// i is moved by sub-view i's shift (TsKdDwgView::wcsToSubviewPsdcs), in model space
// on the view's plane, so that the view maps it to its place on the sheet.
#include "TsKdViewEntity.h"

#include <memory>
#include <vector>

class TsKdDwgView;

// The pieces of `entity` (appended to `out`, without source or flags) for the
// viewports VPClipper holds, set up for `view` with VPClipper::init. A curve with
// numbers that are not finite gives none.
void tskdClipViewEntity(const TsKdDwgView& view, const TsKdViewEntity& entity,
                        std::vector<std::unique_ptr<TsKdViewEntity>>& out);
