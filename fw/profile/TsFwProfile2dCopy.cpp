// What a copied profile holds beside its group: the loops, the axis of a
// closed profile and the start points of a path, moved onto the copy's nodes.
#include "profile/FwProfileKernel.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwPath2d.h"
#include "sketch/SketchResolverDb.h"

#include <tsme/TsMeStatus.h>

namespace {
// The copy of `old` in the copied group; null (reported with message
// `number`) when the map has none for a node there was.
template <class T>
DbRef<T> copyOf(const SketchResolverDb& map, const DbRef<T>& old, int number)
{
    if (old.id().isNull())
        return {};
    const TsDbObjectId copy = map.newNode(old.id());
    if (copy.isNull())
        FwProfile::printMessage(number, "\nUnresolved nodes in sketch");
    return DbRef<T>(copy);
}
} // namespace

int TsFwProfile2d::replicateSketchNodes(const TsFwConstrainedSketch& source, const SketchResolverDb& map)
{
    const auto* from = TsFwProfile2d::cast(&source);
    if (from == nullptr || from == this)
        return TsMe::eOk;
    deleteDescriptors();
    for (const TsFwProfileDescriptor* loop : from->mDescriptors) {
        auto* copy = new TsFwProfileDescriptor;
        mDescriptors.push_back(copy);
        if (loop != nullptr)
            copy->replicateProfileDescriptor(map, *loop);
    }
    return TsMe::eOk;
}

int TsFwClosedProfile2d::replicateSketchNodes(const TsFwConstrainedSketch& source, const SketchResolverDb& map)
{
    const int st = TsFwProfile2d::replicateSketchNodes(source, map);
    const auto* from = TsFwClosedProfile2d::cast(&source);
    if (st != TsMe::eOk || from == nullptr || from == this)
        return st;
    mAxis = copyOf(map, from->mAxis, 1);
    return TsMe::eOk;
}

int TsFwPath2d::replicateSketchNodes(const TsFwConstrainedSketch& source, const SketchResolverDb& map)
{
    const int st = TsFwProfile2d::replicateSketchNodes(source, map);
    const auto* from = TsFwPath2d::cast(&source);
    if (st != TsMe::eOk || from == nullptr || from == this)
        return st;
    // A path always starts somewhere: a source without a start point is told too.
    if (from->mStartPoint.id().isNull())
        FwProfile::printMessage(3, "\nUnresolved nodes in sketch");
    mStartPoint = copyOf(map, from->mStartPoint, 3);
    mPickedStartPoint = copyOf(map, from->mPickedStartPoint, 3);
    return TsMe::eOk;
}
