// Other modules reach the parameter manager and scopes through protocols by id:
// each operation against a right object, a wrong one and a null id.
#include "../params/ParamFixture.h"

#include "app/TsFwAppl.h"
#include "params/FwParamProtocolExt.h"
#include "params/KvVarsCommand.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwPartDataProvider.h"
#include "params/TsFwXParam.h"
#include "params/TsFwXParamScope.h"

#include <tsme/TsMeXParam.h>
#include <tsme/TsMeXParamMgr.h>
#include <tsme/KlvxDataProviderExt.h>
#include <tsme/TsMeFormulaEvaluator.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ParamProtocols, AnswerByIdAndRefuseWhatIsNoManagerOrScope)
{
    ParamFixture f;
    // The protocols are taken from the class descriptors and hold for a whole class; the object
    // meant is named by the id passed to each call.
    const auto* xm = TsMeXParamMgr::cast(TsFwParamMgr::desc()->queryX(TsMeXParamMgr::desc()));
    const auto* xs = TsMeXParamScope::cast(TsFwParamScope::desc()->queryX(TsMeXParamScope::desc()));
    ASSERT_NE(xm, nullptr);
    ASSERT_NE(xs, nullptr);
    const TsDbObjectId mgr = TsFwAppl::getParamMgr(f.g.db).id();
    const TsDbObjectId global = f.global().id();
    ASSERT_EQ(f.make("width", "10"), 0);
    ASSERT_EQ(f.make("height", "width*2"), 0);
    const TsDbObjectId width = f.id("width");
    // One row of the table: a label for the failure message, the call, and the status expected.
    // Calls that answer yes or no are turned into 1 or 0 to fit.
    struct Case {
        const char* what;
        std::function<int()> call;
        int answer;
    };
    // These are captured by reference and shared by the rows, so what is checked after the loop is
    // what the last successful writer left in them.
    TsDbObjectId out;
    std::string name;
    std::vector<TsDbObjectId> list;
    // The rows run in the order written and some depend on it. The list is taken while both
    // parameters exist, and the deletion comes last because the lookups and the used-variable call
    // need "width". Repeating the deletion gives 1008, since its id no longer opens as a
    // parameter.
    const std::vector<Case> cases = {
        {"global scope of the manager", [&] { return xm->globalScope(mgr, out); }, 0},
        {"global scope of a scope", [&] { return xm->globalScope(global, out); }, 1008},
        {"global scope of nothing", [&] { return xm->globalScope(TsDbObjectId(), out); }, 1008},
        {"is global scope", [&] { return xm->isGlobalScope(mgr, global) ? 1 : 0; }, 1},
        {"is global scope of a parameter", [&] { return xm->isGlobalScope(mgr, width) ? 1 : 0; }, 0},
        {"part from the global scope", [&] { return xm->partFromScope(mgr, global, out); }, 1000},
        {"table of a manager without one", [&] { return xm->table(mgr, out); }, 1008},
        {"table-driven without a table", [&] { return xm->isTableDriven(mgr) ? 1 : 0; }, 0},
        {"attach a parameter as table", [&] { return xm->attachTable(mgr, width); }, 1008},
        {"detach when none", [&] { return xm->detachTable(mgr); }, 0},
        {"register a used parameter", [&] { return xm->registUsedGlobalVariable(mgr, width); }, 0},
        {"scope lookup", [&] { return xs->lookup(global, "WIDTH", out); }, 0},
        {"scope lookup of nothing", [&] { return xs->lookup(global, "depth", out); }, 1000},
        {"scope lookup without a name", [&] { return xs->lookup(global, nullptr, out); }, 1008},
        {"scope lookup in a manager", [&] { return xs->lookup(mgr, "width", out); }, 1008},
        {"add a name the scope has", [&] { return xs->add(global, width); }, 1000},
        {"next name", [&] { return xs->getNextName(global, name); }, 0},
        {"next name of a manager", [&] { return xs->getNextName(mgr, name); }, 1008},
        {"list", [&] { return xs->listParams(global, list, 1, 0); }, 0},
        {"empty scope", [&] { return xs->isScopeEmpty(global) ? 1 : 0; }, 0},
        {"delete a parameter in use", [&] { return xs->deleteParam(global, width); }, 0},
        {"delete it again", [&] { return xs->deleteParam(global, width); }, 1008},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.answer) << c.what;
    // What the calls did.
    EXPECT_EQ(list.size(), 2u);
    // The scope generates names that start with "d" for its own parameters, while the global names
    // asked for below start with "g".
    EXPECT_EQ(name.substr(0, 1), "d");
    // Deleting a parameter in use does not break its dependants: its text is put in place of its
    // name, so "width*2" becomes "10*2" and still gives 20.
    EXPECT_EQ(f.text("height"), "10*2");
    EXPECT_DOUBLE_EQ(f.value("height"), 20.0);
    std::string g;
    ASSERT_EQ(xs->getNextGlobalName(global, g), 0);
    EXPECT_EQ(g.substr(0, 1), "g");
}

