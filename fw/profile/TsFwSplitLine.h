#pragma once
// A closed loop or an open chain of a sketch, possibly completed with picked
// part edges, along which a split cuts faces or the part. One descriptor; a
// sketch of several closed loops or branches is refused with a message.
#include "profile/TsFwProfile2d.h"

#include <vmekcom/FwCustomFilters.h>

class TsFwSplitLine : public TsFwProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwSplitLine);

    TsFwSplitLine() = default;
    TsFwSplitLine(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group,
                  const TsFwProfileDescriptorTsMePtrList& descriptors);

    // One loop, or one path between two chain ends; otherwise the part edges
    // the user picks complete it (FwPartEdgePick.h; where no pick is
    // installed, the headless host, the sketch alone decides).
    static bool findSplitLine(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out,
                              TsFwConstrainedGeometryTsMeDbRefArray& pickedGeometry);
    static int selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out);

    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override { return FW_SPLITLINE_SKETCH; }
    // "Split line <handle>:" and each path, open or closed, with its curve count.
    std::string partListing() const override;
};
