// The input records of feature arrays (defaults, the fallback to the last
// valid text, the values read from a command's fields, the narrow
// assignment), the all-or-none edit of an array's parameters, and what can
// be arrayed.
#include "PartTestSupport.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/pattern/FwCopyFeatureUtil.h"
#include "feature/pattern/TsFwFeatureArray.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"
#include "params/TsFwParam.h"
#include "part/FwArrayInput.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "part/TsFwStaticData.h"
#include "profile/TsFwClosedProfile2d.h"

#include <qit/CI_Command.h>
#include <tsme/TsMeService.h>
#include <vmekcom/FwCustomFilters.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the input records, the parameter edit and the copy checks against the part that PartFixture
// supplies. activate() makes that part the active one, which the records need before they can
// judge an expression; param() adds a named parameter that later expressions may refer to, and
// text() reads its stored text back through the id. The polar value test also writes to the
// document's own record and resets it at the end. The copy test uses FwCopyTestFeature, whose
// filter and terminals are chosen per case to steer FwCopyFeatureUtil.
struct ArrayInputFixture : PartFixture, ::testing::Test {
    void activate()
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
        // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes
        // on after the call to activate().
        ASSERT_FALSE(appl.isNull());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    DbRef<TsFwParam> param(const std::string& name, const std::string& text)
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        DbRef<TsFwParam> made;
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; the
        // message names the parameter and text that were refused.
        EXPECT_EQ(TsFwParam::make(made, name, p->paramScope(), text), Fw::eOk) << name << " = " << text;
        return made;
    }
    static std::string text(const DbRef<TsFwParam>& p) { return TsFwFeatureArray::parameterText(p.id()); }
};

TEST_F(ArrayInputFixture, FreshRecordsHoldTheDefaultsAndFallBackToTheLastValidText)
{
    FwRectArrayInput rect;
    EXPECT_EQ(rect.GetNumRows().str(), "1");
    EXPECT_EQ(rect.GetRowSpacing().str(), "1.0");
    EXPECT_EQ(rect.GetNumColumns().str(), "1");
    EXPECT_EQ(rect.GetColumnSpacing().str(), "1.0");
    FwPolarArrayInput polar;
    EXPECT_EQ(polar.GetNumInstances().str(), "1");
    EXPECT_EQ(polar.GetInstanceSpacing().str(), "45.0");
    EXPECT_EQ(polar.uiMode, 1);

    // Without an active part nothing can be judged: the text stays.
    rect.rowSpacing = CI_Str("nosuch*2");
    EXPECT_EQ(rect.GetRowSpacing().str(), "nosuch*2");

    activate();
    // Gives the expressions below a name that resolves, so "width/2" can be told from "nosuch*2",
    // whose name is unknown.
    param("width", "12");
    struct Case {
        const char* typed;
        const char* answered;
    };
    // The cases share one record. An accepted text does not become the new fallback: after
    // "width/2" is kept, "1/0" still falls back to "1.0". "1/0" is well formed but has no value,
    // and the empty text is refused as well.
    for (const Case& c : {Case{"nosuch*2", "1.0"}, Case{"width/2", "width/2"}, Case{"1/0", "1.0"},
                          Case{"", "1.0"}, Case{"7", "7"}}) {
        rect.rowSpacing = CI_Str(c.typed);
        EXPECT_EQ(rect.GetRowSpacing().str(), c.answered) << c.typed;
        EXPECT_EQ(rect.rowSpacing.str(), c.answered) << c.typed; // the record keeps what it answered
        EXPECT_EQ(rect.rowSpacingValid.str(), "1.0") << c.typed;
    }
    // A fallback other than the default 45.0 shows that the answer comes from instanceSpacingValid
    // and not from a constant.
    polar.instanceSpacingValid = CI_Str("30");
    polar.instanceSpacing = CI_Str("width+");
    EXPECT_EQ(polar.GetInstanceSpacing().str(), "30");
}

