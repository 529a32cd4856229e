// Formula data providers on a real plate: the part's own keys (surface area
// measured by the kernel), the hole and fillet key tables with their case rules
// and conditions, the extensions' assembly of providers and their default texts.
#include "HoleTestSupport.h"
#include "PatternTestSupport.h"

#include "drawing/providers/TsFwFeatureDataProviderExts.h"
#include "drawing/providers/TsFwFilletDataProvider.h"
#include "drawing/providers/TsFwHoleDataProvider.h"
#include "drawing/providers/TsFwPartPropsDataProvider.h"
#include "drawing/providers/TsFwPatternDataProvider.h"
#include "feature/localmod/TsFwFillet.h"

#include <tsdb/TsRxDictionary.h>
#include <tsme/KlvxDataProviderExt.h>
#include <tsme/TsMeFormulaEvaluator.h>
#include <tsrn/TsRnTransService.h>

#include <algorithm>
#include <cmath>

namespace {

// Checks the texts that data providers answer for keys such as Hole1:DIA, the keys they list, and
// how an evaluator gathers providers from parts, holes and patterns. The feature tests build on a
// fresh ProviderPlate, name the feature and question a provider made from its object id; the
// provider reads the live object, so a later change or erase shows through the same provider. A
// size is answered as a reference, "=PART:" and the parameter's name, which the evaluator's
// resolve turns into a value. The last test leaves keys aside and counts the part updates that
// reach the extension while its reactor is attached.
constexpr double kPi = 3.14159265358979323846;

struct ProviderPlate : HolePlate {
    std::string paramName(const DbRef<TsFwParam>& p) const
    {
        // The parameter is opened through its id for the length of the call. One that does not
        // open gives an empty name, so the comparison fails in the test instead of reading a
        // closed object.
        DbRef<TsFwParam> o(p.id(), TsDb::kForRead);
        return o.isOpen() ? o->name() : std::string();
    }
    TsDbObject* peek(const TsDbObjectId& id) const { return const_cast<TsDbObject*>(tsmePeekObject(id)); }
    // The object's extension appends its providers, the object open for read.
    bool appendProvidersOf(TsMeFormulaEvaluator& e, const TsDbObjectId& id) const
    {
        // False means either that the object did not open or that the evaluator found nothing to
        // append. The object stays open until the providers have been appended and is closed on
        // both outcomes of that call.
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
            return false;
        const bool found = e.appendProvidersOf(o, {});
        o->close();
        return found;
    }
    // The hole's sizes as the fixture made them (its parameter references).
    TsFwHoleFeat::Sizes sizesOf(const TsDbObjectId& hole) const
    {
        // The hole closes when the function returns, but the copied parameter references stay
        // usable by id. Four sizes are filled and the others keep their default.
        DbRef<TsFwHoleFeat> h(hole, TsDb::kForRead);
        TsFwHoleFeat::Sizes s;
        s.holeDia = h->rHoleDia();
        s.holeDepth = h->rHoleDepth();
        s.ctDepth = h->rCtDepth();
        s.tapDepth = h->rTapDepth();
        return s;
    }
    TsDbObjectId tappedHole(int termination, bool full, const char* name)
    {
        // The sizes agree with each other: major diameter 10 less pitch 1.5 gives the 8.5 tap
        // drill, and the hole diameter is the same. A tap depth of 6 is set for a full thread too,
        // so when TAPDEPTH comes back empty the cause is the full flag and not a missing size.
        HoleSizes s;
        s.dia = "8.5";
        s.majorDia = "10";
        s.tapDrillDia = "8.5";
        s.tapDepth = "6";
        const DbRef<TsFwWorkPointSketch> wp(workPoint(30, 25));
        auto* h = new TsFwHoleFeat(DbRef__TsFwPart(part), TsFwHoleFeat::kDrilled, termination, wp, 1, sizes(s), 1,
                                   full ? 1 : 0);
        // The thread data is set before install, while the new object is still held by its plain
        // pointer.
        h->setPitch(1.5);
        h->setFitClass("6H");
        h->setThreadType("M");
        return install(h, name);
    }
};

TEST(FormulaProviders, AHoleAnswersItsKeyTableUnderItsNameOrTheTypeInAnyLetterCase)
{
    ProviderPlate f;
    const TsDbObjectId hole =
        f.hole(TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kBlind, f.workPoint(25, 25), HoleSizes(), {}, nullptr);
    f.withNode(hole, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->setName("Hole1"); });
    ASSERT_EQ(f.update(), Fw::eOk);
    // The expected texts are built from the hole's actual parameters, so the test does not depend
    // on the names the fixture gave them.
    const TsFwHoleFeat::Sizes s = f.sizesOf(hole);
    const TsFwHoleDataProvider p(hole, {});
    struct Case {
        const char* key;
        std::string value;
        bool served;
    } cases[] = {
        {"Hole1:DIA", "=PART:" + f.paramName(s.holeDia), true},
        {"hole1:dia", "=PART:" + f.paramName(s.holeDia), true},
        {"HOLE:dia", "=PART:" + f.paramName(s.holeDia), true},
        {"Hole1:CTDEPTH", "=PART:" + f.paramName(s.ctDepth), true},
        {"Hole1:DEPTH", "=PART:" + f.paramName(s.holeDepth), true},
        {"Hole1:TYPE", "2", true},
        {"Hole1:TERMINATION", "0", true},
        {"Hole1:TAPPED", "0", true},
        {"Hole1:DRILLDIRECTION", "0.000000 0.000000 1.000000", true},
        {"Hole1:CTANGLE", "", true}, // served, but a counterbore has no countersink angle
        {"Hole1:PITCH", "", true},   // not tapped
        {"Hole1:DESC", "Counterbore Blind", true},
        {"Hole1:", "", false},
        {"Hole1:FOO", "", false},
        {"Other:DIA", "", false},
        {"DIA", "", false},
        {"FEAT:TYPE", "", false}, // only a provider answering the type
    };
    // An empty text alone does not tell an unknown key from a known one without a value, so both
    // calls are checked: Hole1:CTANGLE gives "" and is served, Hole1:FOO gives "" and is not.
    for (const Case& c : cases) {
        EXPECT_EQ(p.getData(c.key), c.value) << c.key;
        EXPECT_EQ(p.hasAttribute(c.key), c.served) << c.key;
    }
    std::vector<std::string> keys;
    p.listAttributes(keys);
    // The order counts, as whole vectors are compared. CTANGLE and PITCH are missing because they
    // have no value on this hole; DRILLDIRECTION is missing although it has one.
    EXPECT_EQ(keys, (std::vector<std::string>{"Hole1:DIA", "Hole1:NOMINAL", "Hole1:TAPPED", "Hole1:DEPTH",
                                              "Hole1:DRPNTANGLE", "Hole1:CTDIA", "Hole1:CTDEPTH", "Hole1:TYPE",
                                              "Hole1:TERMINATION", "Hole1:UNITS", "Hole1:DESC"}));
    TsFwHoleDataProvider typed(hole, {});
    // Answering the type does two things: FEAT:TYPE is served, and the listed keys take the type
    // name as prefix, Hole:DIA in place of Hole1:DIA.
    typed.setAnswersType(true);
    EXPECT_EQ(typed.getData("feat:type"), "2");
    keys.clear();
    typed.listAttributes(keys);
    EXPECT_EQ(keys.front(), "Hole:DIA");
    // Once the hole is erased nothing is answered.
    f.withNode(hole, [](TsFwDepNode* n) { n->erase(); });
    EXPECT_EQ(p.getData("Hole1:TYPE"), "");
    keys.clear();
    p.listAttributes(keys);
    EXPECT_TRUE(keys.empty());
}

