// What every feature of a part shares: naming, the compute prefix, flags and
// their filing, editability, editing from a pick, exclusion notices, erasing.
#include "PartTestSupport.h"

#include "app/TsFwEditorReactor.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/MeUtil.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

namespace {

// CMDNAMES belongs to the one process-wide variable table, so a test that sets a command has to
// put the empty string back, or later tests would name features as if that command were still
// running.
void setCommand(const char* names) { TsRnSysVars::instance().setInternal("CMDNAMES", TsRnVarValue::ofString(names)); }

// The check against the other features' names ignores case, but the name is stored in the letters
// given. A refused rename returns 1004 and leaves the old name in place.
TEST(Feature, RenamingIsUniqueWithinThePartWithoutRegardToCase)
{
    PartFixture f;
    const TsDbObjectId a = f.addNamed("Extrusion1");
    const TsDbObjectId b = f.addNamed("Hole1");
    // Drops what adding the two features may have reported, so that only the renames below are
    // compared.
    f.reactor.heard.clear();
    // The cases run in order on the same feature, so each starts from the name the one before it
    // left: Extrusion1, EXTRUSION1, still EXTRUSION1 after the refusal, Base, then empty.
    // Reordering them changes both the names and the notices expected.
    struct Case {
        const char* to;
        int status;
        const char* after;
    } cases[] = {
        {"EXTRUSION1", 0, "EXTRUSION1"}, // its own name in other letters
        {"hole1", 1004, "EXTRUSION1"},   // another feature's name
        {"Base", 0, "Base"},
        {"", 0, ""}, // clears without a check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(f.with(a, [&](TsFwFeature* x) { return x->setName(c.to); }), c.status);
        EXPECT_STREQ(f.peek(a)->name(), c.after);
    }
    // Every accepted rename is told with the name before it, the refused one is not.
    EXPECT_EQ(f.reactor.heard,
              (std::vector<std::string>{"renamed:0:Extrusion1", "renamed:0:EXTRUSION1", "renamed:0:Base"}));
    EXPECT_STREQ(f.peek(b)->name(), "Hole1");
}

// The new number is one more than the largest found behind the user name, not the first gap. Here
// 1, 7 (matched in other letters) and 12 are found, so the result is 13 although 2 to 6 are free.
TEST(Feature, NewNamesCountOnFromTheLargestNumberOfTheUserName)
{
    PartFixture f;
    f.addNamed("Extrusion1");
    f.addNamed("extrusion7");
    f.addNamed("Extrusionist4"); // no number right after the user name
    f.addNamed("Extrusion12x");  // the number read is 12
    const TsDbObjectId fresh = f.addNamed(nullptr);
    setCommand("");
    EXPECT_EQ(f.with(fresh, [](TsFwFeature* x) { return x->makeName(); }), 0);
    EXPECT_STREQ(f.peek(fresh)->name(), "Extrusion13");

    // A named feature keeps its name, except when a copy or an edit names it.
    EXPECT_EQ(f.with(fresh, [](TsFwFeature* x) { return x->makeName(); }), 0);
    EXPECT_STREQ(f.peek(fresh)->name(), "Extrusion13");
    // Extrusion2 is free and lies below the largest number, which tells the two outcomes apart: a
    // kept name would still read Extrusion2, while a newly made one reads Extrusion13, one above
    // the 12 of the other feature.
    EXPECT_EQ(f.with(fresh, [](TsFwFeature* x) { return x->setName("Extrusion2"); }), 0);
    setCommand("KVCOPYFEAT");
    EXPECT_EQ(f.with(fresh, [](TsFwFeature* x) { return x->makeName(); }), 0);
    EXPECT_STREQ(f.peek(fresh)->name(), "Extrusion13"); // its own old name takes no part
    setCommand("");
    // What a deep clone copies is named anew under any command.
    EXPECT_EQ(f.with(fresh, [](TsFwFeature* x) { return x->setName("Extrusion2"); }), 0);
    TsDbIdMapping map(f.db, f.db, TsDb::kDcCopy);
    // The clone state is kept statically by the reactor, not passed to makeName, so it has to be
    // begun and ended around the call. The result is stored and checked only after the end, and
    // the command is empty here to show that cloning alone is enough.
    TsFwEditorReactor::beginDeepClone(TsDb::kDcCopy, &map);
    const int cloned = f.with(fresh, [](TsFwFeature* x) { return x->makeName(); });
    TsFwEditorReactor::endDeepClone();
    EXPECT_EQ(cloned, 0);
    EXPECT_STREQ(f.peek(fresh)->name(), "Extrusion13");

    // A feature open for write still holds its number (two named while both are open
    // are named apart); an erased one holds none.
    const TsDbObjectId open = f.addNamed("Extrusion14");
    // The two numbers separate the possible mistakes: counting the erased 20 would give
    // Extrusion21, and overlooking the open 14 would give Extrusion14 a second time, one above the
    // 13 already in use. The right answer is 15.
    const TsDbObjectId gone = f.addNamed("Extrusion20");
    EXPECT_EQ(f.with(gone, [](TsFwFeature* x) { return static_cast<int>(x->erase()); }), 0);
    const TsDbObjectId second = f.addNamed(nullptr);
    // Makes sure the name is empty, since makeName leaves an existing name alone under an empty
    // command.
    EXPECT_EQ(f.with(second, [](TsFwFeature* x) { return x->setName(""); }), 0);
    // The outer call keeps the first feature open for write while the inner one names the second,
    // so the search for numbers meets an object it has to read while somebody else is writing it.
    EXPECT_EQ(f.with(open, [&](TsFwFeature*) { return f.with(second, [](TsFwFeature* x) { return x->makeName(); }); }),
              0);
    EXPECT_STREQ(f.peek(second)->name(), "Extrusion15");

    // Features the user did not make stay unnamed.
    const TsDbObjectId hidden = f.addNamed(nullptr, 0);
    // The feature was added with 0 as its second argument, not as the user's own. makeName then
    // refuses with the same 1004 as a clashing rename and leaves the name empty.
    EXPECT_EQ(f.with(hidden, [](TsFwFeature* x) { return x->makeName(); }), 1004);
    EXPECT_STREQ(f.peek(hidden)->name(), "");
}

// Either a failed or a marked input stops the compute, unless that input is itself excluded. A
// feature that is suppressed reports eNodeExcluded instead, which callers can tell apart from a
// failure further up.
TEST(Feature, ComputeRefusesToRunBehindAFailedInputThatIsNotExcluded)
{
    PartFixture f;
    const TsDbObjectId input = f.addNamed("Sketch1");
    const TsDbObjectId feat = f.addNamed("Extrusion1");
    ASSERT_EQ(f.connect(feat, input), Fw::eOk);
    const auto& ctx = TsFwComputeAsNormalContext::defaultContext();
    struct Case {
        const char* name;
        std::uint32_t inputFlags, ownFlags;
        Fw::Status status;
    } cases[] = {
        {"clean", 0, 0, Fw::eOk},
        {"input failed", TsFwDepNode::kComputeFailed, 0, Fw::ePredecessorsFailed},
        {"input marked", TsFwDepNode::kMarked, 0, Fw::ePredecessorsFailed},
        {"input failed but suppressed", TsFwDepNode::kComputeFailed | TsFwDepNode::kSuppressed, 0, Fw::eOk},
        {"itself suppressed", 0, TsFwDepNode::kSuppressed, Fw::eNodeExcluded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole flag word, so nothing from the case before is left on the input.
        f.withNode(input, [&](TsFwDepNode* n) { n->setFlagWord(c.inputFlags); });
        const Fw::Status st = f.with(feat, [&](TsFwFeature* x) {
            // The edited mark is set in each case, so the check below shows that it is cleared
            // even when the compute refuses to run.
            x->setFlagWord(c.ownFlags | TsFwFeature::kFeatureEdited);
            return x->compute(ctx);
        });
        EXPECT_EQ(st, c.status);
        // Outside transient updates the compute clears the edited mark.
        EXPECT_FALSE(f.peek(feat)->featureEdited());
    }
}

// Name and part travel only in file and undo records. After a copy record the reader still has its
// defaults, an empty name and a null part id, while the flag word comes through with all three
// kinds.
TEST(Feature, FileAndUndoRecordsCarryTheFeatureFieldsOtherFilersDoNot)
{
    PartFixture f;
    const TsDbObjectId a = f.addNamed("Fillet3");
    f.with(a, [](TsFwFeature* x) {
        x->toggleReversed();
        x->setArrayBaseFeatureFlag();
    });
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kCopyFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, f.db);
        ASSERT_EQ(f.peek(a)->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(kind, f.db);
        // The reader gets exactly the bytes just written and is of the same kind as the writer.
        // The kind decides which fields are in the record, so mixing kinds would put the reading
        // out of step.
        in.setBuffer(out.buffer());
        FwTestNamedFeature read;
        ASSERT_EQ(read.dwgInFields(&in, TsFwVersion(6, 0, 0, 3)), Tsrn::eOk);
        const bool carried = kind != TsDb::kCopyFiler;
        EXPECT_STREQ(read.name(), carried ? "Fillet3" : "");
        EXPECT_EQ(read.partId(), carried ? f.part : TsDbObjectId());
        EXPECT_EQ(read.reversedFlag(), 1); // the flag word is the node's
        EXPECT_EQ(read.bIsArrayBaseFeature(), 1);
    }
}

TEST(Feature, OlderDrawingsKeptTheFeatureBitsTwoPlacesLower)
{
    PartFixture f;
    FwTestNamedFeature old;
    old.setFlagWord(0x00010000u | 0x02000000u | 0x0200u); // bit 16, bit 25, a node bit
    struct Case {
        TsDb::FilerType kind;
        TsFwVersion version;
        std::uint32_t expected;
    } cases[] = {
        // bit 16 moves to 18 (user created); bit 25 stays and takes the moved bits' place
        {TsDb::kFileFiler, TsFwVersion(2, 0, 0, 10), 0x00040000u | 0x02000000u | 0x0200u},
        {TsDb::kFileFiler, TsFwVersion(2, 0, 0, 11), 0x00010000u | 0x02000000u | 0x0200u},
        {TsDb::kUndoFiler, TsFwVersion(2, 0, 0, 10), 0x00010000u | 0x02000000u | 0x0200u},
    };
    for (const Case& c : cases) {
        // The record as such a drawing files it: engine fields, the manager, the
        // failure record only in undo records, then the feature's fields.
        TsDbDwgFiler out(c.kind, f.db);
        // The qualified call writes the engine's part alone. The current dwgOutFields would write
        // the whole record, so the rest is put together by hand below, and its order and widths
        // have to match what dwgInFields reads.
        old.TsMeDGrNode::dwgOutFields(&out);
        out.writeSoftPointerId(f.mgr);
        if (c.kind == TsDb::kUndoFiler)
            out.writeUInt8(0);
        out.writeInt32(-1);
        out.writeSoftPointerId(f.part);
        MeUtil::writeTsMeString(&out, "Old");
        TsDbDwgFiler in(c.kind, f.db);
        in.setBuffer(out.buffer());
        FwTestNamedFeature read;
        ASSERT_EQ(read.dwgInFields(&in, c.version), Tsrn::eOk);
        // The mask takes bits 10 to 14 out of the comparison, so this test says nothing about what
        // reading does to them.
        EXPECT_EQ(read.flagWord() & ~0x7C00u, c.expected) << std::hex << read.flagWord();
        EXPECT_STREQ(read.name(), "Old");
    }
}

TEST(Feature, EditabilityLivesInTheFeaturesExtendedData)
{
    PartFixture f;
    const TsDbObjectId a = f.addNamed("Hole1");
    EXPECT_EQ(f.peek(a)->editability(), 0);
    // The values set, overwrite, clear, and clear once more when nothing is stored, which must
    // also succeed.
    for (int value : {3, 7, 0, 0}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(f.with<FwTestNamedFeature>(a, [&](FwTestNamedFeature* x) { return x->setXEditability(value); }),
                  Fw::eOk);
        EXPECT_EQ(f.peek(a)->editability(), value);
    }
    // Zero is kept as the absence of extended data, not as a stored 0, so a feature set back to
    // zero looks the same as one never touched.
    EXPECT_TRUE(f.peek(a)->xData(TsFwFeature::kEditAppName).isEmpty());
    // The base stores nothing through the public slot.
    EXPECT_EQ(f.with(a, [](TsFwFeature* x) { return x->setEditability(5); }), Fw::eGenericError);
    EXPECT_EQ(f.peek(a)->editability(), 0);
}

// No input counts as success without a change: the result becomes eOk and the feature is unblanked
// but not marked. Only eOk from the feature's own edit marks it, queues it and sends one notice. A
// cancel is passed on with no unblanking.
TEST(Feature, EditingFromAPickMarksTheFeatureOnlyWhenItsDimensionsChanged)
{
    PartFixture f;
    TsRnSysVars::instance();
    resbuf off{};
    off.restype = TSRT_SHORT;
    off.resval.rint = 0;
    ASSERT_EQ(tsedSetVar("KVCMDDIM", &off), TSRT_NORM);
    struct Case {
        Fw::Status edit, result;
        bool edited;
        int unblanks;
    } cases[] = {
        {Fw::eNoInput, Fw::eOk, false, 1},
        {Fw::eOk, Fw::eOk, true, 1},
        {Fw::eCancelled, Fw::eCancelled, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        const TsDbObjectId a = f.addNamed(nullptr);
        // Adding a feature queues work and may report it. Settling the model and then clearing the
        // list leaves only what the edit itself causes, which the notice count and the queue check
        // rely on.
        f.settle();
        f.reactor.heard.clear();
        TsFwPartInstance instance;
        const Fw::Status st = f.with<FwTestNamedFeature>(a, [&](FwTestNamedFeature* x) {
            // Decides how the test feature's own editing step ends, so no user input is needed.
            x->editStatus = c.edit;
            return x->edit(instance, nullptr, TsGePoint3d(), TsGeMatrix3d());
        });
        EXPECT_EQ(st, c.result);
        EXPECT_EQ(f.peek(a)->featureEdited(), c.edited);
        EXPECT_EQ(f.peek<FwTestNamedFeature>(a)->unblanks, c.unblanks);
        EXPECT_EQ(f.reactor.heard.size(), c.edited ? 1u : 0u);
        if (c.edited) // queued for the next update
            EXPECT_TRUE(f.peekMgr()->changedNodes().contains(a));
    }
    // Puts the variable back to 1 for the tests that follow, since it is not tied to this fixture.
    off.resval.rint = 1;
    tsedSetVar("KVCMDDIM", &off);
}

// The last argument of both calls decides whether the application is told. The second feature is
// suppressed with 0 there, so it leaves no entry in the list.
TEST(Feature, SuppressingAndReleasingAreToldToTheApplication)
{
    PartFixture f;
    const TsDbObjectId a = f.addNamed("Extrusion1");
    const TsDbObjectId b = f.addNamed("Fillet1");
    ASSERT_EQ(f.connect(b, a), Fw::eOk);
    f.reactor.heard.clear();
    f.with(a, [](TsFwFeature* x) { x->setExclusionFlags(TsFwDepNode::kSuppressed, 0, 1); });
    f.with(b, [](TsFwFeature* x) { x->setExclusionFlags(TsFwDepNode::kSuppressed, 0, 0); });
    f.with(a, [](TsFwFeature* x) { x->setExclusionFlags(TsFwDepNode::kVersioned, 0, 1); });
    EXPECT_EQ(f.reactor.heard, (std::vector<std::string>{"suppressed:0", "versioned:0"}));
    f.reactor.heard.clear();
    // Only the versioned flag is cleared, yet the feature ends up not excluded and no release from
    // suppression is reported. Setting versioned had therefore taken the place of the earlier
    // suppression instead of adding to it.
    f.with(a, [](TsFwFeature* x) { x->clearExclusionFlags(TsFwDepNode::kVersioned, 1); });
    EXPECT_EQ(f.reactor.heard, (std::vector<std::string>{"unversioned:0"}));
    EXPECT_FALSE(f.peek(a)->isExcluded());
}

// Erasing takes the feature out of the part's list, but unerasing brings back only the object.
// Code that unerases a feature and wants it in the part again has to install it itself.
TEST(Feature, ErasingLeavesThePartsFeatureListAndUnerasingDoesNotReinstall)
{
    PartFixture f;
    const TsDbObjectId a = f.addNamed("Extrusion1");
    const TsDbObjectId b = f.addNamed("Extrusion2");
    ASSERT_EQ(f.features(), (std::vector<TsDbObjectId>{a, b}));
    f.with(a, [](TsFwFeature* x) { EXPECT_EQ(x->erase(true), Tsrn::eOk); });
    EXPECT_EQ(f.features(), (std::vector<TsDbObjectId>{b}));
    TsFwFeature* x = nullptr;
    // The last argument allows an erased object to be opened. The pointer is a plain one, so it
    // has to be closed by hand below before the list is read.
    ASSERT_EQ(tsdbOpenObject(x, a, TsDb::kForWrite, true), Tsrn::eOk);
    EXPECT_EQ(x->erase(false), Tsrn::eOk);
    x->close();
    EXPECT_EQ(f.features(), (std::vector<TsDbObjectId>{b}));
}

TEST(Feature, DebugPrintNamesTheFeatureAndItsPart)
{
    PartFixture f;
    const TsDbObjectId a = f.addNamed("Shell2");
    std::string text;
    f.peek(a)->printNodeSpecificData(text);
    // The search starts with the line break, so the label has to begin a line. For the part only
    // the label is checked, since what follows it is not fixed by this test.
    EXPECT_NE(text.find("\nName\t: Shell2"), std::string::npos) << text;
    EXPECT_NE(text.find("\nFeature in part\t: "), std::string::npos) << text;
}

} // namespace