TEST_F(ArrayInputFixture, UpdateValuesReadsTheCommandFieldsAndFillsAFullCircle)
{
    CI_Command command("KVARRAY", CI_Bitfield());
    // Only two of the four fields exist, so the test can tell a value that was read from one that
    // was left at its default. They are added by address and stay in scope for both UpdateValues
    // calls.
    CI_Real rows("", FwRectArrayInput::kRowsField, "3"), columnSpacing("", FwRectArrayInput::kColumnSpacingField, "25");
    command.add(&rows);
    command.add(&columnSpacing);
    FwRectArrayInput rect;
    rect.UpdateValues(); // no command: nothing read
    EXPECT_EQ(rect.numRows.str(), "1");
    rect.command = &command;
    rect.UpdateValues();
    EXPECT_EQ(rect.numRows.str(), "3");
    EXPECT_EQ(rect.rowSpacing.str(), "1.0"); // no such field
    EXPECT_EQ(rect.numColumns.str(), "1");
    EXPECT_EQ(rect.columnSpacing.str(), "25");

    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    ASSERT_NE(info, nullptr);
    // Taken by reference: the loop sets angleKind in the document's own record, and UpdateValues
    // brings that kind into each fresh polar record.
    FwPolarArrayInput& document = info->staticData().xPolarArrayInput();
    struct Case {
        int documentKind;
        const char* count; // null: no count field
        int kind;
        const char* angle;
    };
    // Kinds 0 and 2 both end as 2, where the angle field's 120 is ignored and the spacing is 360
    // divided by the count with four decimals: 360 / 8 = 45.0000, 360 / 7 = 51.4286. A count that
    // is zero, negative, not a number or absent gives the whole 360.0000. Kinds 1 and 3 are kept
    // and take 120 from the field as it is.
    const Case cases[] = {
        {0, "8", 2, "45.0000"},  {2, "8", 2, "45.0000"}, {2, "0", 2, "360.0000"}, {2, "-3", 2, "360.0000"},
        {2, "nan", 2, "360.0000"}, {2, nullptr, 2, "360.0000"}, {2, "7", 2, "51.4286"},
        {1, "8", 1, "120"},      {3, "8", 3, "120"},
    };
    for (const Case& c : cases) {
        CI_Command polarCommand("KVARRAY", CI_Bitfield());
        // The field is built in every case but added only when the case has a count, so the null
        // case tests a field that is missing rather than one that is empty.
        CI_Real count("", FwPolarArrayInput::kCountField, c.count != nullptr ? c.count : "");
        CI_Real angle("", FwPolarArrayInput::kAngleField, "120");
        if (c.count != nullptr)
            polarCommand.add(&count);
        polarCommand.add(&angle);
        document.angleKind = c.documentKind;
        FwPolarArrayInput polar;
        polar.command = &polarCommand;
        polar.UpdateValues();
        EXPECT_EQ(polar.angleKind, c.kind) << c.documentKind << " " << (c.count ? c.count : "-");
        EXPECT_EQ(polar.instanceSpacing.str(), c.angle) << c.documentKind << " " << (c.count ? c.count : "-");
        if (c.count != nullptr)
            EXPECT_EQ(polar.numInstances.str(), c.count);
    }
    // The last case left 3 in the document's shared record; it must not outlast this test.
    document.angleKind = 0;
}

