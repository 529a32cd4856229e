// Picks that land on a profile: a host curve of its sketch names it, with
// the consumed state asked for; the feature picker finds it only when sketch
// items are allowed and the profile lies in the active part.
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "feature/TsFwPickOwnerFeature.h"
#include "profile/FwProfilePick.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/entities/TsDbCurve.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {

// Checks how a picked entity leads to a profile, first through FwProfilePick and then through the
// feature picker. The fixture makes a rectangle profile and keeps the id of the database curve
// behind one of its lines, plus a model space line that has nothing to do with the sketch. Tests
// wrap one of these ids in a pick list and compare the profile, status and outputs that come back.
// The feature picker also needs the part to be made active first.
struct PickFixture : ProfileFixture {
    TsDbObjectId profileId, hostLine, stranger;
    PickFixture()
    {
        const auto loop = rectangle(0, 0, 10, 10);
        // Entry 1 is the rectangle's first line. The sketch node leads to its virtual geometry
        // record, and that record to the database curve a user would hit.
        DbRef<TsFwConstrainedGeometry> node(loop[1].id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> record(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        DbRef<TsDbCurve> curve;
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(record->getContainedTsDbCurve(curve));
        hostLine = curve.id();
        // Both references are let go before the profile is built on the same nodes.
        record.release();
        node.release();
        profileId = profile({loop});
        stranger = addToModelSpace(db, new TsDbLine(TsGePoint3d(50, 0, 0), TsGePoint3d(60, 0, 0)));
    }
    static TsFwPickList of(const TsDbObjectId& entity, bool nested = false)
    {
        TsFwPickList picks;
        TsFwPickInfo record;
        (nested ? record.subEntity : record.entity) = entity;
        picks.records.push_back(record);
        return picks;
    }
    void activate()
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part));
    }
};

} // namespace

TEST(ProfilePick, AHostCurveOfTheSketchNamesItsProfileInTheConsumedStateAsked)
{
    PickFixture f;
    struct Case {
        const char* name;
        bool consumedProfile;
        int askConsumed;
        bool nested;
        bool strangerPicked;
        bool nullPart;
        bool found;
    } cases[] = {
        {"unconsumed, asked unconsumed", false, 0, false, false, false, true},
        {"the curve hit inside a block reference", false, 0, true, false, false, true},
        {"every part's profiles", false, 0, false, false, true, true},
        {"unconsumed, asked consumed", false, 1, false, false, false, false},
        {"consumed, asked consumed", true, 1, false, false, false, true},
        {"consumed, asked unconsumed", true, 0, false, false, false, false},
        {"a line outside the sketch", false, 0, false, true, false, false},
    };
    // All cases share one fixture, so each sets the consumed state both ways and does not depend
    // on the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            DbRef<TsFwProfile2d> p(f.profileId, TsDb::kForWrite);
            if (c.consumedProfile)
                p->consume();
            else
                p->unconsume();
        }
        // Starts on an unrelated id, so the null id expected after a failed pick shows that the
        // call cleared it.
        DbRef<TsFwProfile2d> out(f.stranger);
        const Fw::Status st =
            FwProfilePick::getProfileFromPick(PickFixture::of(c.strangerPicked ? f.stranger : f.hostLine, c.nested),
                                              c.nullPart ? TsDbObjectId() : f.part, out, nullptr, 0, c.askConsumed, 0);
        EXPECT_EQ(st, c.found ? Fw::eOk : static_cast<Fw::Status>(5034));
        EXPECT_EQ(out.id(), c.found ? f.profileId : TsDbObjectId());
    }
    // Asked for another kind the profile is no candidate.
    DbRef<TsFwProfile2d> out;
    // The profile is unconsumed since the last case, so state, part and curve all fit and only the
    // class asked for rules it out.
    EXPECT_EQ(FwProfilePick::getProfileFromPick(PickFixture::of(f.hostLine), f.part, out, TsDbLine::desc(), 0, 0, 0),
              static_cast<Fw::Status>(5034));
}

TEST(ProfilePick, TheFeaturePickerFindsAProfileOnlyWithSketchItemsInTheActivePart)
{
    struct Case {
        const char* name;
        int sketchItems;
        bool active;
        Fw::Status status;
    } cases[] = {
        {"sketch items on, active part", 1, true, Fw::eOk},
        {"sketch items off", 0, true, Fw::eGenericError},
        {"not the active part", 1, false, Fw::eGenericError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickFixture f;
        if (c.active)
            f.activate();
        // Starts 7 above the sketch plane z = 0, so a picker that leaves the point alone fails the
        // z check below.
        TsGePoint3d point(7, 7, 7);
        // Only a non-null value is needed here, to show that a successful pick resets the face to
        // null. The test compares the pointer and does not read through it.
        FACE* face = reinterpret_cast<FACE*>(&point);
        TsFwPickOwnerFeature picker(0, c.sketchItems, 0, nullptr, nullptr, &face, &point);
        // Emptied for each case, so the message found below comes from this pick.
        TsRnOutput::instance().clear();
        EXPECT_EQ(picker.getFeatureFromPick(PickFixture::of(f.hostLine)), c.status);
        if (c.status != Fw::eOk) {
            EXPECT_TRUE(picker.isNull());
            // A refused pick tells the user as well as the caller.
            EXPECT_NE(TsRnOutput::instance().text().find("Invalid selection. Keep trying."), std::string::npos);
            continue;
        }
        EXPECT_EQ(picker.pickedFeature().id(), f.profileId);
        EXPECT_EQ(picker.partInstance().part().id(), f.part);
        EXPECT_EQ(face, nullptr);
        EXPECT_NEAR(point.z, 0.0, 1e-9) << "the pick point lies on the sketch plane";
    }
    // A class filter that leaves profiles out refuses the profile.
    PickFixture f;
    f.activate();
    // The list names the classes to refuse, not those to accept: with TsFwProfile2d in it, the
    // pick that succeeded above gives eBadInput.
    const TsRxClassTsMePtrArray profiles{TsFwProfile2d::desc()};
    // The face and point outputs are optional, and null is passed for both.
    TsFwPickOwnerFeature picker(0, 1, 0, nullptr, &profiles, nullptr, nullptr);
    EXPECT_EQ(picker.getFeatureFromPick(PickFixture::of(f.hostLine)), Fw::eBadInput);
}
