#pragma once
// What the feature arrays show on the model for an edit, besides dimensions:
// their counts as texts "<parameter>=<expression>" tied to the parameter.
#include <tsdb/TdsName.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

class TsDbDatabase;
class TsFwParam;

namespace FwArrayShown {
// The current dimension style's text height times its scale; 0.1 without one.
double textHeight(TsDbDatabase* db);
// A count text in model space in the grip colour, tied to its parameter, its
// name in `name`; false (nothing stays, name {0, 0}) when it cannot be added.
bool showCountText(TsDbDatabase* db, const TsDbObjectId& part, const DbRef<TsFwParam>& param, const TsGePoint3d& at,
                   const TsGeVector3d& normal, double rotation, double height, TdsName& name);
} // namespace FwArrayShown
