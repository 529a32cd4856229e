/*
 * Keeps process-wide records of model changes: parts whose shape changed, parts centred with their
 * matrices, and the block notification switch. The lists grow until a caller clears them, and the
 * getters return references to the live lists, so clearing also empties what a caller still holds.
 */
#include "TsKdViewEntityReactor.h"

#include <tsdb/TsDbObject.h>

#include <algorithm>

namespace {
int gBlockNotifications = 0;

std::vector<TsDbObjectId>& changed()
{
    static std::vector<TsDbObjectId> parts;
    return parts;
}
} // namespace

void TsKdViewEntityReactor::setPartShapeChanged(TsDbObject* part)
{
    if (part == nullptr)
        return;
    const TsDbObjectId id = part->objectId();
    // The search keeps each part once, at the place of its first change.
    if (std::find(changed().begin(), changed().end(), id) == changed().end())
        changed().push_back(id);
}

const std::vector<TsDbObjectId>& TsKdViewEntityReactor::partsShapeChanged() { return changed(); }
void TsKdViewEntityReactor::clearPartsShapeChanged() { changed().clear(); }

void TsKdViewEntityReactor::setBlockNotifications(int on) { gBlockNotifications = on; }
int TsKdViewEntityReactor::blockNotifications() { return gBlockNotifications; }

namespace {
std::vector<std::pair<TsDbObjectId, TsGeMatrix3d>>& centered()
{
    static std::vector<std::pair<TsDbObjectId, TsGeMatrix3d>> moves;
    return moves;
}
} // namespace

void TsKdViewEntityReactor::centerViewEnts(const TsDbObjectId& part, const TsGeMatrix3d& xform)
{
    // Repeats are kept here, unlike changed parts, because each entry is a separate move.
    centered().emplace_back(part, xform);
}

const std::vector<std::pair<TsDbObjectId, TsGeMatrix3d>>& TsKdViewEntityReactor::viewEntsCentered()
{
    return centered();
}

void TsKdViewEntityReactor::clearViewEntsCentered() { centered().clear(); }
