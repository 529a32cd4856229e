#pragma once
// What the drawing manager's view entities hear of the model: which parts
// changed shape (the front end projects the views showing them again at the end
// of the command, tskdUpdateViewsOf), which were centred, and the switch of
// block notifications.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>

#include <utility>
#include <vector>

class TsDbObject;

class TsKdViewEntityReactor {
public:
    // The part (open for write) changed shape: views of it are out of date.
    static void setPartShapeChanged(TsDbObject* part);
    // The parts told so far, in order (each once), and forgetting them.
    static const std::vector<TsDbObjectId>& partsShapeChanged();
    static void clearPartsShapeChanged();
    // Whether block references pass redraws of their contents on to views
    // (recorded only).
    static void setBlockNotifications(int on);
    static int blockNotifications();
    // The part was centred: its view entities move by the matrix (recorded, in order,
    // until cleared).
    static void centerViewEnts(const TsDbObjectId& part, const TsGeMatrix3d& xform);
    static const std::vector<std::pair<TsDbObjectId, TsGeMatrix3d>>& viewEntsCentered();
    static void clearViewEntsCentered();
};
