#pragma once
// Detail and broken views from KVDWGVIEW's "Detail" and "Broken" keywords, and what
// KVDWGOUT draws and counts of them (the detail circles and labels on their parents,
// the break symbols of broken views).
#include <tsdb/TsDbObjectId.h>
#include <tsrn/TsRnSvg.h>

#include <functional>
#include <string>
#include <vector>

class TsDbDatabase;
class TsKdDwgView;

// Asks for the parent view through `askParent`, then what the view needs; `made` is
// the new view. False after a refusal (told) or a cancel.
bool kvDwgViewDetail(TsDbDatabase* db, const std::function<bool(TsDbObjectId&)>& askParent, TsDbObjectId& made);
bool kvDwgViewBroken(TsDbDatabase* db, const std::function<bool(TsDbObjectId&)>& askParent, TsDbObjectId& made);
// The curves of the view's kind on the sheet (appended) and its count line (empty for
// a view that is neither a detail nor broken nor the parent of a detail).
std::string kvDwgOutViewKind(TsDbDatabase* db, const TsKdDwgView* view, std::vector<TsRnSvgCurve>& out);
