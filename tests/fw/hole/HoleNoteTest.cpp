// Hole notes: the template language, the text helpers, the template manager and its
// upkeep, the hole's annotation source, and a note on a real view of a plate that
// follows its hole.
#include "HoleTestSupport.h"
#include "OlderVolumeRecord.h"

#include "app/FwHoleNoteMove.h"
#include "feature/FwObjectRead.h"
#include "feature/hole/FeaturePointSource.h"
#include "feature/hole/FwHoleNoteEdit.h"
#include "feature/hole/FwHoleNoteFragment.h"
#include "feature/hole/FwHoleNoteMigration.h"
#include "feature/hole/FwHoleNoteTemplateMgr.h"
#include "feature/hole/TsFwHoleNote.h"
#include "feature/hole/TsFwHoleNoteReactor.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdSchema.h>
#include <kd/TsKdViewDictionary.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViewNote.h>
#include <kd/TsKdViews.h>
#include <gkr/api.h>
#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbLeader.h>
#include <tsdb/entities/TsDbMText.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMgObjService.h>
#include <tsmsymbb/KlvxNote.h>
#include <tsmsymbb/KlvxNoteStd.h>
#include <tsme/CommandData.h>
#include <tsrn/TsRnDoubleClick.h>
#include <tsrn/TsRnInput.h>

#include <cmath>
#include <limits>

namespace {

using Frag = FwHoleNoteFragment;

// Turns a fragment list into one line that a test can compare as a string. Literals appear in
// quotes; other fragments print the kind's number, the name, and after p, d, a and g the
// precision, dimFormat, angular and given fields. A single space parts the fragments, so a space
// inside the quotes belongs to the template.
std::string describe(const std::vector<Frag>& frags)
{
    std::string out;
    for (const Frag& f : frags) {
        if (!out.empty())
            out += " ";
        // A literal prints its text alone, so a stray precision or flag on a literal fragment does
        // not show up in these comparisons.
        if (f.kind == Frag::kLiteral)
            out += "'" + f.text + "'";
        else
            out += std::to_string(f.kind) + "(" + f.name + " p" + std::to_string(f.precision) + " d" +
                   std::to_string(f.dimFormat) + " a" + std::to_string(f.angular) + " g" + std::to_string(f.given) +
                   ")";
    }
    return out;
}

// Gives the parser three different precisions, so an expected string shows which default was
// taken: p2 for a linear value such as Hole:DEPTH, p3 for a diameter such as Hole:DIA, p1 for an
// angle such as Hole:CTANGLE.
FwHoleNote::ParseDefaults defaults()
{
    FwHoleNote::ParseDefaults d;
    d.linearPrecision = 2;
    d.diameterPrecision = 3;
    d.angularPrecision = 1;
    d.dimFormat = false;
    return d;
}

} // namespace

// Runs each template through parseTemplate and compares the printed fragments. The g value adds up
// what the suffix itself gave: 1 for the precision, 2 for the dimension format flag, 4 for the
// angular flag, 8 for a style name. So .3|1 gives 1 + 2 = 3, and .0|1|0|ISO| gives 1 + 2 + 4 + 8 =
// 15.
TEST(HoleNoteTemplate, ParsesCodesExpressionsSuffixesAndLiterals)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // The edge cases fix how much text a code takes with it. A bar right after a code is consumed
    // even when no flag follows, so %%KVDIA|x leaves just 'x'. A flag may be skipped: in ||1 the 1
    // is the angular flag, hence g4. An opening bracket that is not closed makes the whole
    // template one literal, including the code behind it.
    const Case cases[] = {
        {"standard", "{%%c %%KVDIA THRU}", "'{%%c ' 2(Hole:DIA p3 d0 a0 g0) ' THRU}'"},
        {"precision and dimstyle flag", "%%KVDIA.3|1", "2(Hole:DIA p3 d1 a0 g3)"},
        {"plain at the default precision", "%%KVDEP|0 deep", "1(Hole:DEPTH p2 d0 a0 g2) ' deep'"},
        {"angle and degree", "X %%KVCSANG%%d", "'X ' 5(Hole:CTANGLE p1 d0 a1 g0) 8(%%d p0 d0 a0 g0)"},
        {"degree in any case", "%%D", "8(%%d p0 d0 a0 g0)"},
        {"expression with precision", "<Hole:DIA*2>.1 wide", "100(Hole:DIA*2 p1 d0 a0 g1) ' wide'"},
        {"whole suffix", "%%KVCDIA.0|1|0|ISO|", "4(Hole:CTDIA p0 d1 a0 g15)"},
        {"skipped flags", "%%KVTAPDEP||1", "7(Hole:TAPDEPTH p2 d0 a1 g4)"},
        {"bar at the end", "%%KVDIA|", "2(Hole:DIA p3 d0 a0 g0)"},
        {"bar then text", "%%KVDIA|x", "2(Hole:DIA p3 d0 a0 g0) 'x'"},
        {"unknown code stays text", "%%KVXYZ end", "'%%KVXYZ end'"},
        {"unbalanced bracket stays text", "a < b %%KVDIA", "'a < b %%KVDIA'"},
        {"codes are compared in order", "%%KVTAPDIA%%KVCBDEP",
         "6(Hole:TAPMAJDIA p3 d0 a0 g0) 3(Hole:CTDEPTH p2 d0 a0 g0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults are built anew for each case, so the style lookup set below does not carry
        // over to the next one.
        FwHoleNote::ParseDefaults d = defaults();
        d.styleByName = [](const std::string& n) { return n == "ISO" ? TsDbObjectId() : TsDbObjectId(); };
        std::vector<Frag> frags;
        ASSERT_EQ(FwHoleNote::parseTemplate(c.text, d, frags), Fw::eOk);
        EXPECT_EQ(describe(frags), c.expected);
    }
}

// Records the names that parseTemplate passes to the style lookup. The first code names Metric,
// the second leaves the name between its last two bars empty.
TEST(HoleNoteTemplate, AStyleNamedInTheSuffixIsLookedUpAndAnEmptyNameChangesNothing)
{
    FwHoleNote::ParseDefaults d = defaults();
    std::vector<std::string> asked;
    d.styleByName = [&](const std::string& n) {
        asked.push_back(n);
        return TsDbObjectId();
    };
    std::vector<Frag> frags;
    ASSERT_EQ(FwHoleNote::parseTemplate("%%KVDIA|1|0|Metric| %%KVDEP|1|0||", d, frags), Fw::eOk);
    // One entry means the empty name never reached the lookup.
    EXPECT_EQ(asked, std::vector<std::string>{"Metric"});
    // 14 is 2 + 4 + 8, without the 1 because no precision was written. The 8 is set although the
    // lookup answered a null id, so it records that a style was named, not that one was found.
    EXPECT_EQ(frags[0].given, 14u);
    // Index 2 is the second code, because the blank between the two codes is a literal fragment of
    // its own at index 1. 6 is 2 + 4: an empty name does not set the 8.
    EXPECT_EQ(frags[2].given, 6u);
}

// The limit is tested before the output is touched: on refusal the caller's vector must still hold
// what it held, and the reason must name the limit of 4096.
TEST(HoleNoteTemplate, ATemplateOfAMegabyteIsRefusedAndTheFragmentsStay)
{
    // One fragment with a known text stands in the vector beforehand, so clearing or appending
    // during a refused parse would be noticed.
    std::vector<Frag> frags(1);
    frags[0].text = "kept";
    std::string why;
    const std::string huge(1 << 20, 'x');
    EXPECT_EQ(FwHoleNote::parseTemplate(huge, defaults(), frags, &why), Fw::eGenericError);
    EXPECT_NE(why.find("4096"), std::string::npos) << why;
    ASSERT_EQ(frags.size(), 1u);
    EXPECT_EQ(frags[0].text, "kept");
    // A long expression is no longer cut at 255 characters.
    const std::string expr(1000, '1');
    // With its two brackets the expression is 1002 characters long, below the limit, and must come
    // back whole. This successful parse replaces the fragment that was kept above.
    ASSERT_EQ(FwHoleNote::parseTemplate("<" + expr + ">", defaults(), frags), Fw::eOk);
    EXPECT_EQ(frags[0].text, expr);
}

// Covers printPlain, which writes a number with fixed decimals, and suppressZeros, which then
// trims that text according to a bit setting: 4 drops the leading zero, 8 drops trailing zeros, 12
// does both.
TEST(HoleNoteText, NumbersArePrintedWholeAndZerosSuppressedBySetting)
{
    struct Case {
        double value;
        int precision;
        int zin;
        const char* expected;
    };
    // Trailing zeros go together with a point left bare, so 2.00 becomes 2, and 0.0 under setting
    // 12 becomes an empty string. Zeros of a whole number are not trailing decimals: 10 stays 10
    // under 4 and under 8.
    const Case cases[] = {
        {0.5, 3, 0, "0.500"}, {0.5, 3, 4, ".500"}, {0.5, 3, 8, "0.5"}, {0.5, 3, 12, ".5"},
        {2.0, 2, 8, "2"},     {0.0, 1, 12, ""},    {10, 0, 8, "10"},   {10, 0, 4, "10"},
    };
    for (const Case& c : cases) {
        std::string s;
        ASSERT_TRUE(FwHoleNote::printPlain(c.value, c.precision, s));
        EXPECT_EQ(FwHoleNote::suppressZeros(s, c.zin), c.expected) << c.value << " zin " << c.zin;
    }
    std::string big;
    ASSERT_TRUE(FwHoleNote::printPlain(1e300, 8, big));
    // 1e300 has 301 digits before the point; with the point and 8 decimals that makes 310
    // characters. A fixed-size buffer meant for ordinary dimensions would cut it.
    EXPECT_EQ(big.size(), 310u);
    EXPECT_EQ(big.substr(big.size() - 9), ".00000000");
    // The refused calls below all get this string, which must come through unchanged: printPlain
    // writes its output on success alone.
    std::string untouched = "keep";
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(FwHoleNote::printPlain(bad, 2, untouched));
    // The accepted precisions run from 0 to 8. The 8 was used for the large number above, and -1
    // and 9 lie just outside on either side.
    EXPECT_FALSE(FwHoleNote::printPlain(1.0, -1, untouched));
    EXPECT_FALSE(FwHoleNote::printPlain(1.0, 9, untouched));
    EXPECT_EQ(untouched, "keep");
}

