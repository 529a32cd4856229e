/*
 * Lends a profile and a parameter scope to computes that may run inside an update: an object
 * already open is used in place, and opening it is the second choice.
 */
#include "feature/extrude/FwToolBodyInputs.h"

#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"

#include <tsme/TsMeDGrNode.h>

namespace FwToolBodyInputs {

TsFwClosedProfile2d* openProfile(const TsDbObjectId& id, DbRef<TsFwClosedProfile2d>& holder)
{
    auto* open = const_cast<TsFwClosedProfile2d*>(TsFwClosedProfile2d::cast(tsmePeekObject(id)));
    if (open != nullptr && open->isReadEnabled())
        return open;
    // The holder keeps the profile open, so it must live as long as the returned pointer.
    holder.setId(id);
    if (id.isNull() || holder.open(TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    return TsFwClosedProfile2d::cast(holder.get());
}

DbRef<TsFwParamScope> scopeOf(const DbRef<TsFwPart>& part)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    return p.isOpen() ? p->paramScope() : DbRef<TsFwParamScope>();
}

} // namespace FwToolBodyInputs