TEST(FormulaProviders, AThroughHoleNamedWithABlankHasNoDepthAndQuotesItsNameAsItStands)
{
    ProviderPlate f;
    const TsDbObjectId hole = f.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, f.workPoint(25, 25), HoleSizes());
    f.withNode(hole, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->setName("Hole 1"); });
    ASSERT_EQ(f.update(), Fw::eOk);
    const TsFwHoleDataProvider p(hole, {});
    // The provider's name has an underscore for the blank, and keys are matched against that form,
    // which is why "Hole 1:DIA" is refused further down.
    EXPECT_EQ(p.name(), "Hole_1");
    EXPECT_TRUE(p.hasAttribute("Hole_1:DEPTH"));
    EXPECT_EQ(p.getData("Hole_1:DEPTH"), "");
    EXPECT_TRUE(p.hasAttribute("Hole_1:DRPNTANGLE"));
    EXPECT_EQ(p.getData("Hole_1:DRPNTANGLE"), "");
    EXPECT_EQ(p.getData("Hole_1:TERMINATION"), "2");
    EXPECT_EQ(p.getData("Hole_1:DESC"), "Through");
    EXPECT_FALSE(p.hasAttribute("Hole 1:DIA"));
    std::vector<std::string> keys;
    p.listAttributes(keys);
    // A key without a value is served but left out of the list, so DEPTH must occur 0 times on a
    // through hole and DIA exactly once.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Hole_1:DEPTH"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Hole_1:DIA"), 1);
    for (const std::string& k : keys)
        EXPECT_EQ(k.find("DRILLDIRECTION"), std::string::npos) << "served but never listed";
    std::vector<std::string> texts;
    // The default text is made from the feature's own name, blank included, not from the
    // provider's name() with the underscore.
    TsFwHoleDataProviderExt().defaultData(f.peek(hole), hole, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"%%c<Hole 1:DIA>x<Hole 1:DEPTH>"}));
    // Without the translation service the generated description is empty.
    TsRxObject* service = tsrxServiceDictionary()->at(TsRnTransService::kServiceName);
    ASSERT_NE(service, nullptr);
    // The service dictionary is shared by the whole process, and DESC in other tests needs this
    // entry. The check before the restore is an EXPECT because a failing ASSERT would return and
    // leave the service removed.
    tsrxServiceDictionary()->remove(TsRnTransService::kServiceName);
    EXPECT_EQ(p.getData("Hole_1:DESC"), "");
    tsrxServiceDictionary()->atPut(TsRnTransService::kServiceName, service);
}