TEST_F(ArrayInputFixture, AssignmentTakesTheExpressionsAndKeepsWhatTheTargetMustKeep)
{
    FwRectArrayInput from;
    // Each value differs from the defaults and from its neighbours, so a member that is skipped or
    // crossed with another shows up below.
    from.numRows = CI_Str("4");
    from.rowSpacing = CI_Str("20");
    from.numColumns = CI_Str("5");
    from.columnSpacing = CI_Str("25");
    from.numRowsValid = CI_Str("from");
    from.uiMode = 7;
    from.minRows = 9;
    from.minColumns = 9;
    from.uiState1 = from.uiState2 = 3;
    FwRectArrayInput to;
    to.minRows = 2;
    to.minColumns = 1;
    to.uiState1 = to.uiState2 = 5;
    // The four expressions and uiMode travel. The target keeps its own minimums and last valid
    // texts, so minRows stays 2 and not 9. The states are neither copied nor kept: 3 in the source
    // and 5 in the target both end as 0.
    to = from;
    EXPECT_EQ(to.numRows.str(), "4");
    EXPECT_EQ(to.rowSpacing.str(), "20");
    EXPECT_EQ(to.numColumns.str(), "5");
    EXPECT_EQ(to.columnSpacing.str(), "25");
    EXPECT_EQ(to.numRowsValid.str(), "1");
    EXPECT_EQ(to.uiMode, 7);
    EXPECT_EQ(to.minRows, 2);
    EXPECT_EQ(to.minColumns, 1);
    EXPECT_EQ(to.uiState1, 0);
    EXPECT_EQ(to.uiState2, 0);
    const FwRectArrayInput copied(from); // a copy takes everything
    EXPECT_EQ(copied.minRows, 9);
    EXPECT_EQ(copied.numRowsValid.str(), "from");
    EXPECT_EQ(copied.uiState1, 3);
    to = to; // self-assignment keeps the texts
    EXPECT_EQ(to.numRows.str(), "4");

    FwPolarArrayInput pf;
    pf.numInstances = CI_Str("6");
    pf.instanceSpacing = CI_Str("60");
    pf.instanceSpacingValid = CI_Str("from");
    pf.angleKind = 3;
    pf.uiMode = 4;
    pf.uiFlag = 1;
    pf.minInstances = 8;
    pf.uiState = 2;
    FwPolarArrayInput pt;
    pt.minInstances = 3;
    pt.uiState = 6;
    // The same split for the polar record: angleKind and uiFlag travel with the expressions,
    // minInstances stays 3, the valid spacing stays at its default 45.0, and uiState is cleared.
    pt = pf;
    EXPECT_EQ(pt.numInstances.str(), "6");
    EXPECT_EQ(pt.instanceSpacing.str(), "60");
    EXPECT_EQ(pt.instanceSpacingValid.str(), "45.0");
    EXPECT_EQ(pt.angleKind, 3);
    EXPECT_EQ(pt.uiMode, 4);
    EXPECT_EQ(pt.uiFlag, 1);
    EXPECT_EQ(pt.minInstances, 3);
    EXPECT_EQ(pt.uiState, 0);
}

TEST_F(ArrayInputFixture, AnEditSetsEveryParameterOrNone)
{
    const DbRef<TsFwParam> rows = param("rows", "2"), spacing = param("spacing", "20"), count = param("count", "3");
    // Nothing changed: 5021.
    EXPECT_EQ(TsFwFeatureArray::setParameterTexts({{rows.id(), "2"}, {spacing.id(), "20"}}), Fw::Status(5021));
    // The third is refused: the first two get their texts back.
    EXPECT_NE(TsFwFeatureArray::setParameterTexts(
                  {{rows.id(), "4"}, {spacing.id(), "5"}, {count.id(), "nosuch+1"}}),
              Fw::eOk);
    EXPECT_EQ(text(rows), "2");
    EXPECT_EQ(text(spacing), "20");
    EXPECT_EQ(text(count), "3");
    // All taken.
    EXPECT_EQ(TsFwFeatureArray::setParameterTexts({{rows.id(), "4"}, {spacing.id(), "rows*2"}}), Fw::eOk);
    EXPECT_EQ(text(rows), "4");
    // The expression is stored as typed and not as its value 8, although rows is edited in the
    // same call.
    EXPECT_EQ(text(spacing), "rows*2");
}

TEST_F(ArrayInputFixture, OnlyBodyFeaturesOfThePartCanBeArrayed)
{
    const TsDbObjectId solid = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, 0, 0, 5), "Solid1");
    // An empty string means the feature can be arrayed; otherwise the answer is the reason in
    // words.
    EXPECT_EQ(TsFwFeatureArray::whyNotArrayable(solid, part), "");
    const TsDbObjectId array = addFeature(new TsFwRectangularFeatArray(DbRef__TsFwPart(part)), "Array1");
    EXPECT_EQ(TsFwFeatureArray::whyNotArrayable(array, part), "it is a feature array");
    // The same solid is refused once the part id is null, so the answer depends on the part as
    // well as on the feature.
    EXPECT_EQ(TsFwFeatureArray::whyNotArrayable(solid, TsDbObjectId()), "it is not a feature of the active part");
    EXPECT_EQ(TsFwFeatureArray::whyNotArrayable(param("p", "1").id(), part), "it is not a feature");
}

} // namespace

