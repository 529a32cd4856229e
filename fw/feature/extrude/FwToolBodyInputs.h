#pragma once
// What the tool-body computes of revolutions and sweeps read of their inputs while
// an update may already hold them open.
#include <tsdb/TsDbObjectId.h>
#include <tsme/DbRef.h>

class TsFwClosedProfile2d;
class TsFwParamScope;
class TsFwPart;

namespace FwToolBodyInputs {

// The profile, open already while the update holds its inputs, else opened for read
// into holder. Sheets and wires are made from it without changing it, so an open one
// is handed out as it is. Null when it cannot be read.
TsFwClosedProfile2d* openProfile(const TsDbObjectId& id, DbRef<TsFwClosedProfile2d>& holder);
// The part's parameter scope; null when the part cannot be opened for read.
DbRef<TsFwParamScope> scopeOf(const DbRef<TsFwPart>& part);

} // namespace FwToolBodyInputs