TEST(FormulaProviders, ATappedHoleTellsItsThreadAndAFullThreadHasNoTapDepth)
{
    struct Row {
        bool full;
        const char* tapped;
        bool tapDepth;
    } rows[] = {{false, "1", true}, {true, "2", false}};
    // Both rows have the same sizes and differ in the full flag alone, which changes TAPPED from
    // "1" to "2" and takes the tap depth away.
    for (const Row& r : rows) {
        ProviderPlate f;
        const TsDbObjectId hole = f.tappedHole(TsFwHoleFeat::kThrough, r.full, "Tap1");
        const TsFwHoleDataProvider p(hole, {});
        EXPECT_EQ(p.getData("Tap1:TAPPED"), r.tapped);
        // The pitch is a plain number and not a parameter, so it is answered as text with four
        // decimals and without the "=PART:" prefix.
        EXPECT_EQ(p.getData("Tap1:PITCH"), "1.5000");
        EXPECT_EQ(p.getData("Tap1:FITCLASS"), "6H");
        EXPECT_EQ(p.getData("Tap1:THREADTYPE"), "M");
        EXPECT_EQ(p.getData("Tap1:TAPMINDIA"), p.getData("Tap1:DIA"));
        EXPECT_EQ(p.getData("Tap1:TAPDEPTH").empty(), !r.tapDepth);
        EXPECT_EQ(p.getData("Tap1:DESC"), "Tapped through");
        std::vector<std::string> keys;
        p.listAttributes(keys);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "Tap1:DIA"), 0) << "a tapped hole lists TAPMINDIA";
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "Tap1:TAPDEPTH"), r.tapDepth ? 1 : 0);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "Tap1:PITCH"), 1);
        // A damaged pitch is not quoted.
        f.withNode(hole, [](TsFwDepNode* n) { static_cast<TsFwHoleFeat*>(n)->setPitch(std::nan("")); });
        EXPECT_EQ(p.getData("Tap1:PITCH"), "");
    }
}