// A feature that answers a given selection filter and terminals.
class FwCopyTestFeature : public TsFwConstructionFeat {
    TSRX_DECLARE_MEMBERS(FwCopyTestFeature);

public:
    FwCopyTestFeature() = default;
    FwCopyTestFeature(const DbRef__TsFwPart& part, unsigned long filter, std::vector<TsDbObjectId> terminals)
        : TsFwConstructionFeat(part, true), mFilter(filter), mTerminals(std::move(terminals))
    {}
    // Answers the stored value, so one class can pose as an extrusion, revolution, sweep or hole
    // without any geometry.
    unsigned long customFilter() const override { return mFilter; }
    void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) override
    {
        // Appends in the given order and keeps duplicates, which the case with the same profile
        // twice relies on.
        for (const TsDbObjectId& t : mTerminals)
            out->append(DbRef__TsFwDepNode(t));
    }
    unsigned long mFilter = 0;
    std::vector<TsDbObjectId> mTerminals;
};
TSRX_DXF_DEFINE_MEMBERS(FwCopyTestFeature, TsFwConstructionFeat, 25, 0, 0, "FWCOPYTESTFEATURE", "FwArrayTests");

namespace {

TEST_F(ArrayInputFixture, ACopyNeedsOneProfileOrHoleAndATerminationOfItsOwn)
{
    // The static initialiser runs once per process. The class descriptor has to exist before the
    // hierarchy is built, and the comma operator keeps that order.
    static const bool registered = (FwCopyTestFeature::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    TsDbObjectId profile;
    {
        auto* p = new TsFwClosedProfile2d;
        ASSERT_EQ(db->addTsDbObject(profile, p), Tsrn::eOk);
        // The database holds the object once it is added, so the pointer is closed and not
        // deleted.
        p->close();
    }
    const TsDbObjectId other = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, 0, 0, 5), "Other");
    const TsDbObjectId parameter = param("p", "1").id();
    struct Case {
        unsigned long filter;
        std::vector<TsDbObjectId> terminals;
        int answer;
        unsigned reason; // 0: none
    };
    // The termination is judged before the terminals: a to-face hole with no terminal still gets
    // 901. Refused terminations answer 0 with 900, or 901 for holes. With an accepted termination,
    // a number of terminals other than one answers 0 without a message, and a single terminal of
    // the wrong kind answers -1 with 903.
    const Case cases[] = {
        {FW_EXTR_BLIND_FEAT, {profile}, 1, 0},
        {FW_EXTR_TO_FACE_FEAT, {profile}, 0, 900},
        {FW_REVO_MID_PLANE_CONSTR_FEAT, {profile}, 0, 900},
        {FW_SWEP_TO_FACE_FEAT, {profile}, 0, 900},
        {FW_HOLE_TO_PLANE_FEAT, {profile}, 0, 901},
        {FW_HOLE_TO_FACE_FEAT, {}, 0, 901},
        {FW_EXTR_THRU_FEAT, {profile, profile}, 0, 0},
        {FW_EXTR_THRU_FEAT, {}, 0, 0},
        {FW_EXTR_THRU_FEAT, {other}, -1, 903},
        {FW_EXTR_THRU_FEAT, {parameter}, -1, 903},
    };
    for (const Case& c : cases) {
        const TsDbObjectId f = addFeature(new FwCopyTestFeature(DbRef__TsFwPart(part), c.filter, c.terminals));
        // The entry already in the list shows that reasons are appended and earlier ones are not
        // cleared.
        std::vector<std::string> reasons{"earlier"};
        EXPECT_EQ(FwCopyFeatureUtil::displayCopyMenu(f, reasons), c.answer) << std::hex << c.filter;
        std::vector<std::string> expected{"earlier"};
        if (c.reason != 0)
            expected.push_back(TsFwAppl::getMessage(c.reason));
        EXPECT_EQ(reasons, expected) << std::hex << c.filter;
        // Compared with 1 because -1 would also count as true.
        EXPECT_EQ(FwCopyFeatureUtil::isCopyPossible(f), c.answer == 1) << std::hex << c.filter;
    }
    std::vector<std::string> reasons;
    // An id that is no feature at all answers -1 too, but without a message, unlike the wrong
    // terminal above.
    EXPECT_EQ(FwCopyFeatureUtil::displayCopyMenu(parameter, reasons), -1);
    EXPECT_TRUE(reasons.empty());
    std::string message = "kept";
    const auto* blind = FwCopyTestFeature::cast(tsmePeekObject(other));
    EXPECT_EQ(blind, nullptr);
    // When the answer is false the message must be left untouched.
    EXPECT_FALSE(FwCopyFeatureUtil::wrongTerminationType(*TsFwFeature::cast(tsmePeekObject(other)), message));
    EXPECT_EQ(message, "kept");
}

} // namespace