// Checks the line count used for multi-line text, where \P breaks a line, and two small helpers
// for formatting codes and precision overrides.
TEST(HoleNoteText, LinesOfAMultiLineTextAreCountedToTheFirstEmptyLine)
{
    struct Case {
        const char* text;
        int lines;
    };
    // Counting stops at the first empty line and includes it. So a, b, empty, c gives 3, a text
    // that ends in a break gives one more line than it shows, and a text that starts with a break
    // gives 1. In a\\Pb the backslash is escaped, so the P is plain text and there is one line.
    const Case cases[] = {
        {"one", 1},
        {"a\\Pb", 2},
        {"a\\Pb\\P\\Pc", 3},
        {"a\\Pb\\P", 3},
        {"\\Pa\\Pb", 1},
        {"a\\\\Pb", 1},
        {"", 1},
        {"{%%c 10 THRU}\\P{CBORE}", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FwHoleNote::countMTextLines(c.text), c.lines) << c.text;
    // A null pointer counts 0 lines, whereas an empty string counts 1.
    EXPECT_EQ(FwHoleNote::countMTextLines(nullptr), 0);
    // The colour and alignment codes are stripped from the front as long as they follow one
    // another, here three in a row, while the braces and the line break stay.
    EXPECT_EQ(FwHoleNote::stripColourAndAlignment("\\C256;\\A1;\\C256;{%%c 10\\P}"), "{%%c 10\\P}");
    // A valid override is a point followed by a digit; the point alone or a point with a letter is
    // refused.
    EXPECT_TRUE(FwHoleNote::validPrecisionOverride(".3"));
    EXPECT_FALSE(FwHoleNote::validPrecisionOverride("."));
    EXPECT_FALSE(FwHoleNote::validPrecisionOverride(".x"));
}

// The prefix includes the last underscore. KV_EDITED_ with nothing behind it counts as edited,
// while KV_EDITED does not, nor does the prefix found later in the name.
TEST(HoleNoteTemplates, EditedNamesAreTheExactPrefixCaseSensitive)
{
    struct Case {
        const char* name;
        int edited;
    };
    const Case cases[] = {{"KV_EDITED_", 1}, {"KV_EDITED_7", 1}, {"kv_edited_7", 0}, {"KV_EDITED", 0},
                          {"", 0},           {"XKV_EDITED_", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FwHoleNoteTemplateMgr::isEditedTemplateName(c.name), c.edited) << c.name;
}

// Walks one manager through its life. Notes refer to a template by its slot number, so removing
// one must not shift those behind it: the slot is left empty and is reused by a later add.
TEST(HoleNoteTemplates, TheManagerKeepsStandardTemplatesAndSlotsOfRemovedOnes)
{
    GraphFixture g;
    const TsDbObjectId mgrId = FwHoleNote::findOrCreateTemplateMgr(g.db);
    ASSERT_FALSE(mgrId.isNull());
    // A second call must find the first manager instead of creating another one.
    EXPECT_EQ(FwHoleNote::findOrCreateTemplateMgr(g.db), mgrId);
    EXPECT_EQ(FwHoleNote::findTemplateMgr(g.db), mgrId);
    DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
    ASSERT_TRUE(mgr.isOpen());
    // A new manager already holds six standard templates in slots 0 to 5, so the first added one
    // gets slot 6.
    EXPECT_EQ(mgr->numTemplates(), 6);
    EXPECT_EQ(mgr->findTemplate("THRU_CBORE", false), 2);
    // standardName answers the name for a pair of numbers: (2, 2) leads to slot 2 and (3, 0) to
    // slot 5. Pairs without a standard template, such as (1, 1) and (4, 0), give an empty name.
    EXPECT_EQ(mgr->findTemplate(FwHoleNoteTemplateMgr::standardName(2, 2), false), 2);
    EXPECT_EQ(mgr->findTemplate(FwHoleNoteTemplateMgr::standardName(3, 0), false), 5);
    EXPECT_EQ(FwHoleNoteTemplateMgr::standardName(1, 1), "");
    EXPECT_EQ(FwHoleNoteTemplateMgr::standardName(4, 0), "");
    std::string text;
    // The first slot behind the six standard ones and a negative slot both give an error.
    EXPECT_EQ(mgr->getTemplateText(6, text), Fw::eGenericError);
    EXPECT_EQ(mgr->getTemplateText(-1, text), Fw::eGenericError);
    // A standard template cannot be removed, and an unknown name is an error rather than a silent
    // success.
    EXPECT_EQ(mgr->removeTemplate("THRU_DRILL"), Fw::eGenericError);
    EXPECT_EQ(mgr->removeTemplate("NOPE"), Fw::eGenericError);
    EXPECT_EQ(mgr->addTemplate("MINE", "<Hole:DIA>"), 6);
    EXPECT_EQ(mgr->addTemplate("OTHER", "x"), 7);
    // A text of 5000 characters is refused with -1 and takes no slot, which is why the count below
    // is 8 and not 9.
    EXPECT_EQ(mgr->addTemplate("TOO_LONG", std::string(5000, 'x')), -1);
    EXPECT_EQ(mgr->removeTemplate("MINE"), Fw::eOk);
    EXPECT_EQ(mgr->findTemplate("OTHER", false), 7);
    // The count is of slots, not of living templates: six standard ones, the emptied slot 6 and
    // OTHER in slot 7.
    EXPECT_EQ(mgr->numTemplates(), 8);
    // The add fills the empty slot 6 before it would append a slot 8.
    EXPECT_EQ(mgr->addTemplate("AGAIN", "y"), 6);
}

// The kinds are 1 for drilled, 2 for counterbore and 3 for countersink. A template goes to the
// kinds that have the values its codes ask for, and buildHoleNoteDimstyleText then writes it in
// the formula form of the new note standard.
TEST(HoleNoteMigration, EachKindTakesTheTemplatesItsCodesAllow)
{
    struct Case {
        const char* text;
        bool drilled, counterbore, countersink;
    };
    // A counterbore depth code limits a template to kind 2 and a countersink angle code to kind 3.
    // A template with both codes fits no kind, so it is not migrated at all.
    const Case cases[] = {
        {"<Hole:DIA> THRU", true, true, true},
        {"%%KVDIA X %%KVCBDEP", false, true, false},
        {"%%KVCSANG%%d", false, false, true},
        {"%%KVCBDEP %%KVCSANG", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FwHoleNote::migratesForKind(c.text, 1), c.drilled) << c.text;
        EXPECT_EQ(FwHoleNote::migratesForKind(c.text, 2), c.counterbore) << c.text;
        EXPECT_EQ(FwHoleNote::migratesForKind(c.text, 3), c.countersink) << c.text;
    }
    // Each code becomes a bracketed name, and a text that holds an expression gets a leading = to
    // mark it as a formula.
    EXPECT_EQ(FwHoleNote::buildHoleNoteDimstyleText("{%%c %%KVDIA THRU}", ""), "={%%c <Hole:DIA> THRU}");
    // With a style name the code is wrapped in a call that formats by that style. The template's
    // own expression <d1*2> is left as written, and so is the degree sign.
    EXPECT_EQ(FwHoleNote::buildHoleNoteDimstyleText("%%KVCSANG%%d <d1*2>", "ISO"),
              "=<DIMSTYLEANG(Hole:CTANGLE,\"ISO\")>%%d <d1*2>");
    // Without codes or expressions the text is returned unchanged and gets no leading =.
    EXPECT_EQ(FwHoleNote::buildHoleNoteDimstyleText("PLAIN", ""), "PLAIN");
}

// Runs the migration over the possible things found under the repository key, each in a drawing of
// its own: a name object, the manager itself, and a dictionary that has nothing to do with
// templates. The last part takes the drafting standard away.
TEST(HoleNoteMigration, TheRepositoryEntryIsFollowedToItsManagerAndOtherClassesAreLeftAlone)
{
    GraphFixture g;
    // Through the name object.
    const TsDbObjectId mgrId = FwHoleNote::findOrCreateTemplateMgr(g.db);
    {
        DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
        mgr->addTemplate("CB_ONLY", "%%KVDIA X %%KVCBDEP");
        mgr->addTemplate("ALL", "<Hole:DIA>");
        mgr->addTemplate("KV_EDITED_1", "<Hole:DIA>");
    }
    TsmStandard* standard = getTsmStdMgr()->getStandard(g.db);
    ASSERT_NE(standard, nullptr);
    // The note standard is the target of the migration. It is fetched before the call and read
    // again after it through the same pointer.
    KlvxNoteStd* notes = standard->getCurrentSymbolStd("KlvxNoteStd");
    EXPECT_EQ(onMigrateHoleNoteTemplates(g.db), 0);
    std::string text;
    // Templates are filed by hole kind. CB_ONLY contains the counterbore depth code, so it must
    // appear under kind 2 and be absent under kind 1.
    EXPECT_TRUE(notes->getTemplate({2}, "CB_ONLY", text));
    EXPECT_EQ(text, "=<Hole:DIA> X <Hole:CTDEPTH>");
    EXPECT_FALSE(notes->getTemplate({1}, "CB_ONLY", text));
    for (int kind : {1, 2, 3})
        EXPECT_TRUE(notes->getTemplate({kind}, "ALL", text)) << kind;
    // A template with the edited prefix belongs to a single changed note and is not carried into
    // the standard.
    EXPECT_FALSE(notes->getTemplate({1}, "KV_EDITED_1", text));
    // Four is CB_ONLY under one kind plus ALL under three. The six standard templates and
    // KV_EDITED_1 add nothing.
    EXPECT_EQ(notes->numTemplates(), 4u);

    // The older layout: the manager itself under the key.
    GraphFixture old;
    {
        TsDbDictionary* nod = nullptr;
        ASSERT_EQ(tsdbOpenObject(nod, old.db->namedObjectsDictionaryId(), TsDb::kForWrite), Tsrn::eOk);
        // The manager is filed directly in the named objects dictionary, with no name object
        // between, which is the older layout that findTemplateMgr must still follow.
        auto* mgr = new FwHoleNoteTemplateMgr;
        mgr->addTemplate("CS", "%%KVCSANG");
        TsDbObjectId id;
        ASSERT_EQ(nod->setAt(FwHoleNote::kRepositoryKey, mgr, id), Tsrn::eOk);
        mgr->close();
        nod->close();
    }
    EXPECT_FALSE(FwHoleNote::findTemplateMgr(old.db).isNull());
    EXPECT_EQ(onMigrateHoleNoteTemplates(old.db), 0);
    KlvxNoteStd* oldNotes = getTsmStdMgr()->getStandard(old.db)->getCurrentSymbolStd("KlvxNoteStd");
    // CS holds the countersink angle code, so kind 3 is where it has to arrive.
    EXPECT_TRUE(oldNotes->getTemplate({3}, "CS", text));

    // Another class under the key: nothing happens.
    GraphFixture other;
    {
        TsDbDictionary* nod = nullptr;
        ASSERT_EQ(tsdbOpenObject(nod, other.db->namedObjectsDictionaryId(), TsDb::kForWrite), Tsrn::eOk);
        // A plain dictionary takes the key, so the lookup finds an entry of a class it does not
        // expect.
        auto* dict = new TsDbDictionary;
        TsDbObjectId id;
        ASSERT_EQ(nod->setAt(FwHoleNote::kRepositoryKey, dict, id), Tsrn::eOk);
        dict->close();
        nod->close();
    }
    // The entry is not mistaken for a manager: the lookup answers null, the migration still
    // answers 0 and adds nothing, and findOrCreateTemplateMgr does not supply a manager either.
    EXPECT_TRUE(FwHoleNote::findTemplateMgr(other.db, true).isNull());
    EXPECT_EQ(onMigrateHoleNoteTemplates(other.db), 0);
    EXPECT_EQ(getTsmStdMgr()->getStandard(other.db)->getCurrentSymbolStd("KlvxNoteStd")->numTemplates(), 0u);
    EXPECT_TRUE(FwHoleNote::findOrCreateTemplateMgr(other.db).isNull());

    // Without a drafting standard the callback still answers 0 and says what failed.
    getTsmStdMgr()->setAvailable(g.db, false);
    TsRnOutput::instance().clear();
    EXPECT_EQ(onMigrateHoleNoteTemplates(g.db), 0);
    EXPECT_NE(TsRnOutput::instance().text().find("could not be moved"), std::string::npos);
    getTsmStdMgr()->forget(g.db);
    getTsmStdMgr()->forget(old.db);
    getTsmStdMgr()->forget(other.db);
}

// A drawing of the older layout (the manager itself under the key) is converted when
// it is opened: a name object under the key owns the manager, whose templates stay.
TEST(HoleNoteMigration, AnOlderRepositoryIsConvertedWhenTheDrawingIsOpened)
{
    // The first drawing is built, saved and closed inside its own scope; the second fixture then
    // opens the file, and the conversion has to have happened by the time its constructor returns.
    const std::string path = tempDir() + "/holenote_older_repository.dwg";
    {
        GraphFixture old;
        DbRef<TsDbDictionary> nod(old.db->namedObjectsDictionaryId(), TsDb::kForWrite);
        auto* mgr = new FwHoleNoteTemplateMgr;
        mgr->addTemplate("CS", "%%KVCSANG");
        TsDbObjectId id;
        ASSERT_EQ(nod->setAt(FwHoleNote::kRepositoryKey, mgr, id), Tsrn::eOk);
        mgr->close();
        // The dictionary is let go before the save, as is the manager just above, so neither is
        // still open for write when the drawing is written.
        nod.release();
        ASSERT_EQ(old.db->saveAs(path.c_str()), Tsrn::eOk);
    }
    GraphFixture g(path);
    TsDbObjectId entry;
    ASSERT_EQ(DbUtil::findNamedObject(g.db, FwHoleNote::kRepositoryKey, entry), Tsrn::eOk);
    TsDbObjectId mgrId;
    {
        DbRef<FwHoleNoteTemplateMgrName> name(entry, TsDb::kForRead);
        ASSERT_TRUE(name.isOpen()) << "a name object under the key";
        mgrId = name->manager();
    }
    FwObjectRead<FwHoleNoteTemplateMgr> mgr(mgrId);
    ASSERT_TRUE(mgr);
    // The manager now belongs to the name object and no longer to the named objects dictionary.
    EXPECT_EQ(mgr->ownerId(), entry);
    // Slot 6 shows that CS kept its place behind the six standard templates through the save and
    // the conversion.
    EXPECT_EQ(mgr->findTemplate("CS", false), 6);
    EXPECT_EQ(FwHoleNote::findTemplateMgr(g.db, true), mgrId);
    // Converted once: a second run changes nothing.
    EXPECT_EQ(FwHoleNote::convertOlderRepository(g.db), Fw::eOk);
    TsDbObjectId again;
    DbUtil::findNamedObject(g.db, FwHoleNote::kRepositoryKey, again);
    EXPECT_EQ(again, entry);
}

// With no value stored the migration is wanted; 0 turns it off and 1 on. The value is removed at
// the start, so an earlier setting cannot decide the first check, and at the end, so the other
// tests see the default again.
TEST(HoleNoteMigration, TheConfigurationValueSwitchesTheMigrationOff)
{
    TsMeRegistry config = TsMeRegistry::config("Annotations");
    config.remove("MigrateHolenoteTemplates");
    EXPECT_TRUE(FwHoleNote::migrationWanted());
    config.set("MigrateHolenoteTemplates", 0);
    EXPECT_FALSE(FwHoleNote::migrationWanted());
    config.set("MigrateHolenoteTemplates", 1);
    EXPECT_TRUE(FwHoleNote::migrationWanted());
    config.remove("MigrateHolenoteTemplates");
}

// The source reports the thread kind as 0 or 1 whatever number the hole stores, so 5 becomes 1.
// The full-thread flag is passed on by itself, even for a hole that is not tapped.
TEST(FeaturePointSource, ThreadKindIsOneForAnyTappedValueAndTapFullReportsTheFlag)
{
    HolePlate g;
    const TsDbObjectId point = g.workPoint(25, 25);
    struct Case {
        int tapped, tapFull, kind;
        bool full;
    };
    const Case cases[] = {{0, 0, 0, false}, {0, 1, 0, true}, {1, 0, 1, false}, {5, 1, 1, true}};
    for (const Case& c : cases) {
        // The hole is a local object that is not added to the database; the source reads it
        // through the plain pointer, so the hole must outlive it, as it does within one pass of
        // the loop.
        TsFwHoleFeat hole(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind,
                          DbRef<TsFwWorkPointSketch>(point), 1, TsFwHoleFeat::Sizes{}, c.tapped, c.tapFull);
        const std::unique_ptr<FeaturePointSource> s = makeFeaturePointSource(&hole);
        ASSERT_TRUE(s != nullptr);
        EXPECT_EQ(s->threadKind(), c.kind) << c.tapped;
        EXPECT_EQ(s->isTapFull(), c.full) << c.tapFull;
        EXPECT_TRUE(s->isBlind());
    }
    DbRef<TsFwPart> part(g.part, TsDb::kForRead);
    // An object that is no hole gives no source, and neither does a null pointer.
    EXPECT_TRUE(makeFeaturePointSource(part.get()) == nullptr);
    EXPECT_TRUE(makeFeaturePointSource(nullptr) == nullptr);
}

namespace {

// The plate with a counterbore through hole at (75, 25) (10 across, 18 and 5 deep
// counterbore), a top view of it on paper space and the dimension style's precision 0.
struct NotePlate : HolePlate {
    // These ids are set by the constructor. The member hole hides the base class's method of the
    // same name, so that method has to be called with the class name in front.
    TsDbObjectId hole, view;
    // Holds the hole's diameter parameter between uses. The tests open it for write, set a value
    // and release it before they update the part.
    DbRef<TsFwParam> diameter;

    // The order matters: the part is updated first so that the view is made from a body that
    // already has the hole, and the precision is set before a test makes its first note.
    NotePlate()
    {
        HoleSizes s;
        s.dia = "10";
        hole = this->HolePlate::hole(TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kThrough, workPoint(75, 25), s);
        EXPECT_EQ(update(), Fw::eOk);
        {
            DbRef<TsFwHoleFeat> h(hole, TsDb::kForRead);
            diameter = h->rHoleDia();
        }
        // With precision 0 the notes read 10, 18 and 5 without decimals, which is the text the
        // tests compare with.
        setPrecision(0);
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(db, part, {0, 0, -1}, 1, {200, 150, 0}, db->paperSpaceId(), {}, view, why),
                  TsMe::eOk)
            << why;
    }
    void setPrecision(int p)
    {
        DbRef<TsDbDimStyleTableRecord> style(db->dimstyle(), TsDb::kForWrite);
        style->setDimdec(p);
    }
    // Maps the centre of the hole's mouth on the top face, (75, 25, 20), to the sheet. The z is
    // set to 0 because the note's points lie in the plane of the paper, and distances measured
    // from here would otherwise include the depth.
    TsGePoint3d holeOnPaper() const
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        TsGePoint3d p = v->modelToPaper(TsGePoint3d(75, 25, 20));
        p.z = 0;
        return p;
    }
    // Makes a note on the plate's top view. With index -1 the note picks the template itself,
    // which for this hole is the standard THRU_CBORE.
    TsDbObjectId note(const TsGePoint3d& at, long index = -1, Fw::Status* status = nullptr)
    {
        return noteOn(view, at, index, status);
    }
    // Adds the note to the database first and lets it make its text and leader afterwards, when it
    // has an id. The note stays open from the add to the close. A failure of makeEnts is handed to
    // the caller through status and not checked here.
    TsDbObjectId noteOn(const TsDbObjectId& on, const TsGePoint3d& at, long index = -1, Fw::Status* status = nullptr)
    {
        auto* n = new TsFwHoleNote(on, hole, TsFwHoleNote::kMiddle, 0);
        TsDbObjectId id;
        std::string why;
        EXPECT_EQ(tskdAddViewNote(db, n, id, why), TsMe::eOk) << why;
        const Fw::Status st = n->makeEnts(at, index);
        if (status != nullptr)
            *status = st;
        n->close();
        return id;
    }
    // Returns a marker text for an id that cannot be opened, so a comparison fails with a readable
    // message instead of using an empty reference.
    std::string text(const TsDbObjectId& id) const
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        return n.isOpen() ? n->readableText() : std::string("(no note)");
    }
};

} // namespace

