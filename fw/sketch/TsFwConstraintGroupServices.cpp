// What the drawing expects of the group as a persistent object.
#include "sketch/TsFwConstraintGroup.h"

namespace {
void eraseIfLive(const TsDbObjectId& id)
{
    if (id.isNull() || id.isErased())
        return;
    DbRef<TsMeObject> obj(id, TsDb::kForWrite);
    if (obj.isOpen())
        obj->erase();
}
} // namespace

Tsrn::ErrorStatus TsFwConstraintGroup::subErase(bool erasing)
{
    if (!erasing || isUndoing() || isTransactionAborting())
        return TsMeUGraph::subErase(erasing);
    setErasing(1);
    backup();
    const auto& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i)
        eraseIfLive(nodes[i].id());
    eraseIfLive(mHorizontalDatum.id());
    eraseIfLive(mVerticalDatum.id());
    eraseIfLive(mDatumPoint.id());
    mSolver.reset();
    for (int i = 0; i < mContainers.length(); ++i)
        eraseIfLive(mContainers[i].id());
    return TsMeUGraph::subErase(erasing);
}
