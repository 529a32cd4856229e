#pragma once
// An open sketch chain that a work axis uses as its line: the sketch must hold
// no closed loop and exactly two chain ends. Adds nothing to the profile's data.
#include "profile/TsFwProfile2d.h"

#include <vmekcom/FwCustomFilters.h>

class TsFwAxisProfile : public TsFwProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwAxisProfile);

    TsFwAxisProfile() = default;
    TsFwAxisProfile(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group,
                    const TsFwProfileDescriptorTsMePtrList& descriptors);

    // Appends the descriptor of the first path between the two chain ends
    // (its first node repeated at its end). 5009 for any other sketch; a
    // failed graph search passes its status on.
    static Fw::Status findAxisPath(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out);
    static int selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out)
    {
        return findAxisPath(group, out) == Fw::eOk ? 1 : 0;
    }

    TsMeDBString userName() const override;
    unsigned long customFilter() const override { return FW_AXIS_PROF_SKETCH; }

    // Queues the first body-modifying feature after the profile in its part's
    // list; 5000 when the profile is not in the list.
    Fw::Status queueDependentsForUpdate();
    Fw::Status objectModified(const TsDbObject* object) override { return objectModifiedMarkingPart(object); }
};