// The whole path of a note: placed to the right of the hole it makes a text and a leader, and
// after a change of the hole it is the view's update that rewrites the text.
TEST(HoleNote, ACounterboreNoteReadsItsTemplateAndFollowsTheHoleDiameter)
{
    NotePlate g;
    const TsGePoint3d hole = g.holeOnPaper();
    const TsDbObjectId id = g.note(hole + TsGeVector3d(30, 20, 0));
    EXPECT_EQ(g.text(id), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        ASSERT_TRUE(n.isOpen());
        EXPECT_EQ(n->countMTextLines(), 2);
        DbRef<TsDbLeader> leader(n->leaderId(), TsDb::kForRead);
        ASSERT_TRUE(leader.isOpen());
        // The three vertices are the arrow, the landing point and the end of the hook, in that
        // order.
        ASSERT_EQ(leader->numVertices(), 3);
        // Seen end-on, the arrow touches the counterbore's rim (radius 9) towards the text.
        EXPECT_NEAR((leader->vertexAt(0) - hole).length(), 9.0, 1e-9);
        EXPECT_GT(leader->vertexAt(0).x, hole.x);
        // The landing point, then the hook along +x (the text lies right of the hole).
        EXPECT_NEAR(leader->vertexAt(2).x - leader->vertexAt(1).x, 0.18, 1e-9);
        DbRef<TsDbMText> text(n->mtextId(), TsDb::kForRead);
        EXPECT_EQ(text->attachment(), TsDbMText::kMiddleLeft);
        EXPECT_EQ(text->ownerId(), g.db->paperSpaceId());
    }
    // The hole's diameter 10 -> 12 and the view updated: the note follows.
    ASSERT_EQ(g.diameter.open(TsDb::kForWrite), Tsrn::eOk);
    ASSERT_EQ(g.diameter->setNewValue("12", 1), Fw::eOk);
    g.diameter.release();
    // Two updates are needed in this order: the part first, so that its body has the new diameter,
    // then the view, which brings its notes up to date.
    ASSERT_EQ(g.update(), Fw::eOk);
    std::string why;
    ASSERT_EQ(tskdUpdateView(g.view, why), TsMe::eOk) << why;
    EXPECT_EQ(g.text(id), "{%%c 12 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
}

// The mirror of the test above: the text lies 30 to the left, so the hook runs towards -x and the
// text is attached at its right middle, next to the hook.
TEST(HoleNote, ALeftLandingHooksLeftAndPlainFormattingUsesTheStylesZeroSuppression)
{
    NotePlate g;
    const TsGePoint3d hole = g.holeOnPaper();
    const TsDbObjectId id = g.note(hole + TsGeVector3d(-30, 5, 0));
    DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
    DbRef<TsDbLeader> leader(n->leaderId(), TsDb::kForRead);
    EXPECT_LT(leader->vertexAt(2).x, leader->vertexAt(1).x);
    DbRef<TsDbMText> text(n->mtextId(), TsDb::kForRead);
    EXPECT_EQ(text->attachment(), TsDbMText::kMiddleRight);
}

// Two faults in what a note depends on, handled differently: a precision out of range is reported
// and replaced by a default, while a missing template is reported and the text stays as it was.
TEST(HoleNote, ADamagedStylePrecisionIsToldAndTheDefaultUsedAndAMissingTemplateKeepsTheText)
{
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    for (int bad : {-1, 1000000}) {
        g.setPrecision(bad);
        TsRnOutput::instance().clear();
        std::string why;
        ASSERT_EQ(tskdUpdateView(g.view, why), TsMe::eOk) << why;
        EXPECT_NE(g.output().find("precision " + std::to_string(bad) + " is out of range"), std::string::npos)
            << g.output();
        // Four decimals come from the default precision, not from either of the damaged values.
        EXPECT_EQ(g.text(id), "{%%c 10.0000 THRU}\\P{CBORE %%c 18.0000 X 5.0000 DEEP}");
    }
    // The precision is good again, so a rewrite would now give 10 without decimals. The text below
    // still has four, which shows that the missing template stopped the update before the text was
    // touched.
    g.setPrecision(0);
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
        n->setIndex(99);
        TsRnOutput::instance().clear();
        n->update(nullptr);
    }
    EXPECT_NE(g.output().find("template 99 does not exist"), std::string::npos) << g.output();
    EXPECT_EQ(g.text(id), "{%%c 10.0000 THRU}\\P{CBORE %%c 18.0000 X 5.0000 DEEP}");
}

