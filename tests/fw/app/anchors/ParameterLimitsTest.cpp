// KVPARAM Edit of a parameter that drives a sketch dimension keeps to the
// limits the dimension commands keep to: the plate 40 x 20 with a hole of
// diameter 10 extruded 10 (7214.6018; d0 the width, d1 the height, d2 the hole).
// A refused value, typed or computed from another parameter, is told with the
// limits and leaves every value as it was.
#include "HostSessionSupport.h"

#include "params/FwParamCommands.h"
#include "params/KvVarsCommand.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"

#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsRnCommandRunner.h>

#include <utility>

namespace {

// The plate with its width given to the part parameter w.
const std::string kModel = std::string(kDimensionedPlateScript) + "KVPARAM New Part w 40\n"
                                                                  "KVPARAM Edit Part d0 w\n"
                                                                  "KVUPDATE\n";

using ParameterLimits = HostSessionFixture;

// The value and text of a parameter of the active part.
std::pair<double, std::string> param(const char* name)
{
    const auto* scope = TsFwParamScope::cast(tsmePeekObject(KvVarsCommand::activePartScope().id()));
    if (scope == nullptr)
        return {};
    DbRef<TsFwParam> p(scope->lookup(name).id(), TsDb::kForRead);
    double v = 0;
    if (!p.isOpen() || p->getResult(v) != Fw::eOk)
        return {};
    return {v, p->valueString()};
}

TEST_F(ParameterLimits, AnEditADimensionRefusesIsToldWithTheLimits)
{
    const std::string made = file("made.dwg");
    host(std::string(kModel) + "SAVEAS " + made + "\nQUIT\n");
    struct Case {
        const char* edit;
        const char* told;
    };
    const Case cases[] = {
        {"Edit Part d1 0", "d1 = 0 drives a dimension whose value must be greater than 0 and at most 1e+18."},
        {"Edit Part d1 -40", "d1 = -40 drives a dimension whose value must be greater than 0"},
        {"Edit Part d2 1e300", "d2 = 1e+300 drives a dimension whose value must be greater than 0 and at most 1e+18."},
        // The width follows w: w made 0 would make it 0.
        {"Edit Part w 0", "d0 = 0 drives a dimension"},
        {"Edit Part w 10-50", "d0 = -40 drives a dimension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // A refusal ends the script: it comes last.
        const std::string out =
            host("OPEN " + made + "\nKVUPDATE\nMASSPROP 1E \"\"\nKVPARAM " + c.edit + "\nQUIT\n", false);
        EXPECT_NE(out.find(c.told), std::string::npos) << out;
        EXPECT_NE(out.find("Volume:        7214.6018"), std::string::npos) << out;
    }
    // An edit within the limits is taken: the width 50 gives 9214.6018.
    const std::string taken = host("OPEN " + made + "\nKVPARAM Edit Part w 50\nKVUPDATE\nMASSPROP 1E \"\"\nQUIT\n");
    EXPECT_NE(taken.find("Volume:        9214.6018"), std::string::npos) << taken;
}

TEST_F(ParameterLimits, ARefusedEditLeavesEveryValueAsItWas)
{
    const std::string made = file("made.dwg");
    host(std::string(kModel) + "SAVEAS " + made + "\nQUIT\n");
    std::string error;
    ASSERT_NE(TsApDocManager::instance().openDocument(made, &error), nullptr) << error;
    ASSERT_EQ(param("d0"), std::make_pair(40.0, std::string("w")));
    EXPECT_EQ(kvParamEdit("w", "0", 1), static_cast<std::int32_t>(Fw::eBadInput));
    EXPECT_EQ(kvParamEdit("d1", "-40", 1), static_cast<std::int32_t>(Fw::eBadInput));
    EXPECT_EQ(param("w"), std::make_pair(40.0, std::string("40")));
    EXPECT_EQ(param("d0"), std::make_pair(40.0, std::string("w")));
    EXPECT_EQ(param("d1"), std::make_pair(20.0, std::string("20")));
    EXPECT_EQ(kvParamEdit("w", "30", 1), 0);
    EXPECT_EQ(param("d0"), std::make_pair(30.0, std::string("w")));
}

} // namespace
