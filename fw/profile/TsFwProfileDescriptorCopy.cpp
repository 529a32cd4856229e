// A profile's loop carried onto the copy of its sketch.
#include "profile/FwProfileKernel.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/SketchResolverDb.h"

// The source must be another descriptor, since this one's list is emptied before the source is
// read.
int TsFwProfileDescriptor::replicateProfileDescriptor(const SketchResolverDb& map, const TsFwProfileDescriptor& source)
{
    int unresolved = 0;
    mGeometry.removeAll();
    for (int i = 0; i < source.mGeometry.length(); ++i) {
        const TsDbObjectId copy = map.newNode(source.mGeometry[i].id());
        if (copy.isNull()) {
            FwProfile::printMessage(1, "\nUnresolved nodes in sketch");
            ++unresolved;
        }
        // A null copy is appended too: the slot must stay, or later entries would slip against the
        // numbers copied below.
        mGeometry.append(DbRef<TsFwConstrainedGeometry>(copy));
    }
    mIndex = source.mIndex;
    mLoopIndex = source.mLoopIndex;
    return unresolved;
}
