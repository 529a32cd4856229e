// The dimension-association prompt: the text and value a picked dimension gives (its
// parameter's name, expression or measured value, the global rules for a part that is
// not active, radians for angles), the refusals of a pick of the wrong kind or a value
// the field refuses, and features shown during the prompt taken down on every way out.
#include "ValueHelpersFixture.h"

#include "app/TsFwAppl.h"
#include "params/CEQAssistant.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "select/FwAssociateToPrompt.h"
#include "select/TsFwRadiusDisplay.h"
#include "sketch/FwSketchDimXdata.h"

#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsme/TsMeDoc.h>
#include <tsrn/TsRnInput.h>
#include <tsme/TsMeService.h>
#include <vmekcom/FwCustomFilters.h>
#include <vmekcom/FwEntityTypes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

// A dimension measuring what the test sets: a value the host would never measure.
class OddMeasureDimension : public TsDbRotatedDimension {
    TSRX_DECLARE_MEMBERS(OddMeasureDimension);

public:
    OddMeasureDimension() = default;
    explicit OddMeasureDimension(double m) : TsDbRotatedDimension(0, TsGePoint3d(0, 0, 0), TsGePoint3d(40, 0, 0),
                                                                   TsGePoint3d(20, -8, 0)), mMeasure(m)
    {}
    // Hides the 40 that the geometry would measure, so the prompt's code gets whatever value the
    // test chose.
    double measurement() const override { return mMeasure; }

private:
    double mMeasure = 0;
};
TSRX_DXF_DEFINE_MEMBERS(OddMeasureDimension, TsDbRotatedDimension, 25, 0, 0, "ODDMEASUREDIM", "FwValueHelperTests");

namespace {
// A feature that counts how it is shown and taken down.
class ShownFeature : public FwTestNamedFeature {
public:
    using FwTestNamedFeature::FwTestNamedFeature;
    // Neither override calls the base class: they just count, so a test can tell one taking down
    // from two.
    void undisplayDimensions() override { ++undisplays; }
    void blank() override { ++blanks; }
    int undisplays = 0, blanks = 0;
};

// Adds dimensions, parameters and picks to the base fixture. The expected values in the tests rest
// on two variables that fixture provides: len is 12, so "len*2" gives 24, and the global g1 is 7.
struct AssocFixture : ValueHelpersFixture {
    // A host dimension (a rotated one measuring 40, or a 90 degree angle), marked as a
    // dimension of the part's parameter when one is given.
    TsDbObjectId dimension(bool angular, const DbRef<TsFwParam>* param, const TsDbObjectId& owner = {})
    {
        TsDbDimension* d = angular ? static_cast<TsDbDimension*>(new TsDb2LineAngularDimension(
                                         TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0), TsGePoint3d(0, 0, 0),
                                         TsGePoint3d(0, 10, 0), TsGePoint3d(5, 5, 0)))
                                   : new TsDbRotatedDimension(0, TsGePoint3d(0, 0, 0), TsGePoint3d(40, 0, 0),
                                                              TsGePoint3d(20, -8, 0));
        const TsDbObjectId id = add(d);
        // The link to the parameter is data written onto the dimension, which is why it is opened
        // for write. Without a parameter it stays a plain host dimension that can only be
        // measured.
        if (param != nullptr) {
            DbRef<TsDbObject> o(id, TsDb::kForWrite);
            EXPECT_EQ(addParameterData(owner.isNull() ? part : owner, *param, o.get()), Fw::eOk);
        }
        return id;
    }
    DbRef<TsFwParam> partParam(const std::string& name, const std::string& text, const TsDbObjectId& owner = {})
    {
        DbRef<TsFwPart> p(owner.isNull() ? part : owner, TsDb::kForRead);
        // The scope is kept by its id and the part released before the parameter is made, so the
        // part is not held open while its scope takes a new member.
        const DbRef<TsFwParamScope> scope(p->paramScope().id());
        p.release();
        DbRef<TsFwParam> out;
        EXPECT_EQ(TsFwParam::make(out, name, scope, text), Fw::eOk);
        return out;
    }
    static CI_Selection pick(const TsDbObjectId& id)
    {
        CI_Selection s;
        // Entity and sub-entity are the same object, as for a pick that is not nested. The entity
        // type is not set here; tests that go through verifyCB fill it in themselves.
        s.entity = s.subEntity = id;
        return s;
    }
};
} // namespace