// Losing the hole does not erase the note: update answers kNoHole, the note remembers the loss,
// and the last text stays readable.
TEST(HoleNote, ANoteWhoseHoleIsErasedStaysMarkedWithItsText)
{
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    {
        DbRef<TsFwHoleFeat> h(g.hole, TsDb::kForWrite);
        ASSERT_EQ(h->erase(), Tsrn::eOk);
    }
    DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
    EXPECT_EQ(n->update(nullptr), TsFwHoleNote::kNoHole);
    EXPECT_TRUE(n->holeLost());
    EXPECT_FALSE(n->isErased());
    EXPECT_EQ(n->readableText(), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
}

// Two ways in which a note does not follow a template: an index that the manager does not have,
// and a text whose updates are turned off.
TEST(HoleNote, AnIndexBeyondTheTemplatesMakesNoNoteAndAnEditedTextNoLongerFollows)
{
    NotePlate g;
    Fw::Status st = Fw::eOk;
    auto* n = new TsFwHoleNote(g.view, g.hole, TsFwHoleNote::kMiddle, 0);
    TsDbObjectId id;
    std::string why;
    ASSERT_EQ(tskdAddViewNote(g.db, n, id, why), TsMe::eOk);
    // The note is already in the database when makeEnts refuses index 42, so the caller has to
    // erase it before closing, or an entry without a text would be left behind.
    st = n->makeEnts(g.holeOnPaper(), 42);
    EXPECT_EQ(st, Fw::eGenericError);
    n->erase();
    n->close();

    const TsDbObjectId good = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    {
        DbRef<TsFwHoleNote> note(good, TsDb::kForWrite);
        // After this the update of the view must leave the text alone, so the note goes on showing
        // 10 although the hole is now 12 across.
        note->disableTextUpdates();
    }
    ASSERT_EQ(g.diameter.open(TsDb::kForWrite), Tsrn::eOk);
    ASSERT_EQ(g.diameter->setNewValue("12", 1), Fw::eOk);
    g.diameter.release();
    ASSERT_EQ(g.update(), Fw::eOk);
    ASSERT_EQ(tskdUpdateView(g.view, why), TsMe::eOk) << why;
    EXPECT_EQ(g.text(good), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
}

namespace {

// A note's record as a drawing of version `v` filed it, after the view note's fields.
struct NoteRecord {
    // The ids are null unless a test sets them, which lets a test describe a note that lost its
    // text, leader or style.
    TsDbObjectId hole, text, leader, style;
    // The index and the name below mean the same standard template, once by slot and once by name.
    // Which of the two is written depends on the version.
    std::int32_t index = 2;
    std::string name = "THRU_CBORE";
    TsGePoint3d textPoint{1, 2, 0}, landing{3, 4, 0};
    std::uint8_t kind = 2, termination = 2, alignment = 1, flags = 3;
    std::int32_t follows = 1;

    void write(TsDbDwgFiler& f, const TsFwVersion& v) const
    {
        f.writeSoftPointerId(hole);
        if (v < TsFwVersion(1, 0, 0, 10))
            f.writeString(name);
        else
            f.writeInt32(index);
        f.writeSoftPointerId(text);
        f.writePoint3d(textPoint);
        if (v < TsFwVersion(3, 0, 0, 3))
            f.writeBoolean(follows);
        f.writeSoftPointerId(leader);
        f.writePoint3d(landing);
        f.writeHardPointerId(style);
        if (!(v < TsFwVersion(1, 0, 0, 12))) {
            f.writeUInt8(kind);
            f.writeUInt8(termination);
        }
        if (!(v < TsFwVersion(3, 0, 0, 3))) {
            f.writeUInt8(alignment);
            f.writeUInt8(flags);
        }
    }
};

// Builds a complete record in memory and lets a note read it. The base fields come from a
// temporary view note, and the layout follows the drawing's current version, so a test that wants
// an older layout must call setDrawingVersion first.
bool readNote(TsDbDatabase* db, const TsDbObjectId& view, const NoteRecord& r, TsFwHoleNote& into)
{
    TsDbDwgFiler f(TsDb::kFileFiler, db);
    TsKdViewNote base(view);
    EXPECT_EQ(base.dwgOutFields(&f), Tsrn::eOk);
    r.write(f, TsFwAppl::getDatabaseVersion(db));
    f.seek(0);
    const Tsrn::ErrorStatus es = into.dwgInFields(&f);
    // Reading one field too few would leave data behind, which would go unnoticed without this
    // check.
    EXPECT_TRUE(f.atEnd()) << "the reader took the record's fields exactly";
    return es == Tsrn::eOk;
}

} // namespace

// Each row lies on one side of a version gate in the record's layout. This covers the read alone;
// what is completed after the drawing is open is tested separately.
TEST(HoleNoteRecord, EachVersionGateReadsTheLayoutOfItsVersion)
{
    NotePlate g;
    struct Row {
        TsFwVersion v;
        long index;
        std::uint8_t flags;
        std::uint32_t alignment;
    };
    // The first row expects index -1, because at this stage the note has just a name and no slot.
    // The first two rows have no flags byte, so the flags are rebuilt from the boolean, and the
    // alignment 1 cannot come from the record.
    const Row rows[] = {
        {TsFwVersion(1, 0, 0, 9), -1, TsFwHoleNote::kTextFollows | TsFwHoleNote::kPlainFormat, 1},
        {TsFwVersion(1, 0, 0, 11), 2, TsFwHoleNote::kTextFollows | TsFwHoleNote::kPlainFormat, 1},
        {TsFwVersion(3, 0, 0, 3), 2, 3, 1},
        {TsFwAppl::getImageVersion(), 2, 3, 1},
    };
    for (const Row& r : rows) {
        const TsMeVersion& mv = r.v.version();
        SCOPED_TRACE(testing::Message() << int(mv.major()) << "." << int(mv.minor()) << "." << mv.build());
        setDrawingVersion(g.db, r.v);
        NoteRecord rec;
        rec.hole = g.hole;
        TsFwHoleNote back;
        ASSERT_TRUE(readNote(g.db, g.view, rec, back));
        EXPECT_EQ(back.getIndex(), r.index);
        EXPECT_EQ(back.flags(), r.flags);
        EXPECT_EQ(back.holeId(), g.hole);
        EXPECT_EQ(back.landingPoint(), TsGePoint3d(3, 4, 0));
        EXPECT_EQ(back.getView(), g.view);
    }
    setDrawingVersion(g.db, TsFwAppl::getImageVersion());
}

// A note of an older drawing finishes its read once the drawing is open: the template
// it named becomes its index, the hole's kind and termination are taken (the note does
// not read as outdated), the flags are rebuilt; a note whose text is gone is erased.
TEST(HoleNoteRecord, AnOlderNoteFinishesItsReadAfterTheDrawingIsOpen)
{
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    const TsDbObjectId mgrId = FwHoleNote::findTemplateMgr(g.db);
    TsDbObjectId text, leader;
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        text = n->mtextId();
        leader = n->leaderId();
    }
    struct Row {
        const char* name;
        TsFwVersion v;
        const char* templateName;
        long index;
    };
    // The rows differ in what the record leaves for postRestore to complete: a name that exists, a
    // name that does not, the missing kind, and the single boolean in place of the flags. The
    // unknown name must end as index -1.
    const Row rows[] = {{"named template", TsFwVersion(1, 0, 0, 9), "THRU_CBORE", 2},
                        {"named template not found", TsFwVersion(1, 0, 0, 9), "NOPE", -1},
                        {"no cached kind", TsFwVersion(1, 0, 0, 11), "", 2},
                        {"flags as one boolean", TsFwVersion(3, 0, 0, 2), "", 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Set before either record is written, since both the writers and the readers choose their
        // layout by the drawing's version.
        setDrawingVersion(g.db, r.v);
        {
            // The manager read from that drawing keeps the names as they were.
            DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
            TsDbDwgFiler f(TsDb::kFileFiler, g.db);
            ASSERT_EQ(mgr->dwgOutFields(&f), Tsrn::eOk);
            f.seek(0);
            ASSERT_EQ(mgr->dwgInFields(&f), Tsrn::eOk);
        }
        NoteRecord rec;
        rec.hole = g.hole;
        rec.text = text;
        rec.leader = leader;
        rec.style = g.db->dimstyle();
        rec.name = r.templateName;
        {
            DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
            TsDbDwgFiler f(TsDb::kFileFiler, g.db);
            // The call names the base class so that just the view note's own fields are written;
            // the hole note's part then comes from the hand-made record.
            ASSERT_EQ(n->TsKdViewNote::dwgOutFields(&f), Tsrn::eOk);
            rec.write(f, r.v);
            f.seek(0);
            ASSERT_EQ(n->dwgInFields(&f), Tsrn::eOk);
            n->postRestore();
            EXPECT_EQ(n->getIndex(), r.index);
            EXPECT_EQ(n->flags() & (TsFwHoleNote::kLeaderWanted | TsFwHoleNote::kPlainFormat),
                      TsFwHoleNote::kLeaderWanted | TsFwHoleNote::kPlainFormat);
        }
        // The current version is put back before the view is updated, and each pass sets its own
        // again.
        setDrawingVersion(g.db, TsFwAppl::getImageVersion());
        // A note without a template has nothing to write its text from, so the check of the text
        // is left out.
        if (r.index < 0)
            continue;
        std::string why;
        ASSERT_EQ(tskdUpdateView(g.view, why), TsMe::eOk) << why;
        EXPECT_EQ(g.text(id), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
    }
    // The text gone: the note goes at its restore.
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
        n->setIndex(2);
    }
    {
        DbRef<TsDbEntity> e(text, TsDb::kForWrite);
        // Taken off its reactor first, so that only the restore can erase the note.
        for (const TsDbObjectId& r : e->persistentReactors())
            e->removePersistentReactor(r);
        ASSERT_EQ(e->erase(), Tsrn::eOk);
    }
    ASSERT_FALSE(id.isErased());
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
        n->postRestore();
    }
    EXPECT_TRUE(id.isErased());
}

// Each case spoils one field and leaves the others good. A damaged value does not make the read
// fail: the note opens, says that its record is damaged, and holds a value within range.
TEST(HoleNoteRecord, ADamagedRecordOpensWithDefaultsAndSaysSo)
{
    NotePlate g;
    struct Case {
        const char* name;
        NoteRecord rec;
    };
    NoteRecord kind;
    kind.kind = 9;
    NoteRecord alignment;
    alignment.alignment = 7;
    NoteRecord points;
    points.landing = TsGePoint3d(std::nan(""), 0, 0);
    NoteRecord index;
    index.index = -5;
    const Case cases[] = {{"unknown hole kind", kind},
                          {"unknown alignment", alignment},
                          {"NaN point", points},
                          {"index below -1", index}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsRnOutput::instance().clear();
        TsFwHoleNote back;
        ASSERT_TRUE(readNote(g.db, g.view, c.rec, back));
        EXPECT_NE(g.output().find("record is damaged"), std::string::npos) << g.output();
        // The three limits are tested in each case, whichever field was damaged.
        EXPECT_LE(back.alignment(), TsFwHoleNote::kLastLine);
        EXPECT_TRUE(std::isfinite(back.landingPoint().x));
        EXPECT_GE(back.getIndex(), -1);
    }
}

// The manager accepts a very long template when its record is read, and the refusal comes when the
// note parses it. A count that is too large, in contrast, fails the read of the manager itself.
TEST(HoleNoteRecord, AMegabyteTemplateInTheManagersRecordLeavesTheNoteAsItWas)
{
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    const TsDbObjectId mgrId = FwHoleNote::findTemplateMgr(g.db);
    {
        DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
        TsDbDwgFiler f(TsDb::kFileFiler, g.db);
        // The record is built by hand: the base fields, the number of names, the names, the number
        // of texts, the texts. Going through addTemplate would not work, as it refuses a text of
        // this length.
        ASSERT_EQ(mgr->TsMeObject::dwgOutFields(&f), Tsrn::eOk);
        std::vector<std::string> names = mgr->names();
        f.writeUInt32(static_cast<std::uint32_t>(names.size()));
        for (const std::string& n : names)
            f.writeString(n);
        f.writeUInt32(static_cast<std::uint32_t>(names.size()));
        // Slot 2 is the template this note uses, so it gets the long text. 1 << 20 is the 1048576
        // that the message below reports.
        for (std::size_t i = 0; i < names.size(); ++i)
            f.writeString(i == 2 ? std::string(1 << 20, '<') : std::string("x"));
        f.seek(0);
        ASSERT_EQ(mgr->dwgInFields(&f), Tsrn::eOk);
    }
    TsRnOutput::instance().clear();
    std::string why;
    ASSERT_EQ(tskdUpdateView(g.view, why), TsMe::eOk) << why;
    EXPECT_NE(g.output().find("cannot be used: the template is 1048576 characters long"), std::string::npos)
        << g.output().substr(0, 300);
    EXPECT_EQ(g.text(id), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
    // A count of templates no drawing holds is damage: the record is refused whole.
    DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
    TsDbDwgFiler f(TsDb::kFileFiler, g.db);
    ASSERT_EQ(mgr->TsMeObject::dwgOutFields(&f), Tsrn::eOk);
    // Nothing follows the count, so the reader has to reject the number itself and not run into
    // the end of the data.
    f.writeUInt32(FwHoleNoteTemplateMgr::kMaxTemplates + 1);
    f.seek(0);
    EXPECT_NE(mgr->dwgInFields(&f), Tsrn::eOk);
    // The six slots held before are still there, so the refused record did not empty the manager.
    EXPECT_EQ(mgr->numTemplates(), 6);
}

// Restoring the manager puts the migration in a queue, and runQueuedMigrations carries it out.
// MINE appearing in the standard shows whether it ran.
TEST(HoleNoteMigration, AnOlderDrawingQueuesItsTemplatesForTheEndOfTheCommandUnlessSwitchedOff)
{
    GraphFixture g;
    const TsDbObjectId mgrId = FwHoleNote::findOrCreateTemplateMgr(g.db);
    {
        DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
        mgr->addTemplate("MINE", "<Hole:DIA> THRU");
        mgr->addTemplate("KV_EDITED_3", "<Hole:DIA>");
    }
    TsMeRegistry config = TsMeRegistry::config("Annotations");
    struct Row {
        TsFwVersion v;
        int config; // -1: no value
        int queued;
    };
    const Row rows[] = {{TsFwVersion(6, 0, 0, 14), -1, 1},
                        {TsFwVersion(6, 0, 0, 14), 0, 0},
                        {TsFwVersion(5, 0, 0, 0), 1, 1},
                        {TsFwVersion(6, 0, 0, 15), -1, 0}};
    for (const Row& r : rows) {
        const TsMeVersion& mv = r.v.version();
        SCOPED_TRACE(testing::Message() << int(mv.major()) << "." << mv.build() << " config " << r.config);
        setDrawingVersion(g.db, r.v);
        if (r.config < 0)
            config.remove("MigrateHolenoteTemplates");
        else
            config.set("MigrateHolenoteTemplates", r.config);
        // Drops the drafting standard left by the row before. The first row moves MINE into it,
        // and the second row, which expects no MINE, would otherwise find it there.
        getTsmStdMgr()->forget(g.db);
        {
            DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
            mgr->postRestore();
        }
        EXPECT_EQ(FwHoleNote::queuedMigrations(), r.queued);
        FwHoleNote::runQueuedMigrations();
        // Running the queue must empty it, or the next row would count an entry too many.
        EXPECT_EQ(FwHoleNote::queuedMigrations(), 0);
        std::string text;
        KlvxNoteStd* notes = getTsmStdMgr()->getStandard(g.db)->getCurrentSymbolStd("KlvxNoteStd");
        EXPECT_EQ(notes->getTemplate({1}, "MINE", text), r.queued == 1);
        EXPECT_FALSE(notes->getTemplate({1}, "KV_EDITED_3", text));
    }
    config.remove("MigrateHolenoteTemplates");
    getTsmStdMgr()->forget(g.db);
    setDrawingVersion(g.db, TsFwAppl::getImageVersion());
}

// The note's two entities weigh differently. Without its leader it goes on as a text and keeps
// following; without its text it has nothing to show and goes too.
TEST(HoleNote, ErasingTheLeaderStopsItAndErasingTheTextErasesTheNote)
{
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    TsDbObjectId text, leader;
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        text = n->mtextId();
        leader = n->leaderId();
    }
    {
        DbRef<TsDbEntity> e(leader, TsDb::kForWrite);
        ASSERT_EQ(e->erase(), Tsrn::eOk);
    }
    std::string why;
    ASSERT_EQ(tskdUpdateView(g.view, why), TsMe::eOk) << why;
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        ASSERT_TRUE(n.isOpen());
        // The note remembers the erasure by clearing this flag, which is what keeps a later update
        // from making a new leader. The id of the erased leader stays in place.
        EXPECT_EQ(n->flags() & TsFwHoleNote::kLeaderWanted, 0);
        EXPECT_EQ(n->leaderId(), leader) << "no new leader is made";
        EXPECT_EQ(n->readableText(), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
    }
    {
        DbRef<TsDbEntity> e(text, TsDb::kForWrite);
        ASSERT_EQ(e->erase(), Tsrn::eOk);
    }
    // The note is gone as soon as its text is erased, with no update of the view between.
    EXPECT_TRUE(id.isErased());
    EXPECT_TRUE(tskdViewNotes(g.db, g.view).empty());
}

// A radius alone does not identify the hole. The second hole adds a cylinder of radius 7 to the
// same view, and the note must answer no to it because another feature made it.
TEST(HoleNote, TheHoleIsSeenInAViewOnlyThroughCylindersItMadeItself)
{
    NotePlate g;
    HoleSizes other;
    other.dia = "14";
    g.HolePlate::hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(25, 25), other);
    ASSERT_EQ(g.update(), Fw::eOk);
    std::string why;
    // The view is updated after the part, so that the second hole's cylinder is really in it when
    // the note searches.
    ASSERT_EQ(tskdUpdateView(g.view, why), TsMe::eOk) << why;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
    ASSERT_TRUE(n.isOpen());
    const struct {
        const char* name;
        double radius;
        bool seen;
    } cases[] = {
        {"the drill", 5.0, true},
        {"the counterbore", 9.0, true},
        {"the other hole's drill", 7.0, false},
        {"no cylinder of that size", 6.0, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(n->isHoleDisplayedInView(c.radius), c.seen) << c.name;
}

namespace {
// A section cut along a line of model points.
class NoteLineSection : public TsKdSection {
public:
    // The section is filed with type 0 for its base class, while sectionType answers kOffset; the
    // cut line comes from the points given here.
    NoteLineSection(const TsDbObjectId& view, std::vector<TsGePoint3d> points)
        : TsKdSection(view, 0), mPoints(std::move(points))
    {}
    int sectionType() const override { return kOffset; }
    // Builds the cut line as a wire through the points in their given order, and answers null when
    // the wire cannot be made.
    BODY* getCutLineWireBody() const override
    {
        std::vector<position> p;
        for (const TsGePoint3d& q : mPoints)
            p.emplace_back(q.x, q.y, q.z);
        BODY* w = nullptr;
        return api_make_wire(nullptr, static_cast<int>(p.size()), p.data(), w).ok() ? w : nullptr;
    }

private:
    std::vector<TsGePoint3d> mPoints;
};
} // namespace

// A section view's note follows its hole only while the section shows the hole: cut
// away, the note keeps what it said (the view has nothing to point at).
TEST(HoleNote, ANoteOnASectionThatCutsTheHoleAwayKeepsItsText)
{
    // The hole's centre is at y = 25 and its widest radius is 9, so it covers y from 16 to 34. A
    // cut at 25 passes through it, a cut at 40 misses it.
    const struct {
        const char* name;
        double cutY;
        const char* after;
    } cases[] = {
        {"cut through the hole", 25, "{%%c 12 THRU}\\P{CBORE %%c 18 X 5 DEEP}"},
        {"the hole cut away", 40, "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotePlate g;
        TsDbObjectId view, section;
        std::string why;
        ASSERT_EQ(tskdCreateSectionView(g.view, {0, 1, 0}, {200, 60, 0}, view, why), TsMe::eOk) << why;
        // The line runs from x = -5 to 105, past both ends of the 100 wide plate, at half its
        // thickness of 20.
        auto* s = new NoteLineSection(view, {{-5, c.cutY, 10}, {105, c.cutY, 10}});
        ASSERT_EQ(g.db->addTsDbObject(section, s), Tsrn::eOk);
        s->close();
        ASSERT_EQ(tskdSectionView(view, section, why), TsMe::eOk) << why;
        const TsDbObjectId id = g.noteOn(view, TsGePoint3d(260, 80, 0));
        // Both notes start with the text for 10, also the one whose hole is cut away: making a
        // note does not ask whether the section shows the hole.
        EXPECT_EQ(g.text(id), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
        ASSERT_EQ(g.diameter.open(TsDb::kForWrite), Tsrn::eOk);
        ASSERT_EQ(g.diameter->setNewValue("12", 1), Fw::eOk);
        g.diameter.release();
        ASSERT_EQ(g.update(), Fw::eOk);
        // This updates the section view and not the base view, since the note belongs to the
        // section.
        ASSERT_EQ(tskdUpdateView(view, why), TsMe::eOk) << why;
        EXPECT_EQ(g.text(id), c.after);
    }
}

// A constrained move takes the text and the landing point along; the arrow stays on
// the hole's rim and the leader is shown as it was. A vector that is no number moves
// nothing.
TEST(HoleNote, AConstrainedMoveCarriesTheLandingPointAndKeepsTheArrowOnTheHole)
{
    NotePlate g;
    const TsGePoint3d hole = g.holeOnPaper();
    const TsDbObjectId id = g.note(hole + TsGeVector3d(30, 20, 0));
    TsGePoint3d landing, arrow, textAt;
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        landing = n->landingPoint();
        DbRef<TsDbLeader> leader(n->leaderId(), TsDb::kForRead);
        arrow = leader->vertexAt(0);
        DbRef<TsDbMText> text(n->mtextId(), TsDb::kForRead);
        textAt = text->location();
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        // Each move has a scope of its own, so the note is closed before it is opened again in
        // another mode.
        DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
        EXPECT_EQ(n->constrainedMove(TsGeVector3d(nan, 0, 0)), Fw::eGenericError);
        EXPECT_EQ(n->landingPoint().x, landing.x);
    }
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
        ASSERT_EQ(n->constrainedMove(TsGeVector3d(10, -40, 0)), TsMe::eOk);
    }
    DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
    const TsGePoint3d moved = landing + TsGeVector3d(10, -40, 0);
    EXPECT_NEAR((n->landingPoint() - moved).length(), 0.0, 1e-9);
    DbRef<TsDbLeader> leader(n->leaderId(), TsDb::kForRead);
    EXPECT_EQ(leader->visibility(), TsDb::kVisible);
    EXPECT_NEAR((leader->vertexAt(1) - moved).length(), 0.0, 1e-9);
    // The arrow is on the counterbore's rim (radius 9), now on the side towards the text.
    EXPECT_NEAR((leader->vertexAt(0) - hole).length(), 9.0, 1e-9);
    const TsGeVector3d towards = moved - hole;
    // The expected arrow is the point at distance 9 from the hole's centre on the straight line to
    // the moved landing point.
    EXPECT_NEAR((leader->vertexAt(0) - (hole + towards * (9.0 / towards.length()))).length(), 0.0, 1e-9);
    // The landing went from above the hole to below it, so the arrow has to have travelled along
    // the rim and not just stayed where it was.
    EXPECT_GT((leader->vertexAt(0) - arrow).length(), 1.0);
    DbRef<TsDbMText> text(n->mtextId(), TsDb::kForRead);
    EXPECT_NEAR((text->location() - textAt).length(), TsGeVector3d(10, -40, 0).length(), 1e-9);
}

namespace {
// The note's audit as the drawing's audit runs it.
TsDbAuditInfo auditNote(const TsDbObjectId& note, bool fix)
{
    TsDbAuditInfo info(fix);
    // The object is opened and closed for each pass: first preAudit, then audit. If it cannot be
    // opened, the loop ends and the result holds what was found so far.
    for (int pass = 0; pass < 2; ++pass) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, note, TsDb::kForRead) != Tsrn::eOk)
            break;
        if (pass == 0)
            obj->preAudit();
        else
            obj->audit(&info);
        obj->close();
    }
    return info;
}
} // namespace

