#pragma once
// A closed loop or an open chain of a sketch, possibly completed with picked
// part edges, along which a split cuts faces or the part. One descriptor; a
// sketch of several closed loops or branches is refused with a message.
#include "profile/TsFwProfile2d.h"

#include <functional>

#include <vmekcom/FwCustomFilters.h>

class TsFwSplitLine : public TsFwProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwSplitLine);

    TsFwSplitLine() = default;
    TsFwSplitLine(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group,
                  const TsFwProfileDescriptorTsMePtrList& descriptors);

    // The picking of part edges that complete a split line: it fills the
    // descriptors (and the geometry made of the edges) and answers 0, 5000 or
    // 5014 when the edges do not close it, anything else when nothing was picked.
    using EdgePicker = std::function<Fw::Status(const DbRef<TsFwConstraintGroup>&, TsFwProfileDescriptorTsMePtrList&,
                                                TsDbObjectIdArray&)>;
    // Where no picker is installed (the headless host), the sketch alone decides.
    static void setEdgePicker(EdgePicker picker);

    static bool findSplitLine(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out,
                              TsDbObjectIdArray& pickedGeometry);
    static int selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out);

    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override { return FW_SPLITLINE_SKETCH; }
};