TEST(AssociationPrompt, TextAndValueOfAPickedDimension)
{
    AssocFixture f;
    const DbRef<TsFwParam> d2 = f.partParam("d2", "10");
    const DbRef<TsFwParam> d3 = f.partParam("d3", "len*2");
    const DbRef<TsFwParam> a0 = f.partParam("a0", "90");
    struct Case {
        const char* name;
        TsDbObjectId dim;
        CI_Bitfield vars;
        bool found;
        const char* text;
        double value;
    };
    // d2 is the plain number 10, so its name is the text; d3 is an equation, so the equation
    // itself is given with 12 * 2 = 24. a0 holds 90 degrees and comes back as pi / 2. With no
    // variables allowed even d2 finds nothing, and neither does a dimension without a parameter.
    for (const Case& c : {
             Case{"a number: its name", f.dimension(false, &d2), ALLOW_VARS_LOCAL | ALLOW_VARS_GLOBAL, true, "d2", 10},
             Case{"an equation: the equation", f.dimension(false, &d3), ALLOW_VARS_LOCAL, true, "len*2", 24},
             Case{"no variables", f.dimension(false, &d2), ALLOW_VARS_NONE, false, "", 0},
             Case{"a plain host dimension", f.dimension(false, nullptr), ALLOW_VARS_LOCAL, false, "", 0},
             Case{"an angle in radians", f.dimension(true, &a0), ALLOW_VARS_LOCAL, true, "a0", std::numbers::pi / 2},
         }) {
        SCOPED_TRACE(c.name);
        std::string text;
        // Starts at a value no row expects, so a result that was never written shows up.
        double value = -1;
        EXPECT_EQ(getAssociationText(AssocFixture::pick(c.dim), text, value, c.vars), c.found);
        // Text and value are compared only for a dimension that was found; after false the test
        // relies on neither.
        if (c.found) {
            EXPECT_EQ(text, c.text);
            // A tolerance is needed for the angle, which goes through a conversion from degrees to
            // radians.
            EXPECT_NEAR(value, c.value, 1e-12);
        }
    }
    double measured = 0;
    // The same plain dimension that gave no association text above does give its measurement: the
    // two questions are answered separately.
    EXPECT_TRUE(getDimensionMeasurement(AssocFixture::pick(f.dimension(false, nullptr)), measured));
    EXPECT_DOUBLE_EQ(measured, 40);
    EXPECT_FALSE(getDimensionMeasurement(AssocFixture::pick(f.part), measured)) << "a part is no dimension";
}