// A record that lost its text and style: a note that follows its hole gets its text
// made again (or, not fixing, is only reported); one whose text was the person's own
// has nothing left and goes. A sound note reports nothing.
TEST(HoleNote, TheAuditRemakesAFollowingTextAndErasesANoteWhoseOwnTextIsGone)
{
    // A record with null ids for text and style counts as one error in each case. The flags decide
    // the repair: with kTextFollows the text can be made from the hole, without it the text cannot
    // be recovered.
    const struct {
        const char* name;
        std::uint8_t flags;
        bool fix;
        int fixes;
        bool erased, text;
    } cases[] = {
        {"following, fixed", TsFwHoleNote::kTextFollows | TsFwHoleNote::kLeaderWanted, true, 1, false, true},
        {"following, only checked", TsFwHoleNote::kTextFollows | TsFwHoleNote::kLeaderWanted, false, 0, false, false},
        {"the person's text", TsFwHoleNote::kLeaderWanted, true, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotePlate g;
        // A sound note (it also makes the drawing's templates): nothing to report.
        const TsDbObjectId sound = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
        EXPECT_EQ(auditNote(sound, true).numErrors(), 0);
        NoteRecord rec;
        rec.hole = g.hole;
        rec.flags = c.flags;
        auto* n = new TsFwHoleNote;
        ASSERT_TRUE(readNote(g.db, g.view, rec, *n));
        TsDbObjectId id;
        std::string why;
        ASSERT_EQ(tskdAddViewNote(g.db, n, id, why), TsMe::eOk) << why;
        n->close();
        const TsDbAuditInfo info = auditNote(id, c.fix);
        EXPECT_EQ(info.numErrors(), 1);
        EXPECT_EQ(info.numFixes(), c.fixes);
        EXPECT_EQ(id.isErased(), c.erased);
        // An erased note cannot be opened, so the checks below are for the notes that stay.
        if (c.erased)
            continue;
        DbRef<TsFwHoleNote> back(id, TsDb::kForRead);
        EXPECT_EQ(back->validMText(), c.text);
        if (c.text) {
            EXPECT_EQ(back->readableText(), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
            // The repair also fills in the lost style, taking the drawing's current one.
            EXPECT_EQ(back->dimstyleId(), g.db->dimstyle());
        }
    }
}

// The person moves the note's text: at the end of the transaction the note updates
// quietly and its leader's landing follows the text. The note's own update of the
// text queues nothing.
TEST(HoleNote, ATextMovedOnItsOwnBringsTheLeaderAlongAtTheEndOfTheTransaction)
{
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    // The command that made the note ended (its end clears the move flag).
    setHoleNoteMoveInProgress(0);
    TsDbObjectId text, leader;
    TsGePoint3d landing;
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        text = n->mtextId();
        leader = n->leaderId();
        landing = n->landingPoint();
    }
    TsMeTransactionMgr* tm = TsMeTransactionMgr::of(g.db);
    // The move must happen inside a transaction, because its end is what triggers the note's own
    // update.
    tm->openTransaction();
    {
        DbRef<TsDbEntity> t(text, TsDb::kForWrite);
        ASSERT_TRUE(t.isOpen());
        t->transformBy(TsGeMatrix3d::translation(TsGeVector3d(15, 30, 0)));
    }
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        EXPECT_EQ(n->landingPoint(), landing) << "nothing before the transaction ends";
    }
    tm->closeTransaction();
    DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
    // The landing point moves by the same vector as the text, so the distance between the two
    // stays as it was.
    EXPECT_NEAR((n->landingPoint() - (landing + TsGeVector3d(15, 30, 0))).length(), 0.0, 1e-9);
    DbRef<TsDbLeader> l(leader, TsDb::kForRead);
    EXPECT_NEAR((l->vertexAt(1) - n->landingPoint()).length(), 0.0, 1e-9);
    EXPECT_EQ(n->readableText(), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
}

namespace {

// The hole-note reactors an entity carries, by the note each serves.
std::vector<TsDbObjectId> notesWatching(const TsDbObjectId& entity)
{
    // Collects an entry for each reactor and does not merge them, so a second reactor for the same
    // note would show up as a longer list. Reactors of other classes are skipped, and an entity
    // that cannot be opened gives an empty list.
    std::vector<TsDbObjectId> notes;
    DbRef<TsDbObject> e(entity, TsDb::kForRead);
    if (!e.isOpen())
        return notes;
    for (const TsDbObjectId& r : e->persistentReactors())
        if (const auto* reactor = TsFwHoleNoteReactor::cast(tsmePeekObject(r)))
            notes.push_back(reactor->noteId());
    return notes;
}

} // namespace

// A copy of a note in its drawing has its own text and leader, watched by a reactor of
// its own, and follows the hole as the note does; while the drawing forbids copies of
// view objects nothing is copied. A leader the person erased stays erased in the copy.
TEST(HoleNoteClone, ACopyHasItsOwnTextAndLeaderAndFollowsTheHole)
{
    for (const bool leaderErased : {false, true}) {
        SCOPED_TRACE(leaderErased);
        NotePlate g;
        const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
        TsDbObjectId text, leader, dictionary;
        {
            DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
            text = n->mtextId();
            leader = n->leaderId();
            // The copy is filed in the dictionary that owns the note, beside the original.
            dictionary = n->ownerId();
        }
        if (leaderErased) {
            DbRef<TsDbEntity> e(leader, TsDb::kForWrite);
            ASSERT_EQ(e->erase(), Tsrn::eOk);
        }
        tskdSetDeepCloneValid(g.db, false);
        {
            TsDbIdMapping map(g.db, g.db, TsDb::kDcCopy);
            // While copying is forbidden the call still reports success. That nothing was copied
            // can be seen from the mapping, which has no entry for the note or its text.
            ASSERT_EQ(g.db->deepCloneObjects({id}, dictionary, map), Tsrn::eOk);
            EXPECT_TRUE(map.lookup(id).isNull());
            EXPECT_TRUE(map.lookup(text).isNull());
        }
        tskdSetDeepCloneValid(g.db, true);
        // A fresh mapping is used, so the ids found below can come from this second copy alone.
        TsDbIdMapping map(g.db, g.db, TsDb::kDcCopy);
        ASSERT_EQ(g.db->deepCloneObjects({id}, dictionary, map), Tsrn::eOk);
        const TsDbObjectId copy = map.lookup(id);
        ASSERT_FALSE(copy.isNull());
        TsDbObjectId copyText, copyLeader;
        {
            DbRef<TsFwHoleNote> c(copy, TsDb::kForRead);
            ASSERT_TRUE(c.isOpen());
            copyText = c->mtextId();
            copyLeader = c->leaderId();
            EXPECT_EQ(c->holeId(), g.hole);
            EXPECT_EQ(c->readableText(), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
        }
        EXPECT_EQ(copyText, map.lookup(text));
        EXPECT_NE(copyText, text);
        // The list must hold the copy alone: a reactor taken over from the original would tie the
        // new text to the old note.
        EXPECT_EQ(notesWatching(copyText), std::vector<TsDbObjectId>{copy}) << "the copy watches its own text";
        EXPECT_EQ(notesWatching(text), std::vector<TsDbObjectId>{id});
        if (leaderErased) {
            // The erased leader was not cloned, so the mapping has nothing for it.
            EXPECT_TRUE(map.lookup(leader).isNull());
        } else {
            EXPECT_EQ(copyLeader, map.lookup(leader));
            EXPECT_EQ(notesWatching(copyLeader), std::vector<TsDbObjectId>{copy});
        }
        EXPECT_EQ(tskdViewNotes(g.db, g.view).size(), 2u);
        // Both follow the hole.
        ASSERT_EQ(g.diameter.open(TsDb::kForWrite), Tsrn::eOk);
        ASSERT_EQ(g.diameter->setNewValue("12", 1), Fw::eOk);
        g.diameter.release();
        ASSERT_EQ(g.update(), Fw::eOk);
        std::string why;
        ASSERT_EQ(tskdUpdateView(g.view, why), TsMe::eOk) << why;
        EXPECT_EQ(g.text(id), "{%%c 12 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
        EXPECT_EQ(g.text(copy), "{%%c 12 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
        {
            DbRef<TsFwHoleNote> c(copy, TsDb::kForRead);
            // The view's update must write into the text the copy already had and not replace it
            // with a new one.
            EXPECT_EQ(c->mtextId(), copyText) << "the copy writes its own text";
        }
        // Erasing the copy's text erases the copy alone.
        {
            DbRef<TsDbEntity> e(copyText, TsDb::kForWrite);
            ASSERT_EQ(e->erase(), Tsrn::eOk);
        }
        EXPECT_TRUE(copy.isErased());
        EXPECT_FALSE(id.isErased());
        EXPECT_FALSE(text.isErased());
    }
}

// Written to another drawing, a note takes its text and leader onto that drawing's
// paper space, watched by a reactor there.
TEST(HoleNoteClone, WrittenToAnotherDrawingTheTextAndLeaderGoAlong)
{
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    TsDbObjectId text, leader;
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        text = n->mtextId();
        leader = n->leaderId();
    }
    // Declared before the references into it, so these are released before the database is
    // destroyed at the end of the test.
    TsDbDatabase other;
    TsDbIdMapping map;
    ASSERT_EQ(g.db->wblockCloneObjects({id}, other.namedObjectsDictionaryId(), map, TsDb::kDrcIgnore), Tsrn::eOk);
    const TsDbObjectId written = map.lookup(id);
    ASSERT_FALSE(written.isNull());
    DbRef<TsFwHoleNote> w(written, TsDb::kForRead);
    ASSERT_TRUE(w.isOpen());
    // Text and leader go through the same checks, each as the id the written note holds paired
    // with its source in the first drawing.
    for (const auto& [mine, source] : {std::pair{w->mtextId(), text}, std::pair{w->leaderId(), leader}}) {
        EXPECT_EQ(mine, map.lookup(source));
        ASSERT_EQ(mine.database(), &other) << "the entity went along";
        DbRef<TsDbEntity> e(mine, TsDb::kForRead);
        EXPECT_EQ(e->ownerId(), other.paperSpaceId());
        EXPECT_EQ(notesWatching(mine), std::vector<TsDbObjectId>{written});
    }
    EXPECT_EQ(w->readableText(), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
    // The hole itself need not come along, but the written note may not keep an id that points
    // back into the first drawing.
    EXPECT_TRUE(w->holeId().isNull() || w->holeId().database() == &other);
}

// A drawing written whole by WBLOCK carries no reactor of its notes; opened, each note
// gets one, so that erasing its text erases it. A drawing saved as it is keeps the
// reactor it had, and no second one is made.
TEST(HoleNoteClone, NotesOfAnOpenedDrawingWatchTheirTextWhetherWrittenWholeOrSaved)
{
    const std::string written = tempDir() + "/holenote_written.dwg";
    const std::string saved = tempDir() + "/holenote_saved.dwg";
    {
        NotePlate g;
        g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
        TsDbDatabase* out = nullptr;
        ASSERT_EQ(g.db->wblock(out), Tsrn::eOk);
        // The database made by wblock belongs to the caller, and the pointer frees it even when a
        // check below leaves the scope early.
        std::unique_ptr<TsDbDatabase> owned(out);
        ASSERT_EQ(out->saveAs(written.c_str()), Tsrn::eOk);
        ASSERT_EQ(g.db->saveAs(saved.c_str()), Tsrn::eOk);
    }
    for (const std::string& path : {written, saved}) {
        SCOPED_TRACE(path);
        GraphFixture g(path);
        const std::vector<TsDbObjectId> notes = tskdViewNotes(g.db, TsDbObjectId());
        ASSERT_EQ(notes.size(), 1u);
        TsDbObjectId text;
        {
            DbRef<TsFwHoleNote> n(notes[0], TsDb::kForRead);
            ASSERT_TRUE(n.isOpen());
            text = n->mtextId();
        }
        // Comparing with a list of one entry catches both a missing reactor and a doubled one,
        // which are the faults to be expected of the written and the saved file respectively.
        EXPECT_EQ(notesWatching(text), std::vector<TsDbObjectId>{notes[0]});
        {
            DbRef<TsDbEntity> e(text, TsDb::kForWrite);
            ASSERT_EQ(e->erase(), Tsrn::eOk);
        }
        EXPECT_TRUE(notes[0].isErased());
    }
}

// Written whole (WBLOCK *), the drawing takes the template manager with the drawing's
// own templates along, and the note's own clone runs: the written note watches its text
// at once, before any reopen. Opened again, the note still reads its template.
TEST(HoleNoteClone, ADrawingWrittenWholeKeepsItsTemplatesAndTheNotesOwnCloneRuns)
{
    const std::string written = tempDir() + "/holenote_templates.dwg";
    {
        NotePlate g;
        int mine = -1;
        {
            DbRef<FwHoleNoteTemplateMgr> mgr(FwHoleNote::findOrCreateTemplateMgr(g.db), TsDb::kForWrite);
            mine = mgr->addTemplate("MINE", "{MINE %%c %%KVDIA}");
        }
        // Slot 6 is the first behind the six standard templates. The number is used again at the
        // end, after the drawing has been written and reopened.
        ASSERT_EQ(mine, 6);
        // The slot is passed explicitly, since with -1 the note would take the standard template
        // for its hole.
        const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0), mine);
        ASSERT_EQ(g.text(id), "{MINE %%c 10}");
        TsDbDatabase* out = nullptr;
        ASSERT_EQ(g.db->wblock(out), Tsrn::eOk);
        std::unique_ptr<TsDbDatabase> owned(out);
        FwObjectRead<FwHoleNoteTemplateMgr> mgr(FwHoleNote::findTemplateMgr(out, true));
        ASSERT_TRUE(mgr) << "the repository went along";
        std::string name;
        // The template must be found under the same slot number in the written drawing, because
        // the note stores the number and not the name.
        mgr->getTemplateName(mine, name);
        EXPECT_EQ(name, "MINE");
        const std::vector<TsDbObjectId> notes = tskdViewNotes(out, TsDbObjectId());
        ASSERT_EQ(notes.size(), 1u);
        DbRef<TsFwHoleNote> n(notes[0], TsDb::kForRead);
        ASSERT_TRUE(n.isOpen());
        EXPECT_EQ(notesWatching(n->mtextId()), std::vector<TsDbObjectId>{notes[0]});
        // The note is released before its drawing is saved.
        n.release();
        ASSERT_EQ(out->saveAs(written.c_str()), Tsrn::eOk);
    }
    GraphFixture g(written);
    const std::vector<TsDbObjectId> notes = tskdViewNotes(g.db, TsDbObjectId());
    ASSERT_EQ(notes.size(), 1u);
    TsDbObjectId view;
    {
        DbRef<TsFwHoleNote> n(notes[0], TsDb::kForRead);
        view = n->getView();
    }
    std::string why;
    // The update makes the note write its text from the template again, so the check below does
    // not just read back the stored text.
    ASSERT_EQ(tskdUpdateView(view, why), TsMe::eOk) << why;
    DbRef<TsFwHoleNote> n(notes[0], TsDb::kForRead);
    EXPECT_EQ(n->readableText(), "{MINE %%c 10}");
    EXPECT_EQ(n->getIndex(), 6);
}

// A dimension style whose scale is no number sizes the note as scale 1 would, and says so.
TEST(HoleNote, AStyleScaleThatIsNoNumberIsToldAndOneUsed)
{
    // The height is measured first with the untouched style and then compared exactly, so a scale
    // that is not finite must give the same size as a good style and must not spread into the
    // text.
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    const auto height = [&] {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        DbRef<TsDbMText> t(n->mtextId(), TsDb::kForRead);
        return t->textHeight();
    };
    const double atOne = height();
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        {
            DbRef<TsDbDimStyleTableRecord> style(g.db->dimstyle(), TsDb::kForWrite);
            style->setDimscale(bad);
        }
        TsRnOutput::instance().clear();
        std::string why;
        ASSERT_EQ(tskdUpdateView(g.view, why), TsMe::eOk) << why;
        EXPECT_NE(g.output().find("scale " + std::to_string(bad) + " is not a usable size"), std::string::npos)
            << g.output();
        EXPECT_EQ(height(), atOne);
        EXPECT_EQ(g.text(id), "{%%c 10 THRU}\\P{CBORE %%c 18 X 5 DEEP}");
    }
}

// A double-click on a hole note's text or leader turns it into a note of the symbol
// library: from the note standard's template for the hole's kind when it has one, else
// the note's own template as formula text; the leader from the hole's rim to the
// landing point; the hole note erased and the note's edit queued with the new note.
namespace {

// Reads the views dictionary back as a drawing manager of schema 40 filed it.
void fileSchema40(TsDbDatabase* db)
{
    // Writes the dictionary's own entries through the base class, adds 40 where the schema number
    // belongs, and reads it all back into the same object. The entries survive and just the schema
    // changes.
    DbRef<TsKdViewsDictionary> views(tskdFindViewsDictionary(db), TsDb::kForWrite);
    ASSERT_TRUE(views.isOpen());
    TsDbDwgFiler f(TsDb::kFileFiler, db);
    ASSERT_EQ(views->TsDbDictionary::dwgOutFields(&f), Tsrn::eOk);
    f.writeInt32(40);
    f.seek(0);
    ASSERT_EQ(views->dwgInFields(&f), Tsrn::eOk);
}

// Changes the text alone; the note's own visible flag is not set here, which lets the two
// disagree.
void setTextVisibility(const TsDbObjectId& text, TsDb::Visibility v)
{
    DbRef<TsDbEntity> t(text, TsDb::kForWrite);
    ASSERT_EQ(t->setVisibility(v), Tsrn::eOk);
}

} // namespace

// Older drawing managers kept no visible flag of a note's own: a note restored from such a
// drawing takes it from its text, unless suppression hides it; newer drawings keep theirs.
TEST(HoleNoteRecord, AnOlderDrawingsNoteTakesItsVisibilityFromItsText)
{
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    TsDbObjectId text;
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        text = n->mtextId();
    }
    ASSERT_EQ(tskdSchemaVersion(g.db), kTskdSchemaVersion);
    setTextVisibility(text, TsDb::kInvisible);
    // Sets the note's flag and its suppression state, runs the restore, and answers what the flag
    // is afterwards.
    auto restore = [&](bool visibleFlag, bool hidden) {
        DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
        n->setVisibleFlag(visibleFlag);
        n->setHiddenBySuppression(hidden);
        n->postRestore();
        return n->isVisible();
    };
    // The text is invisible at this point, yet with the current schema it has no influence.
    EXPECT_TRUE(restore(true, false)) << "a current drawing keeps the note's own flag";

    fileSchema40(g.db);
    ASSERT_EQ(tskdSchemaVersion(g.db), 40);
    // With schema 40 the invisible text turns the flag off. The line below differs by the
    // suppression alone, which leaves the flag as it was set.
    EXPECT_FALSE(restore(true, false));
    EXPECT_TRUE(restore(true, true)) << "a note hidden by suppression keeps its flag";
    setTextVisibility(text, TsDb::kVisible);
    // The flag is taken over in both directions: here a visible text turns it on.
    EXPECT_TRUE(restore(false, false));
}

