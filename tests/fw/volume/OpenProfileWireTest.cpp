// The wire a trimmed volume takes from an open profile: the thin-wall outline
// for an extrusion (thicknesses from the thin info), the part box split along
// the chain for other volumes; and the thickness check of the traits.
#include "ProfileTestSupport.h"

#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/volume/TsFwGenericTrimVol.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"
#include "profile/KlvxOpenProfile.h"

#include <gtest/gtest.h>

namespace {

// Adds an open L-shaped profile with two legs of 20 to the part, and prepares traits that use it
// with a one-sided thin wall.
struct OpenVolumeFixture : ProfileFixture {
    TsDbObjectId open;
    OpenVolumeFixture()
    {
        // The class must be registered before a profile is created. The static runs this once per
        // process, however many fixtures the tests make.
        static const bool registered = (KlvxOpenProfile::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        // An L from (-10, 10) down to (-10, -10) and on to (10, -10).
        TsFwProfileDescriptorTsMePtrList d{
            new TsFwProfileDescriptor(chain({{-10, 10, 0}, {-10, -10, 0}, {10, -10, 0}}))};
        open = addFeature(new KlvxOpenProfile(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d),
                          "Open1");
    }
    // Traits of the volume type on the L, thin one-sided by the thickness.
    void setUp(TsFwVolWithTrimTraits& traits, int type, const char* thickness, bool reversed)
    {
        traits.setVolumeFeatureType(type);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(open));
        TsFwThinInfo* thin = nullptr;
        // A failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_EQ(TsFwThinInfo::make(TsFwThinInfo::kOneSide, thin), Fw::eOk);
        thin->setThickness(thickness, true);
        thin->setToReverse(reversed);
        traits.setThinInfo(thin);
    }
};

// Covering turns the wire's own body into faces, so the body is changed by the measurement. The
// caller still has to delete it.
double coveredArea(BODY* wire)
{
    EXPECT_TRUE(api_cover_wires(wire).ok());
    ENTITY_LIST one;
    one.add(wire);
    return areaOf(one);
}

// Takes the outline by two routes, getWire and makeOffsetWire, and expects the same area from
// both.
TEST(OpenProfileVolume, AnExtrusionTakesTheThinWallOutlineOnItsSide)
{
    // With thickness 2, the outer wall has one leg lengthened to 22 by the corner: 2*22 + 20*2 =
    // 84. The inner wall loses the corner on one leg: 2*20 + 18*2 = 76.
    struct Case {
        const char* name;
        bool reversed;
        double area;
    } cases[] = {
        {"outside the L", false, 2 * 22 + 20 * 2},
        {"inside the L (reversed)", true, 2 * 20 + 18 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenVolumeFixture f;
        TsFwVolWithTrimTraits traits(DbRef__TsFwPart(f.part), 0);
        f.setUp(traits, TsFwVolWithTrimTraits::kExtrusion, "2", c.reversed);
        BODY* wire = nullptr;
        ASSERT_EQ(TsFwGenericTrimVol::getWire(TsFwComputeAsNormalContext::defaultContext(),
                                              DbRef<TsFwClosedProfile2d>(f.open), traits, wire),
                  Fw::eOk);
        EXPECT_NEAR(coveredArea(wire), c.area, 1e-6);
        // Deleted before the pointer is reused for the second wire, which would otherwise leak the
        // first body.
        api_del_entity(wire);
        ASSERT_EQ(traits.makeOffsetWire(wire), Fw::eOk);
        EXPECT_NEAR(coveredArea(wire), c.area, 1e-6);
        api_del_entity(wire);
    }
}

TEST(OpenProfileVolume, OtherVolumesTakeTheTwoHalvesOfThePartBox)
{
    OpenVolumeFixture f;
    TsFwVolWithTrimTraits traits(DbRef__TsFwPart(f.part), 0);
    // The traits carry the same thin wall as in the extrusion test, so the different wire comes
    // from the volume type alone.
    f.setUp(traits, TsFwVolWithTrimTraits::kRevolution, "2", false);
    BODY* wire = nullptr;
    ASSERT_EQ(TsFwGenericTrimVol::getWire(TsFwComputeAsNormalContext::defaultContext(),
                                          DbRef<TsFwClosedProfile2d>(f.open), traits, wire),
              Fw::eOk);
    // The chain splits the part box in two, and each half is a closed outline of its own within
    // one body.
    EXPECT_EQ(wire->entities(GK_WIRE).size(), 2u);
    api_del_entity(wire);
}

TEST(OpenProfileVolume, AThicknessIsValidOnlyWhereTheOffsetCanBeBuilt)
{
    // Inwards each leg of 20 is shortened by the thickness: 2 leaves 18, but 25 would leave -5 and
    // reverse the leg. Outwards the legs grow, so 25 is accepted. Zero and negative values are
    // refused.
    struct Case {
        const char* thickness;
        bool reversed;
        bool valid;
    } cases[] = {
        {"2", true, true},
        {"25", false, true},  // outwards any distance
        {"25", true, false},  // inwards the legs turn round
        {"0", false, false},
        {"-3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.thickness) + (c.reversed ? " inside" : " outside"));
        OpenVolumeFixture f;
        TsFwVolWithTrimTraits traits(DbRef__TsFwPart(f.part), 0);
        f.setUp(traits, TsFwVolWithTrimTraits::kExtrusion, c.thickness, c.reversed);
        EXPECT_EQ(traits.isThicknessValid(true), c.valid);
    }
}

} // namespace