TEST(AssociationPrompt, APartNotActiveFollowsTheGlobalRules)
{
    AssocFixture f;
    const DbRef<TsFwParam> plain = f.partParam("d2", "10");
    const DbRef<TsFwParam> named = f.partParam("d5", "g1");
    const DbRef<TsFwParam> other = f.partParam("d6", "len+1");
    // The parameters are made first, while the part is still active, and the part is switched off
    // only then.
    f.setActive(false);
    struct Case {
        const char* name;
        const DbRef<TsFwParam>* param;
        const char* text;
        double value;
    };
    // Outside the active part a name like d2 means nothing, so only its number 10 is given. "g1"
    // is global and can be used as it stands, with the value 7. "len+1" uses a variable of the
    // part, so its text is dropped and 12 + 1 = 13 remains.
    for (const Case& c : {Case{"a number: no text, the number", &plain, "", 10},
                          Case{"an expression naming a global: the expression", &named, "g1", 7},
                          Case{"another expression: its value only", &other, "", 13}}) {
        SCOPED_TRACE(c.name);
        std::string text;
        double value = -1;
        // All three rows are found, even those with an empty text, because the value alone can be
        // taken. Global variables must be allowed for that, as the last check shows.
        EXPECT_TRUE(getAssociationText(AssocFixture::pick(f.dimension(false, c.param)), text, value,
                                       ALLOW_VARS_LOCAL | ALLOW_VARS_GLOBAL));
        EXPECT_EQ(text, c.text);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    // Local only, part not active: nothing the variables reach; the measurement answers.
    std::string text;
    double value = -1;
    EXPECT_FALSE(getAssociationText(AssocFixture::pick(f.dimension(false, &plain)), text, value, ALLOW_VARS_LOCAL));
}

TEST(AssociationPrompt, PicksOfTheWrongKindOrValueAreRefusedWithTheirMessage)
{
    AssocFixture f;
    const DbRef<TsFwParam> d2 = f.partParam("d2", "10");
    const DbRef<TsFwParam> a0 = f.partParam("a0", "90");
    // The range is chosen so that d2, which is 10, lies above its upper end of 5.
    CI_Distance small("Depth", 0.5, 5);
    // The field evaluates names in the part's scope, as the front end's fields do.
    small.setEvaluator([&](const std::string& text, double& value) {
        // The part is opened just to reach its scope and released before the expression is
        // evaluated in it.
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        const DbRef<TsFwParamScope> scope(p->paramScope().id());
        p.release();
        return TsFwParam::evaluate(value, text, scope) == Fw::eOk;
    });
    struct Case {
        const char* name;
        CI_Bitfield assoc;
        bool angular;
        InputField* field;
        int keep;
        std::string message;
        const char* text;
    };
    // Rows three and four pick the same kind of dimension, with the value 10. It is refused when
    // the field with the range 0.5 to 5 is given and taken when there is no field, so the field
    // alone makes the difference. With both kinds allowed the angle is taken too.
    for (const Case& c : {
             Case{"angular for a linear field", ASSOC_TYPE_LINEAR, true, nullptr, 0,
                  "A linear dimension is required.", ""},
             Case{"linear for an angular field", ASSOC_TYPE_ANGULAR, false, nullptr, 0,
                  "An angular dimension is required.", ""},
             Case{"a value the field refuses", ASSOC_TYPE_LINEAR, false, &small, 0,
                  "The value must be a number from 0.5 to 5.", ""},
             Case{"taken", ASSOC_TYPE_LINEAR, false, nullptr, 1, "", "d2"},
             Case{"either kind", ASSOC_TYPE_LINEAR | ASSOC_TYPE_ANGULAR, true, nullptr, 1, "", "a0"},
         }) {
        SCOPED_TRACE(c.name);
        FwAssociateToSelectionSet set("first", "second", c.field, ALLOW_VARS_LOCAL, c.assoc);
        FwAssociateToSelection s;
        // The kind of dimension decides the parameter: an angular one carries a0, a linear one d2.
        s.entity = s.subEntity = f.dimension(c.angular, c.angular ? &a0 : &d2);
        s.entityType = CI_DIMENSION;
        // Messages are collected per set, so they are emptied before the one pick that is checked.
        set.resetFilterStats();
        int keep = -1;
        EXPECT_EQ(s.verifyCB(&set, keep), c.keep);
        std::vector<std::string> messages;
        set.getFilterMessages(messages, 1);
        // A refused pick must leave a message, and the last one is what the user would read. It is
        // not passed on to selectedCB.
        if (c.keep == 0) {
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.back(), c.message);
        } else {
            EXPECT_EQ(s.associationText(), c.text);
            // Follows only on a pick that verifyCB has kept: the check works out the text, and
            // this call carries it from the selection into the set.
            s.selectedCB(&set);
            EXPECT_EQ(set.resultText(), c.text);
            EXPECT_EQ(set.maxAmount(), 1) << "a dimension ends the prompt";
        }
    }
}