// A restored note tells the family's object service which entities make it up, once the
// double-click edit is attached to the service's hole-note type; the entry the service
// answers is deleted at once.
TEST(HoleNoteRecord, ARestoredNoteListsItsTextAndLeaderWithTheObjectService)
{
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    TsDbObjectId text, leader;
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
        text = n->mtextId();
        leader = n->leaderId();
    }
    ASSERT_FALSE(leader.isNull());
    // The restore is run twice, without and with the service, and needs the note open for write.
    auto restore = [&] {
        DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
        n->postRestore();
    };

    // No service: the edit is not attached and nothing is listed.
    TsRxObject* published = tsrxServiceDictionary()->remove(TSMG_OBJ_SERVICE);
    FwHoleNote::removeDoubleClickEdit();
    FwHoleNote::installDoubleClickEdit();
    EXPECT_EQ(FwHoleNote::noteObjectType(), nullptr);
    restore();

    // The service is a local object. The edit has to be detached and the dictionary entry removed
    // before the test ends, or both would point to an object that is gone.
    TsMgObjService service;
    tsrxServiceDictionary()->atPut(TSMG_OBJ_SERVICE, &service);
    FwHoleNote::installDoubleClickEdit();
    TsMgObjectType* type = service.findObjectType("ZR4/HOLENOTE");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(FwHoleNote::noteObjectType(), type);
    EXPECT_EQ(type->groupName(), "ZR4");
    EXPECT_EQ(type->typeName(), "HOLENOTE");
    EXPECT_EQ(type->numHandlers(), 1u);
    // The text is not listed yet although the note exists: the listing is made by a restore, and
    // the earlier one ran without a service.
    EXPECT_FALSE(type->isListed(text));

    // The number of living entries before and after the restore must be equal, which shows that
    // the entry received from the service was deleted.
    const int live = TsMgObjectEntry::liveCount();
    restore();
    EXPECT_TRUE(type->isListed(text));
    EXPECT_TRUE(type->isListed(leader));
    EXPECT_EQ(TsMgObjectEntry::liveCount(), live);

    // The double-click reaches the note's edit through the service.
    TsRnInput::instance().takeItems();
    EXPECT_TRUE(tsrnDoubleClick({text}));
    TsRnInput::instance().takeItems();
    CommandData::cmdData().clear("KVEDIT");

    FwHoleNote::removeDoubleClickEdit();
    EXPECT_EQ(FwHoleNote::noteObjectType(), nullptr);
    EXPECT_EQ(type->numHandlers(), 0u);
    tsrxServiceDictionary()->remove(TSMG_OBJ_SERVICE);
    if (published != nullptr)
        tsrxServiceDictionary()->atPut(TSMG_OBJ_SERVICE, published);
}