TEST(FormulaProviders, FilletKeysFollowTheTypeAndTheirPrefixMustMatchExactly)
{
    ProviderPlate f;
    struct Row {
        TsFwFillet::FilletType type;
        const char* typeKey;
        // The suffixes stand in the order of the size parameters: the first reads the first
        // parameter, the second reads the next.
        std::vector<std::string> suffixes;
        const char* defaultText; // "@" stands for the fillet's name
    } rows[] = {
        {TsFwFillet::kConstant, "10", {"R1"}, "R<@:R1>"},
        {TsFwFillet::kChamferEqual, "11", {"DIST1"}, "<@:DIST1>x<@:DIST1>"},
        {TsFwFillet::kChamferTwoDistances, "11", {"DIST1", "DIST2"}, "<@:DIST1>x<@:DIST2>"},
        {TsFwFillet::kChamferDistanceAngleLeft, "11", {"DIST1", "R1"}, "<@:DIST1>x<@:R1>\xC2\xB0"},
        {TsFwFillet::kChamferDistanceAngleRight, "11", {"DIST1", "R1"}, "<@:DIST1>x<@:R1>\xC2\xB0"},
        {TsFwFillet::kVariable, "", {}, nullptr},
    };
    int made = 0;
    for (const Row& r : rows) {
        // Two parameters, 2 and 45, are passed whatever the type needs. A constant fillet must
        // still list R1 alone, which shows that the type decides on the keys and not the number of
        // sizes.
        DbRefTsMeValArray<TsFwParam> sizes;
        const DbRef<TsFwParam> a = f.param("2"), b = f.param("45");
        sizes.append(a);
        sizes.append(b);
        const std::string name = "Fillet" + std::to_string(++made);
        // The edge list is empty: the provider is asked about type, sizes and name, and no blend
        // has to be computed for that.
        const TsDbObjectId fillet =
            f.install(new TsFwFillet(DbRef__TsFwPart(f.part), ENTITY_LIST(), sizes, r.type), name.c_str());
        TsFwFilletDataProvider p(fillet, {});
        SCOPED_TRACE(static_cast<int>(r.type));
        ASSERT_EQ(p.name(), name);
        EXPECT_EQ(p.getData("FEAT:TYPE"), "");
        p.setAnswersType(true);
        EXPECT_EQ(p.getData("FEAT:TYPE"), r.typeKey);
        std::vector<std::string> keys, typed;
        p.listAttributes(keys);
        // The type is being answered by now, so the expected keys carry the type name and not the
        // fillet's own name.
        for (const std::string& suffix : r.suffixes)
            typed.push_back(p.typeName() + ":" + suffix);
        EXPECT_EQ(keys, typed);
        for (std::size_t i = 0; i < r.suffixes.size(); ++i) {
            const std::string key = name + ":" + r.suffixes[i];
            // The same suffix can mean different parameters: R1 is the first for a constant
            // fillet, but the second for a distance and angle chamfer, where DIST1 takes the
            // first.
            EXPECT_EQ(p.getData(key), "=PART:" + f.paramName(i == 0 ? a : b)) << key;
            std::string lower = key;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            EXPECT_FALSE(p.hasAttribute(lower)) << lower << ": the prefix counts its letter case";
            std::string suffixLower = r.suffixes[i];
            std::transform(suffixLower.begin(), suffixLower.end(), suffixLower.begin(), ::tolower);
            // Case is ignored after the colon only: for the first row "fillet1:r1" is refused and
            // "Fillet1:r1" is served.
            EXPECT_TRUE(p.hasAttribute(name + ":" + suffixLower)) << suffixLower;
        }
        EXPECT_FALSE(p.hasAttribute(name + ":DIST3"));
        std::vector<std::string> texts;
        TsFwFilletDataProviderExt().defaultData(f.peek(fillet), fillet, texts);
        std::string expected = r.defaultText != nullptr ? r.defaultText : "";
        // Every placeholder is replaced in turn, so the second row becomes
        // "<Fillet2:DIST1>x<Fillet2:DIST1>". The loop ends because the name itself contains no
        // '@'.
        for (std::size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
            expected.replace(at, 1, name);
        EXPECT_EQ(texts, r.defaultText ? std::vector<std::string>{expected} : std::vector<std::string>{});
    }
}

TEST(FormulaProviders, APartGivesItsSurfaceAreaItsParametersAndItsFeaturesThroughTheEvaluator)
{
    ProviderPlate f;
    const TsDbObjectId hole = f.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, f.workPoint(25, 25), HoleSizes());
    f.withNode(hole, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->setName("Hole1"); });
    ASSERT_EQ(f.update(), Fw::eOk);
    // 100 x 50 x 20 with a hole of diameter 10 through its 20: two discs out, a wall in.
    const double area = 2 * (5000 + 2000 + 1000) - 2 * 25 * kPi + 10 * kPi * 20;
    TsMeFormulaEvaluator e;
    ASSERT_TRUE(f.appendProvidersOf(e, f.part));
    std::string v;
    ASSERT_TRUE(e.value("part:surfarea", v));
    // The box gives 16000, the discs take away 50 pi and the wall adds 200 pi, about 16471.239 in
    // all. The tolerance allows for the value having passed through text.
    EXPECT_NEAR(std::stod(v), area, 1e-4) << v;
    EXPECT_FALSE(e.value("PART:TVER", v)) << "no design table";
    ASSERT_TRUE(e.value("Hole1:DIA", v));
    EXPECT_EQ(v.rfind("=PART:", 0), 0u) << v;
    // value returns the stored reference, and resolve follows it to the parameter's content, here
    // the diameter 10.
    ASSERT_TRUE(e.resolve("Hole1:DIA", v));
    EXPECT_EQ(v, "10");
    EXPECT_FALSE(e.value("FEAT:TYPE", v)) << "the part's provider came first";
    std::vector<std::string> keys;
    e.listAttributes(keys);
    EXPECT_EQ(keys.front(), "PART:SURFAREA");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Hole1:DIA"), keys.end());
    // A hole's evaluator answers the type; the part then adds no feature of its own.
    TsMeFormulaEvaluator byHole;
    ASSERT_TRUE(f.appendProvidersOf(byHole, hole));
    ASSERT_TRUE(byHole.value("FEAT:TYPE", v));
    EXPECT_EQ(v, "1");
    // The count is taken after the hole's providers are in, so the difference shows exactly what
    // the part adds. With features of its own included it would grow by more than 2.
    const int before = byHole.providerCount();
    f.appendProvidersOf(byHole, f.part);
    EXPECT_EQ(byHole.providerCount(), before + 2) << "the part's own and its scope's only";
    // A part that does not open answers nothing.
    const TsFwPartPropsDataProvider none(hole, {});
    EXPECT_EQ(none.getData("PART:SURFAREA"), "");
}