TEST(ParamProtocols, OneParameterByIdAndTextsEvaluatedInTheScopeAsked)
{
    ParamFixture f;
    // Found on the parameter's class and on the protocol's own class.
    const auto* xp = TsMeXParam::cast(TsFwParam::desc()->queryX(TsMeXParam::desc()));
    ASSERT_NE(xp, nullptr);
    EXPECT_NE(TsMeXParam::cast(TsMeXParam::desc()->queryX(TsMeXParam::desc())), nullptr);
    TsDbDatabase* db = f.g.db;
    const TsDbObjectId global = f.global().id();
    const TsDbObjectId mgr = TsFwAppl::getParamMgr(db).id();
    TsDbObjectId width, out;
    // Made through the protocol and not the fixture, because a row below checks that such a
    // parameter does not count as the user's until it is marked so.
    ASSERT_EQ(xp->make(width, "width", global, "10"), 0);
    ASSERT_EQ(f.make("height", "width*2"), 0);
    const TsDbObjectId height = f.id("height");
    double v = 0;
    std::string s;
    std::vector<TsDbObjectId> list;
    struct Case {
        const char* what;
        std::function<int()> call;
        int answer;
    };
    // The rows build on one another: width is set to 15 before height is computed, and height is
    // computed before its result is read. The text "15+" is refused with 1000, and the row after
    // the next sets 15 again so that the later rows have a known value. Evaluating "width+1" works
    // with global names and fails with none, while "3*4" needs no names at all.
    const std::vector<Case> cases = {
        {"make a name the scope has", [&] { return xp->make(out, "width", global, "1"); }, 1000},
        {"make in a manager", [&] { return xp->make(out, "depth", mgr, "1"); }, 1008},
        {"make without a text", [&] { return xp->make(out, "depth", global, nullptr); }, 1008},
        {"evaluate with global names", [&] { return xp->evaluate(v, db, "width+1", TsMeXParam::kGlobal, 1); }, 0},
        {"evaluate with no names", [&] { return xp->evaluate(v, db, "width+1", TsMeXParam::kNoNames, 1); }, 1008},
        {"evaluate a number with no names", [&] { return xp->evaluate(v, db, "3*4", TsMeXParam::kNoNames, 1); }, 0},
        {"evaluate without a database", [&] { return xp->evaluate(v, nullptr, "1", TsMeXParam::kGlobal, 1); }, 1008},
        {"evaluate without an active part", [&] { return xp->evaluate(v, db, "1", TsMeXParam::kActivePart, 1); }, 1000},
        {"input parameters", [&] { return xp->getInputParams(list, db, "width*height"); }, 0},
        {"set a new text and compute", [&] { return xp->setNewValue(width, "15"); }, 0},
        {"set a text that does not parse", [&] { return xp->setNewValue(width, "15+"); }, 1000},
        {"set a text on a scope", [&] { return xp->setNewValue(global, "1"); }, 1008},
        {"set it back", [&] { return xp->setNewValue(width, "15"); }, 0},
        {"compute the dependant", [&] { return xp->compute(height); }, 0},
        {"result", [&] { return xp->getResult(height, v); }, 0},
        {"result of nothing", [&] { return xp->getResult(TsDbObjectId(), v); }, 1008},
        {"referenced", [&] { return xp->isReferenced(width) ? 1 : 0; }, 1},
        {"height referenced", [&] { return xp->isReferenced(height) ? 1 : 0; }, 0},
        {"made through the protocol: not the user's", [&] { return xp->isUserDefined(width) ? 1 : 0; }, 0},
        {"made the user's", [&] { return xp->setUserDefined(width, 1) ? 1 : 0; }, 1},
        {"user defined", [&] { return xp->isUserDefined(width) ? 1 : 0; }, 1},
        {"external dependents set", [&] { return xp->setExternalDependents(height); }, 0},
        {"external dependents", [&] { return xp->hasExternalDependents(height) ? 1 : 0; }, 1},
        {"name", [&] { return xp->name(height, s); }, 0},
        {"a valid name", [&] { return xp->validateName("depth"); }, 0},
        {"a generated name", [&] { return xp->validateName("d3"); }, 1000},
        {"scope", [&] { return xp->paramScope(height, out); }, 0},
        {"manager of the drawing", [&] { return xp->databaseParamMgr(out, db); }, 0},
        {"comment", [&] { return xp->setComment(width, "across"); }, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.answer) << c.what;
    // The scope row wrote the global scope here first, and the manager row after it replaced that
    // with the manager.
    EXPECT_EQ(out, mgr);
    EXPECT_EQ(s, "height");
    // The last successful write to v is the result of height, 15*2. The row for a null id comes
    // later but leaves v as it was.
    EXPECT_DOUBLE_EQ(v, 30.0) << "the dependant computed from the new width";
    EXPECT_EQ(f.text("width"), "15");
    // The expression "width*height" names two parameters, and both are listed.
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(xp->getComment(width), "across");
    // Asking for the comment of something that is no parameter gives an empty text, not a failure.
    EXPECT_EQ(xp->getComment(global), "");
    EXPECT_EQ(f.param("height")->paramScope().id(), global);
}

TEST(ParamProtocols, FormulasReadTheScopesParametersByPrefixedName)
{
    ParamFixture f;
    ASSERT_EQ(f.make("width", "12.5"), 0);
    const DbRef<TsFwParamScope> local = f.newLocalScope();
    // A local parameter may read a global one: length is 12.5*2 = 25.
    ASSERT_EQ(f.make("length", "width*2", nullptr, &local), 0);
    // The prefix follows from the kind of scope the id names, so the caller does not choose it.
    const TsFwPartDataProvider global(f.global().id()), part(local.id());
    EXPECT_EQ(global.prefix(), "GLOBAL:");
    EXPECT_EQ(part.prefix(), "PART:");
    // The prefix may be left out and its case does not matter, nor does that of the name. A prefix
    // of the other kind finds nothing. "PART:width" is empty although length reads width, because
    // a provider answers for its own scope and does not look further out.
    struct Case {
        const TsFwPartDataProvider* provider;
        const char* key;
        const char* value;
    } cases[] = {
        {&global, "GLOBAL:width", "12.5"}, {&global, "gLoBaL:WIDTH", "12.5"}, {&global, "width", "12.5"},
        {&global, "PART:width", ""},       {&global, "GLOBAL:depth", ""},    {&part, "PART:length", "25"},
        {&part, "part:length", "25"},      {&part, "length", "25"},          {&part, "PART:width", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.provider->getData(c.key), c.value) << c.key;
        // Both calls have to agree: an attribute exists exactly when its value in this table is
        // not empty.
        EXPECT_EQ(c.provider->hasAttribute(c.key), *c.value != '\0') << c.key;
    }
    std::vector<std::string> names;
    part.listAttributes(names);
    EXPECT_TRUE(names.empty()) << "only the user's parameters are named";
    {
        const auto* scope = TsFwParamScope::cast(tsmePeekObject(local.id()));
        ASSERT_NE(scope, nullptr);
        const auto* xp = TsMeXParam::cast(TsFwParam::desc()->queryX(TsMeXParam::desc()));
        // Marking the parameter as the user's is all that changes between the two listings. Its
        // value could be read before that; it was just not listed.
        ASSERT_TRUE(xp->setUserDefined(scope->lookup("length").id(), 1));
    }
    part.listAttributes(names);
    EXPECT_EQ(names, (std::vector<std::string>{"PART:length"}));
    // A provider on a null id can be built and asked, and it has no attributes.
    const TsFwPartDataProvider none{TsDbObjectId()};
    EXPECT_FALSE(none.hasAttribute("width"));
}

// With the module loaded, a formula on a scope finds one provider of that scope
// through the scope's class (the data-provider holder's row); on anything else none.
TEST(ParamProtocols, AFormulaOnAScopeFindsItsProviderThroughTheHolder)
{
    ParamFixture f;
    ASSERT_EQ(f.make("width", "12.5"), 0);
    {
        TsMeFormulaEvaluator evaluator;
        // The constness is cast away because the evaluator takes a plain pointer, while peeking
        // gives a const one.
        auto* scope = const_cast<TsDbObject*>(tsmePeekObject(f.global().id()));
        ASSERT_TRUE(evaluator.appendProvidersOf(scope, {}));
        ASSERT_TRUE(evaluator.appendProvidersOf(scope, {}));
        // The second call above still returned true, so its result says that the scope has a
        // provider, not that one was added.
        EXPECT_EQ(evaluator.providerCount(), 1) << "a second provider of the same scope is refused";
        std::string value;
        EXPECT_TRUE(evaluator.value("GLOBAL:width", value));
        EXPECT_EQ(value, "12.5");
        EXPECT_FALSE(evaluator.value("GLOBAL:depth", value));
        // The scope's extension given a parameter appends nothing.
        const auto* ext = KlvxDataProviderExt::cast(TsFwParamScope::desc()->queryX(KlvxDataProviderExt::desc()));
        ASSERT_NE(ext, nullptr);
        TsMeFormulaEvaluator other;
        // A parameter and a null object are both passed over quietly, and the count below stays at
        // zero.
        ext->appendProviders(const_cast<TsDbObject*>(tsmePeekObject(f.id("width"))), f.id("width"), {}, other);
        ext->appendProviders(nullptr, TsDbObjectId(), {}, other);
        EXPECT_EQ(other.providerCount(), 0);
    }
}

// At load the parameter protocols are attached by their register calls: the
// parameter's class and the protocol's own class each hold a TsFwXParam of
// their own. A register call finds the class holding one and leaves it.
TEST(ParamProtocols, TheRegisterCallsAttachOneImplementationPerClass)
{
    ParamFixture f;
    TsRxObject* onParam = TsFwParam::desc()->getX(TsMeXParam::desc());
    TsRxObject* onProtocol = TsMeXParam::desc()->getX(TsMeXParam::desc());
    ASSERT_NE(TsFwXParam::cast(onParam), nullptr);
    ASSERT_NE(TsFwXParam::cast(onProtocol), nullptr);
    EXPECT_NE(onParam, onProtocol);
    // A null result means that nothing new was attached, not that the call failed. The check
    // further down that the parameter's class still holds the same object confirms it.
    EXPECT_EQ(registerParamProtocolExt(), nullptr);
    EXPECT_EQ(registerParamMgrProtocolExt(), nullptr);
    EXPECT_EQ(TsFwParam::desc()->getX(TsMeXParam::desc()), onParam);
    // With the scope's extension taken away, the call attaches a new one.
    TsRxObject* held = TsFwParamScope::desc()->delX(TsMeXParamScope::desc());
    // Detaching hands the object over without deleting it. It has to be kept, as it is put back at
    // the end.
    ASSERT_NE(held, nullptr);
    TsRxObject* made = registerParamScopeProtocolExt();
    ASSERT_NE(TsFwXParamScope::cast(made), nullptr);
    EXPECT_NE(made, held);
    EXPECT_EQ(TsFwParamScope::desc()->getX(TsMeXParamScope::desc()), made);
    // The replacement is taken off and deleted before the first object goes back. The class
    // descriptors are shared by the whole process, so later tests find the extension they started
    // with.
    delete TsFwParamScope::desc()->delX(TsMeXParamScope::desc());
    TsFwParamScope::desc()->addX(TsMeXParamScope::desc(), held);
}

TEST(ParamProtocols, AProviderOpensItsObjectOnlyAsAParameterScope)
{
    ParamFixture f;
    ASSERT_EQ(f.make("width", "12.5"), 0);
    // A provider can be made on any id. Whether it names a scope is decided when the provider
    // opens it, so onParam fails below and not here.
    const TsFwPartDataProvider onScope(f.global().id()), onParam(f.id("width"));
    DbRef<TsFwParamScope> scope;
    // On success the scope stays open through the reference until it is released, and that is what
    // shuts out the second open below.
    ASSERT_TRUE(onScope.dataProviderGetParamScope(scope, TsDb::kForWrite));
    ASSERT_TRUE(scope.isOpen());
    EXPECT_EQ(scope.id(), f.global().id());
    // Open for write here: the provider cannot read it meanwhile.
    DbRef<TsFwParamScope> again;
    EXPECT_FALSE(onScope.dataProviderGetParamScope(again, TsDb::kForRead));
    // Without this release the read below would be refused just as the one before it was.
    scope.release();
    EXPECT_TRUE(onScope.dataProviderGetParamScope(again, TsDb::kForRead));
    EXPECT_EQ(again->lookup("width").id(), f.id("width"));
    // Both references are closed before the next case, so its refusal is due to the kind of object
    // and not to something left open.
    again.release();
    EXPECT_FALSE(onParam.dataProviderGetParamScope(scope, TsDb::kForRead));
    EXPECT_FALSE(scope.isOpen());
    // The object is itself the parameter "width", but a provider looks names up in a scope and
    // this one has none.
    EXPECT_FALSE(onParam.hasAttribute("width"));
}

} // namespace