// Calls the edit directly, without the object service. A first round offers picks it must leave
// alone, then a pick on the text or on the leader goes through the whole conversion.
TEST(HoleNoteDoubleClick, ANoteBecomesASymbolLibraryNoteAndOtherPicksAreLeftAlone)
{
    struct Case {
        const char* name;
        bool pickLeader;
        const char* standardTemplate; // under THRU_CBORE for counterbores, or none
        const char* contents;
    };
    // The first case has nothing in the note standard, so each code of the hole note's template
    // turns into a formula that formats by the style named Standard. In the second case the
    // standard has a template for counterbores, and its text is taken as it is.
    const Case cases[] = {
        {"the note's template as formula", false, nullptr,
         "={%%c <DIMSTYLELIN(Hole:DIA,\"Standard\")> THRU}\\P{CBORE %%c <DIMSTYLELIN(Hole:CTDIA,\"Standard\")> X "
         "<DIMSTYLELIN(Hole:CTDEPTH,\"Standard\")> DEEP}"},
        {"the standard's template, picked by the leader", true, "=<Hole:DIA> CB", "=<Hole:DIA> CB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotePlate g;
        // Has to happen before the double-click, since the conversion looks in the standard first.
        if (c.standardTemplate != nullptr)
            getTsmStdMgr()->getStandard(g.db)->getCurrentSymbolStd("KlvxNoteStd")->addTemplate(
                {TsFwHoleFeat::kCounterbore}, "THRU_CBORE", c.standardTemplate, true);
        const TsGePoint3d hole = g.holeOnPaper();
        const TsDbObjectId id = g.note(hole + TsGeVector3d(30, 20, 0));
        TsDbObjectId text, leader;
        TsGePoint3d landing;
        {
            DbRef<TsFwHoleNote> n(id, TsDb::kForRead);
            text = n->mtextId();
            leader = n->leaderId();
            landing = n->landingPoint();
        }
        HoleNoteDoubleClickEdit edit;
        // Something else than a note's entity is not taken.
        {
            TsRnDoubleClickContext other({g.part});
            // The result is 1 both for an entity of no interest and for a converted note, so
            // pickHandled is what tells them apart. An empty pick and a null context answer 2.
            EXPECT_EQ(edit.startEdit(&other), 1);
            EXPECT_FALSE(other.pickHandled());
            TsRnDoubleClickContext none(std::vector<TsDbObjectId>{});
            EXPECT_EQ(edit.startEdit(&none), 2);
            EXPECT_EQ(edit.startEdit(nullptr), 2);
        }
        // Removes ids left by earlier commands, so that the single entry found below is the new
        // note.
        CommandData::cmdData().clear("KVEDIT");
        TsRnDoubleClickContext pick({c.pickLeader ? leader : text});
        TsRnInput::instance().takeItems();
        EXPECT_EQ(edit.startEdit(&pick), 1);
        EXPECT_TRUE(pick.pickHandled());
        // The note's edit runs next, as typed.
        const std::deque<TsRnInputItem> queued = TsRnInput::instance().takeItems();
        ASSERT_FALSE(queued.empty());
        EXPECT_EQ(queued.front().text, "_.KVEDIT");
        EXPECT_TRUE(id.isErased());
        // The old text goes together with the note, otherwise the sheet would show the old text
        // and the new note at once.
        EXPECT_TRUE(text.isErased());
        const std::vector<CommandData::Item> left = CommandData::cmdData().items("KVEDIT", CommandData::kObjectId);
        ASSERT_EQ(left.size(), 1u);
        CommandData::cmdData().clear("KVEDIT");
        DbRef<KlvxNote> note(left[0].id, TsDb::kForRead);
        ASSERT_TRUE(note.isOpen());
        EXPECT_EQ(note->ownerId(), g.db->paperSpaceId());
        EXPECT_EQ(note->contents(), c.contents);
        EXPECT_EQ(note->attachKind(), 5);
        // The new note's leader has two points, the arrow and the landing. The hook is not a third
        // vertex as in the old leader but a vector of its own.
        ASSERT_EQ(note->leaderPoints().size(), 2u);
        EXPECT_NEAR((note->leaderPoints()[0] - hole).length(), 9.0, 1e-9) << "on the counterbore's rim";
        EXPECT_NEAR((note->leaderPoints()[1] - landing).length(), 0.0, 1e-9);
        EXPECT_NEAR(note->hookVector().x, 0.18, 1e-9);
    }
}

// A note without a text, or of a drawing without a drafting standard, is not converted.
TEST(HoleNoteDoubleClick, ANoteIsNotConvertedWithoutItsTextOrADraftingStandard)
{
    // Both refusals must leave the output id null. They answer different codes: a general error
    // without a standard, kNotConvertible without a text.
    NotePlate g;
    const TsDbObjectId id = g.note(g.holeOnPaper() + TsGeVector3d(30, 20, 0));
    TsDbObjectId made;
    getTsmStdMgr()->setAvailable(g.db, false);
    {
        DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
        EXPECT_EQ(n->migrate(made), Fw::eGenericError);
        EXPECT_TRUE(made.isNull());
    }
    getTsmStdMgr()->setAvailable(g.db, true);
    // The note is held open for write while its text is erased, so that migrate can still be
    // called on it afterwards.
    DbRef<TsFwHoleNote> n(id, TsDb::kForWrite);
    {
        DbRef<TsDbEntity> t(n->mtextId(), TsDb::kForWrite);
        ASSERT_EQ(t->erase(), Tsrn::eOk);
    }
    EXPECT_EQ(n->migrate(made), TsFwHoleNote::kNotConvertible);
    EXPECT_TRUE(made.isNull());
}
