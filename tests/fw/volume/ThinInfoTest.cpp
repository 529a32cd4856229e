// Thin info: thicknesses as texts on traits and as part parameters on a
// feature, created, kept, updated or erased as the edit asks, and filed with
// the second parameter only for two-sided bands.
#include "VolumeTestSupport.h"

#include "feature/volume/FwParamPrompt.h"
#include "feature/volume/TsFwThinInfo.h"

#include "app/TsFwVersion.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"

#include <memory>

#include <tsrn/TsRnInput.h>

namespace {

// Bundles a type and both texts into an owned object. The second text is set whatever the type, so
// a test can give a one-sided band a second thickness and check that it is ignored.
std::unique_ptr<TsFwThinInfo> thin(TsFwThinInfo::ThinType type, const char* first, const char* second = "0.0")
{
    TsFwThinInfo* made = nullptr;
    EXPECT_EQ(TsFwThinInfo::make(type, made), Fw::eOk);
    made->setThickness(first, true);
    made->setThickness(second, false);
    return std::unique_ptr<TsFwThinInfo>(made);
}

// Opens the parameter again through its id instead of using the reference passed in, so the text
// is the one now in the database. A parameter that can't be opened gives "(none)", which fails a
// comparison instead of dereferencing a closed reference.
std::string expressionOf(const DbRef<TsFwParam>& param)
{
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    return p.isOpen() ? p->valueString() : "(none)";
}

// Adds a 10 x 10 x 10 pad on top of the plate (z 5 to 15), because applying thin info needs a real
// feature to take the parameters.
struct ThinFixture : VolumeFixture {
    TsDbObjectId feature;
    ThinFixture() { EXPECT_EQ(make({-5, -5, 5, 5, 5, 10}, TsFwVolumeFeat::kJoin, feature), Fw::eOk); }
    DbRef<TsFwParamScope> scope() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->paramScope();
    }
};

TEST(ThinInfo, OnlyATwoSidedBandHasASecondThickness)
{
    // The start value shows that a refused read leaves the caller's text alone.
    std::string text = "kept";
    EXPECT_EQ(thin(TsFwThinInfo::kOneSide, "2")->getThickness(text, false), Fw::Status(5000));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(thin(TsFwThinInfo::kTwoSides, "2", "3")->getThickness(text, false), Fw::eOk);
    EXPECT_EQ(text, "3");
}

TEST(ThinInfo, ApplyingCreatesParametersAndAnEqualValueInAnotherSpellingChangesNothing)
{
    ThinFixture f;
    DbRef<TsFwFeature> feature(f.feature);
    std::unique_ptr<TsFwThinInfo> held = thin(TsFwThinInfo::kOneSide, "10");
    bool changed = false;
    // Both infos already hold the text "10", so this call is about creating the parameter, not
    // about a change of text. The third argument is true for a first application and false for the
    // later edits in the next test.
    ASSERT_EQ(held->apply(feature, *thin(TsFwThinInfo::kOneSide, "10"), true, changed), Fw::eOk);
    DbRef<TsFwParam> first;
    held->getThickness(first, true);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(expressionOf(first), "10");

    // 10.0 is the same plain number: the parameter keeps its text.
    ASSERT_EQ(held->setParam(feature, "10.0", first, changed, true), Fw::eOk);
    EXPECT_EQ(expressionOf(first), "10");
    // The name of another parameter of the same value is a new expression.
    DbRef<TsFwParam> other;
    ASSERT_EQ(TsFwParam::make(other, "wall", f.scope(), "10"), Fw::eOk);
    // "wall" evaluates to 10, the same as the current value, but the text must still be replaced.
    // An equal result alone is no reason to keep the old expression; it is kept only when both
    // texts are plain numbers, as with 10.0 above.
    ASSERT_EQ(held->setParam(feature, "wall", first, changed, true), Fw::eOk);
    EXPECT_EQ(expressionOf(first), "wall");
    EXPECT_EQ(held->setParam(feature, "", first, changed, true), Fw::Status(5000));
}

TEST(ThinInfo, SwitchingBetweenTwoSidedAndOtherBandsCreatesOrErasesTheSecondParameter)
{
    ThinFixture f;
    DbRef<TsFwFeature> feature(f.feature);
    std::unique_ptr<TsFwThinInfo> held = thin(TsFwThinInfo::kOneSide, "1");
    bool changed = false;
    ASSERT_EQ(held->apply(feature, *thin(TsFwThinInfo::kOneSide, "1"), true, changed), Fw::eOk);

    // Reset by hand, so that the true checked below can only come from the switch to two sides.
    changed = false;
    ASSERT_EQ(held->apply(feature, *thin(TsFwThinInfo::kTwoSides, "1", "2"), false, changed), Fw::eOk);
    EXPECT_TRUE(changed);
    DbRef<TsFwParam> second;
    held->getThickness(second, false);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(expressionOf(second), "2");

    // The reference in second still holds the old id, which is how the erased state can be checked
    // after held has let go of the parameter.
    ASSERT_EQ(held->apply(feature, *thin(TsFwThinInfo::kMidplane, "1"), false, changed), Fw::eOk);
    EXPECT_TRUE(second.id().isErased());
    DbRef<TsFwParam> none;
    held->getThickness(none, false);
    EXPECT_TRUE(none.isNull());
    // The second text can be read only on a two-sided band, so the type is set back first. The
    // text is then "0.0" and not the earlier "2": the old thickness doesn't come back with the
    // type.
    held->setThinType(TsFwThinInfo::kTwoSides);
    std::string text;
    ASSERT_EQ(held->getThickness(text, false), Fw::eOk);
    EXPECT_EQ(text, "0.0");
}

