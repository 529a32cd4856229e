/*
 * Settles which single sketch, and so which constraint group, two picked items belong to. The
 * group finders clear the output, test the ids they were given and only then open a sketch to read
 * its group; what they refuse in those tests is told to the user. The two functions that answer a
 * sketch work from ids alone and print nothing themselves, so a caller must test their result for
 * null. The last function goes the other way, from a group back to its profile.
 */
#include "sketch/commands/FwCommonSketch.h"

#include "app/TsFwAppl.h"

#include <tsrn/TsUtil.h>

namespace {

// The sketch is open for read only while its group id is copied, and is closed again on return. A
// sketch that cannot be opened gives a null reference, which the finders turn into 0 without a
// message.
DbRef<TsFwConstraintGroup> groupOf(const TsDbObjectId& sketch)
{
    DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
    return s.isOpen() ? DbRef<TsFwConstraintGroup>(s->refConstraintGroup().id()) : DbRef<TsFwConstraintGroup>();
}

void tell(unsigned id) { tsutPrintf("%s", TsFwAppl::getMessage(id).c_str()); }

} // namespace

int findCommonConstraintGroup(const DbRef<TsFwProfile2d>& profile1, const DbRef<TsFwProfile2d>& profile2,
                              DbRef<TsFwConstraintGroup>& group)
{
    group = DbRef<TsFwConstraintGroup>();
    if (profile1.isNull() && profile2.isNull()) {
        tell(2696);
        return 0;
    }
    if (!profile1.isNull() && !profile2.isNull() && profile1.id() != profile2.id()) {
        tell(2696);
        return 0;
    }
    // With profile 1 null and profile 2 = B, B names the group; with both equal to A, A does.
    group = groupOf(!profile1.isNull() ? profile1.id() : profile2.id());
    return group.isNull() ? 0 : 1;
}

DbRef<TsFwConstrainedSketch> getCommonSketchOfProfiles(const DbRef<TsFwProfile2d>& profile1,
                                                       const DbRef<TsFwProfile2d>& profile2)
{
    return TsFwConstrainedSketch::getCommonSketch(DbRef<TsFwConstrainedSketch>(profile1.id()),
                                                  DbRef<TsFwConstrainedSketch>(profile2.id()));
}

int findCommonConstraintGroupWithWorkPoint(const DbRef<TsFwProfile2d>& profile1, const DbRef<TsFwProfile2d>& profile2,
                                           const DbRef<TsFwWorkPointSketch>& workPoint,
                                           DbRef<TsFwConstraintGroup>& group)
{
    group = DbRef<TsFwConstraintGroup>();
    // Each test yields 0 or 1, so the sum counts the items given. Two equal profiles A and a work
    // point make 3, pass the id comparison below and take the group of A.
    const int given = !profile1.isNull() + !profile2.isNull() + !workPoint.isNull();
    if (given == 0) {
        tell(2696);
        return 0;
    }
    if (given == 1) {
        group = groupOf(!profile1.isNull() ? profile1.id() : !profile2.isNull() ? profile2.id() : workPoint.id());
        return group.isNull() ? 0 : 1;
    }
    if (profile1.id() != profile2.id()) {
        tell(2697);
        return 0;
    }
    group = groupOf(profile1.id());
    return group.isNull() ? 0 : 1;
}

DbRef<TsFwConstrainedSketch> getCommonProfile(const DbRef<TsFwProfile2d>& profile1,
                                              const DbRef<TsFwProfile2d>& profile2,
                                              const DbRef<TsFwWorkPointSketch>& workPoint)
{
    if (!profile1.isNull() && !profile2.isNull())
        return profile1.id() == profile2.id() ? DbRef<TsFwConstrainedSketch>(profile1.id())
                                              : DbRef<TsFwConstrainedSketch>();
    // The work point decides only when neither profile is given; beside a profile it is ignored.
    if (profile1.isNull() && profile2.isNull())
        return DbRef<TsFwConstrainedSketch>(workPoint.id());
    return DbRef<TsFwConstrainedSketch>(!profile1.isNull() ? profile1.id() : profile2.id());
}

DbRef<TsFwProfile2d> profileOfGroup(const DbRef<TsFwConstraintGroup>& group)
{
    if (group.isNull())
        return DbRef<TsFwProfile2d>();
    DbRef<TsFwConstrainedSketch> sketch;
    TsFwConstraintGroup::getAssociatedSketch(group, sketch);
    // Only the class of the object matters here, so it is peeked at instead of opened. A sketch of
    // another class gives null.
    if (TsFwProfile2d::cast(tsmePeekObject(sketch.id())) == nullptr)
        return DbRef<TsFwProfile2d>();
    return DbRef<TsFwProfile2d>(sketch.id());
}