TEST(FormulaProviders, APatternOfAHoleCountsItsInstancesAndPrefixesTheHolesDefault)
{
    ProviderPlate f;
    const TsDbObjectId hole = f.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, f.workPoint(15, 25), HoleSizes());
    f.withNode(hole, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->setName("H1"); });
    ASSERT_EQ(f.update(), Fw::eOk);
    TsDbObjectId pattern;
    // The 1 by 3 schedule yields the three instances that COUNT reports below.
    ASSERT_EQ(makeTestPattern(f, f.part, {hole}, new FwTestGridSched(1, 3, 30, 0), pattern), Fw::eOk);
    f.withNode(pattern, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->setName("Pattern1"); });
    TsFwPatternDataProvider p(pattern, {});
    EXPECT_EQ(p.getData("pattern1:count"), "3");
    EXPECT_EQ(p.getData("Pattern:COUNT"), "") << "a pattern has no count under its type name";
    EXPECT_EQ(p.getData("FEAT:TYPE"), "");
    p.setAnswersType(true);
    EXPECT_EQ(p.getData("FEAT:TYPE"), "21");
    std::vector<std::string> texts;
    {
        // The pattern is opened for read while its extension works out the texts, and the scope
        // closes it before the evaluators open it again.
        DbRef<TsFwFeature> open(pattern, TsDb::kForRead);
        TsFwPatternDataProviderExt().defaultData(open.get(), pattern, texts);
    }
    // The hole's own default comes first and the same text with the count in front second, so the
    // order of the two entries is part of the check.
    EXPECT_EQ(texts, (std::vector<std::string>{"%%c<H1:DIA>x<H1:DEPTH>", "<Pattern1:COUNT> x %%c<H1:DIA>x<H1:DEPTH>"}));
    // The hole brings the pattern that copies it, and the pattern its hole.
    for (const TsDbObjectId& start : {hole, pattern}) {
        // A new evaluator for each start keeps the providers found from the hole from hiding a
        // missing link when starting from the pattern.
        TsMeFormulaEvaluator e;
        ASSERT_TRUE(f.appendProvidersOf(e, start));
        EXPECT_TRUE(e.existProvider(hole));
        EXPECT_TRUE(e.existProvider(pattern));
        std::string v;
        ASSERT_TRUE(e.value("Pattern1:COUNT", v));
        EXPECT_EQ(v, "3");
    }
}

TEST(FormulaProviders, APartsUpdateReachesItsExtensionWhileItsReactorIsAttached)
{
    ProviderPlate f;
    const auto* ext = KlvxDataProviderExt::cast(TsFwPart::desc()->queryX(KlvxDataProviderExt::desc()));
    ASSERT_NE(ext, nullptr);
    const auto notify = [&] {
        // The lambda returns nothing, which ASSERT_EQ requires; a failed open leaves only the
        // lambda, and the dispatch count below then shows the missing update.
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
        ASSERT_EQ(appl.open(TsDb::kForRead), Tsrn::eOk);
        appl->onUpdatePart(f.db, f.part);
    };
    // The counter is static and may already have counted other dispatches, so differences from
    // this value are compared.
    const long before = KlvxDataProviderExt::dispatchCount();
    // Attached twice (counted), released once: still attached.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(ext->initReactor(f.peek(f.part)));
    EXPECT_TRUE(ext->releaseReactor(f.peek(f.part)));
    notify();
    EXPECT_EQ(KlvxDataProviderExt::dispatchCount(), before + 1);
    EXPECT_TRUE(ext->releaseReactor(f.peek(f.part)));
    notify();
    EXPECT_EQ(KlvxDataProviderExt::dispatchCount(), before + 1) << "detached with the last release";
}

} // namespace