TEST(ThinInfo, TheSecondParameterIsFiledOnlyForATwoSidedBand)
{
    ThinFixture f;
    for (auto type : {TsFwThinInfo::kOneSide, TsFwThinInfo::kTwoSides}) {
        SCOPED_TRACE(type);
        DbRef<TsFwFeature> feature(f.feature);
        // Both types get the second text "2", so what is filed must depend on the type and not on
        // whether a text is present.
        std::unique_ptr<TsFwThinInfo> held = thin(type, "1", "2");
        bool changed = false;
        ASSERT_EQ(held->apply(feature, *thin(type, "1", "2"), true, changed), Fw::eOk);
        held->setToReverse(true);
        TsDbDwgFiler filer(TsDb::kUndoFiler, f.db);
        ASSERT_EQ(held->dwgOutFields(&filer), Tsrn::eOk);
        // If the reader took one field more or fewer than the writer wrote, the number read after
        // the record would not be 77. This matters most for the one-sided band, where both sides
        // have to leave out the second parameter.
        filer.writeInt32(77); // what follows the record
        filer.seek(0);
        // Starts with another type and a dummy text, so the type and first thickness checked below
        // must come from the record.
        std::unique_ptr<TsFwThinInfo> back = thin(TsFwThinInfo::kNone, "x");
        ASSERT_EQ(back->dwgInFields(&filer, TsFwVersion()), Tsrn::eOk);
        std::int32_t next = 0;
        filer.readInt32(&next);
        EXPECT_EQ(next, 77);
        EXPECT_EQ(back->getThinType(), type);
        EXPECT_TRUE(back->isReversed());
        DbRef<TsFwParam> a, b, heldSecond;
        back->getThickness(a, true);
        back->getThickness(b, false);
        held->getThickness(heldSecond, false);
        EXPECT_EQ(expressionOf(a), "1");
        // Compared by id and not by text, so the check also works for the one-sided band, which
        // has no second parameter to open.
        EXPECT_EQ(b.id(), heldSecond.id());
    }
}

TEST(ThinInfo, ReplicationWithTheFlagLeavesTheTargetUntouched)
{
    std::unique_ptr<TsFwThinInfo> target = thin(TsFwThinInfo::kOneSide, "1");
    std::unique_ptr<TsFwThinInfo> source = thin(TsFwThinInfo::kTwoSides, "5", "6");
    source->setToExtend(true);
    // The last argument is the flag. The call reports success although nothing is copied, so the
    // type and the extend setting, which differ in the source, are what show that the target was
    // left alone.
    EXPECT_EQ(target->replicateNode(nullptr, source.get(), 1), Fw::eOk);
    EXPECT_EQ(target->getThinType(), TsFwThinInfo::kOneSide);
    EXPECT_FALSE(target->isExtendOn());
}

} // namespace

// The command-line edit of a parameter: Enter keeps the expression, a reply
// naming a missing parameter is refused and asked again, a cancel or the end
// of the input leaves everything as it was.
TEST(ParamPrompt, EnterKeepsTheExpressionAndABadReplyIsAskedAgain)
{
    ThinFixture f;
    DbRef<TsFwParam> depth;
    ASSERT_EQ(TsFwParam::make(depth, "depth", f.scope(), "4*2"), Fw::eOk);
    DbRef<TsFwParam> wall;
    ASSERT_EQ(TsFwParam::make(wall, "wall", f.scope(), "3"), Fw::eOk);
    // In the failing rows text and value are the start values "kept" and -1, so those rows also
    // check that nothing is written on failure. With wall at 3, "wall+1" gives 4; in "bad then
    // good" the first reply is refused and the second gives 5.
    const struct {
        const char* name;
        std::vector<std::string> replies;
        Fw::Status status;
        std::string text;
        double value;
    } rows[] = {
        {"enter", {""}, Fw::eOk, "4*2", 8},
        {"new", {"wall+1"}, Fw::eOk, "wall+1", 4},
        {"bad then good", {"nosuch*2", "5"}, Fw::eOk, "5", 5},
        {"cancel", {"^C"}, Fw::Status(5014), "kept", -1},
        {"bad then no more input", {"nosuch"}, Fw::Status(5014), "kept", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A reply left unread by one row would otherwise answer the prompt of the next.
        TsRnInput::instance().clear();
        for (const std::string& r : row.replies)
            TsRnInput::instance().push(r);
        std::string text = "kept";
        double value = -1;
        EXPECT_EQ(FwVolume::promptForParamExpression(depth.id(), "Depth", text, value), row.status);
        EXPECT_EQ(text, row.text);
        EXPECT_DOUBLE_EQ(value, row.value);
    }
    TsRnInput::instance().clear();
    std::string text = "kept";
    double value = -1;
    // The input queue is empty here, and a prompt that runs out of input ends with 5014 as in the
    // last row. Getting 5000 for a null id and for the id of a feature shows that the id is
    // refused before anything is asked.
    EXPECT_EQ(FwVolume::promptForParamExpression(TsDbObjectId(), "Depth", text, value), Fw::Status(5000));
    EXPECT_EQ(FwVolume::promptForParamExpression(f.feature, "Depth", text, value), Fw::Status(5000));
    EXPECT_EQ(expressionOf(depth), "4*2");  // the prompt never changes the parameter
}