// Features shown are taken down on every way out: Undo one by one, the set's end,
// and an exception thrown while the prompt runs.
TEST(AssociationPrompt, ShownFeaturesAreTakenDownOnEveryWayOut)
{
    AssocFixture f;
    auto* shown = new ShownFeature(DbRef__TsFwPart(f.part), 1);
    const TsDbObjectId id = f.addFeature(shown, "Extrusion1");
    // Opens the feature afresh for each reading and lets it go when the lambda ends, so the set
    // can open it again to take it down.
    auto counts = [&](int& undisplays, int& blanks) {
        DbRef<TsFwFeature> open(id, TsDb::kForRead);
        const auto* s = dynamic_cast<const ShownFeature*>(open.get());
        ASSERT_NE(s, nullptr);
        undisplays = s->undisplays;
        blanks = s->blanks;
    };
    int u = 0, b = 0;
    {
        FwAssociateToSelectionSet set("first", "second", nullptr, ALLOW_VARS_LOCAL, ASSOC_TYPE_LINEAR);
        // Telling the set about a shown feature moves it on to the second prompt; undoing it moves
        // it back.
        set.featureShown(DbRef<TsFwFeature>(id));
        EXPECT_EQ(set.prompt(), "second");
        EXPECT_EQ(set.undoSelectionCB(), 9);
        counts(u, b);
        EXPECT_EQ(u, 1);
        EXPECT_EQ(b, 1);
        EXPECT_EQ(set.prompt(), "first") << "back to the first prompt";
        // With nothing left to take down the second Undo must not touch the feature, so the count
        // stays at 1.
        EXPECT_EQ(set.undoSelectionCB(), 9) << "Undo with nothing shown";
        counts(u, b);
        EXPECT_EQ(u, 1);
    }
    try {
        // The set lives inside the try block, so the exception destroys it on the way to the
        // handler. Its destructor is what takes the feature down.
        FwAssociateToSelectionSet set("first", "second", nullptr, ALLOW_VARS_LOCAL, ASSOC_TYPE_LINEAR);
        set.featureShown(DbRef<TsFwFeature>(id));
        throw std::runtime_error("a failure inside the prompt");
    } catch (const std::runtime_error&) {
    }
    counts(u, b);
    // One comes from the Undo and one from the set that the exception ended. A total of 2 also
    // shows that the first set, whose feature was already down, did not take it down again when it
    // ended.
    EXPECT_EQ(u, 2);
    EXPECT_EQ(b, 2);
}

TEST(AssociationPrompt, NeitherLinearNorAngularAnswersAtOnce)
{
    AssocFixture f;
    // Filled beforehand, so the test can see that the call leaves the caller's text alone.
    std::string out = "kept";
    // An empty bit field asks for no kind of dimension, so there is nothing to pick and the call
    // returns false without any input being queued.
    EXPECT_FALSE(FwAssociateToPromptObj::doPrompt(ALLOW_VARS_LOCAL, CI_Bitfield(), out, nullptr));
    EXPECT_EQ(out, "kept");
}

TEST(AssociationPrompt, ARadiusDisplayGivesItsParameter)
{
    AssocFixture f;
    const DbRef<TsFwParam> r = f.partParam("d7", "3");
    // The display has texts of its own, "R=3" and "3", but the association must come from the
    // parameter it refers to: the name d7 and the value 3.
    const TsDbObjectId display =
        f.add(new TsFwRadiusDisplay(r.id(), TsDbObjectId(), f.part, TsGePoint3d(1, 2, 3), "R=3", "3", 0, 0));
    std::string text;
    double value = 0;
    ASSERT_TRUE(getAssociationText(AssocFixture::pick(display), text, value, ALLOW_VARS_LOCAL));
    EXPECT_EQ(text, "d7");
    EXPECT_DOUBLE_EQ(value, 3);
    // Has the same texts but no parameter, which shows that the texts alone are not enough to give
    // an association.
    const TsDbObjectId orphan =
        f.add(new TsFwRadiusDisplay(TsDbObjectId(), TsDbObjectId(), f.part, TsGePoint3d(1, 2, 3), "R=3", "3", 0, 0));
    EXPECT_FALSE(getAssociationText(AssocFixture::pick(orphan), text, value, ALLOW_VARS_LOCAL)) << "no parameter";
    // A radius is a length: an angular field refuses it.
    for (const CI_Bitfield assoc : {ASSOC_TYPE_LINEAR, ASSOC_TYPE_ANGULAR}) {
        FwAssociateToSelectionSet set("first", "second", nullptr, ALLOW_VARS_LOCAL, assoc);
        FwAssociateToSelection s;
        s.entity = s.subEntity = display;
        s.entityType = FW_RADIUS_DISPLAY;
        set.resetFilterStats();
        int keep = -1;
        // The selection is the same display each time; only the kind the set asks for differs.
        EXPECT_EQ(s.verifyCB(&set, keep), assoc.has(ASSOC_TYPE_LINEAR) ? 1 : 0);
        // The tooltip joins the parameter's name and its value with four decimals, so 3 becomes
        // "d7=3.0000". It is checked only when the pick was kept.
        if (keep != 0)
            EXPECT_EQ(s.tooltip, "d7=3.0000");
    }
}

// A dimension without a parameter whose measurement is negative or not a number gives
// nothing to take: refused without a message of its own, nothing in the set.
TEST(AssociationPrompt, ANegativeOrUndefinedMeasurementGivesNothing)
{
    AssocFixture f;
    // The comma expression makes the descriptor first and then builds the hierarchy. Being a
    // static initializer, it runs once however often the test is repeated in one process.
    static const bool registered = (OddMeasureDimension::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    // Zero is the border case: it is still a measurement that can be taken, while anything below
    // it is not.
    for (double m : {-5.0, std::nan(""), 0.0}) {
        SCOPED_TRACE(m);
        const TsDbObjectId id = f.add(new OddMeasureDimension(m));
        double value = -1;
        // A comparison with not-a-number is false, so the expected result is true for the zero row
        // alone.
        EXPECT_EQ(getDimensionMeasurement(AssocFixture::pick(id), value), m == 0.0);
        FwAssociateToSelectionSet set("first", "second", nullptr, ALLOW_VARS_LOCAL, ASSOC_TYPE_LINEAR);
        FwAssociateToSelection s;
        s.entity = s.subEntity = id;
        s.entityType = CI_DIMENSION;
        set.resetFilterStats();
        int keep = -1;
        EXPECT_EQ(s.verifyCB(&set, keep), m == 0.0 ? 1 : 0);
        std::vector<std::string> messages;
        set.getFilterMessages(messages, 1);
        // Holds for the refused picks as well as for the one taken: no message is left in either
        // case.
        EXPECT_TRUE(messages.empty());
        // Without a parameter there is no name to give, so the text is the measured value itself
        // with four decimals.
        if (m == 0.0)
            EXPECT_EQ(s.associationText(), "0.0000");
    }
}

// The assistant's edit offers the association on its context menu: the value picked goes
// in at the edit's selection; an item the menu has not is refused and ends the dialog.
TEST(AssociationPrompt, TheAssistantsContextMenuInsertsADimensionsValue)
{
    AssocFixture f;
    const DbRef<TsFwParam> d2 = f.partParam("d2", "10");
    const TsDbObjectId dim = f.dimension(false, &d2);
    // The handle written as text stands in for clicking the dimension at the prompt. The temporary
    // reference ends with this statement, so the dimension is not held open while the dialog runs.
    const std::string handle = DbRef<TsDbObject>(dim, TsDb::kForRead)->objectId().handle().toString();
    {
        // DoModal returns only when the dialog ends, so its steps must be queued before the call:
        // type, choose the menu item, show the edit, press OK. The answer to the association
        // prompt goes into the separate input queue.
        f.queue({"type 4363 2*", "popup 4363 Assoc", "show 4363", "ok"});
        TsRnInput::instance().push(handle);
        CEQAssistant d(ALLOW_VARS_LOCAL, "", nullptr);
        EXPECT_EQ(d.DoModal(), IDOK) << f.printed();
        // The name goes in where the typed text ended, so "2*" becomes "2*d2", and with d2 at 10
        // the result is 20.
        EXPECT_EQ(d.equation(), "2*d2");
        EXPECT_EQ(d.result(), "20.0000");
    }
    {
        // Escape at the association prompt leaves the edit as it was.
        f.queue({"type 4363 3+", "popup 4363 Assoc", "show 4363", "cancel"});
        // The pushed control character answers the association prompt, not the dialog, which goes
        // on to its next queued step and is cancelled by that.
        TsRnInput::instance().push("^C");
        CEQAssistant d(ALLOW_VARS_LOCAL, "", nullptr);
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        // The text printed by the show step is still "3+", so nothing was inserted.
        EXPECT_NE(f.printed().find("[dialog] 4363 \"3+\""), std::string::npos) << f.printed();
    }
    {
        // No step to close the dialog is queued: the refused menu item ends it by itself, with the
        // result of a cancel.
        f.queue({"popup 4363 Measure"});
        CEQAssistant d(ALLOW_VARS_LOCAL, "", nullptr);
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        EXPECT_NE(f.printed().find("[dialog] refused: popup 4363 Measure (no menu item Measure)"), std::string::npos)
            << f.printed();
    }
}
