// Reading part records as drawings of older modeller versions wrote them.
#include "OldDrawing.h"

namespace {

// Part records are written field by field in the layout of a given version, then read by the
// current reader into the target part of an OldDrawing of that version. The head of each case says
// which optional fields its record holds, and the same switches give most of the expected values.
// The remaining two fields state what depends on the version alone.
struct Layout {
    const char* name;
    TsFwVersion version;
    OldRecordHead head;
    // What the part reads back.
    bool mirrored, erased;
};

} // namespace

TEST_F(PartFixture, EveryVersionGateOfThePartRecordReadsWhatThatVersionWrote)
{
    const Layout cases[] = {
        {"2.0.0.18", {2, 0, 0, 18}, {false, false, false, false, true}, false, true},
        {"2.0.0.22", {2, 0, 0, 22}, {true, false, false, false, false}, false, true},
        {"3.0.0.0", {3, 0, 0, 0}, {true, false, false, false, false}, true, false},
        {"4.0.0.2", {4, 0, 0, 2}, {true, false, true, false, false}, true, false},
        {"4.0.0.5", {4, 0, 0, 5}, {true, false, true, false, false}, true, false},
        {"4.0.0.6", {4, 0, 0, 6}, {true, false, true, true, false}, true, false},
        {"4.0.0.7", {4, 0, 0, 7}, {true, false, true, false, false}, true, false},
        {"6.0.0.3", {6, 0, 0, 3}, {true, false, true, false, false}, true, false},
        {"6.0.0.4", {6, 0, 0, 4}, {true, true, true, false, false}, true, false},
    };
    for (const Layout& c : cases) {
        SCOPED_TRACE(c.name);
        OldDrawing d(c.version);
        TsDbDwgFiler filer(TsDb::kFileFiler, d.db.get());
        ASSERT_EQ(d.writeSourceBody(filer), Tsrn::eOk);
        // The mirrored flag is written in each case, yet the two 2.0.0.x cases read back
        // unmirrored. The table-driven flag is added only where the flags are wide.
        d.writeHead(filer, c.head, c.head.wideFlags ? TsFwPart::kMirrored | TsFwPart::kTableDriven : TsFwPart::kMirrored);

        filer.seek(0);
        TsFwPart* part = nullptr;
        ASSERT_EQ(tsdbOpenObject(part, d.target, TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(part->dwgInFields(&filer), Tsrn::eOk);
        // A gate that reads one field too many or too few shows up here, even if the values
        // checked below happen to look right.
        EXPECT_TRUE(filer.atEnd()) << "read " << filer.tell() << " of " << filer.size();
        EXPECT_EQ(part->table().id(), c.head.table ? d.source : TsDbObjectId());
        EXPECT_EQ(part->hasExternalThreads(), c.head.threads);
        EXPECT_EQ(part->storedText(), "kept");
        EXPECT_EQ(part->isMirrored(), c.mirrored);
        // One byte of flags meant an older centring: those parts are centred.
        EXPECT_EQ(part->isCentered(), !c.head.wideFlags);
        EXPECT_EQ(part->isTableDriven(), c.head.wideFlags);
        EXPECT_DOUBLE_EQ(part->transientDensity(), c.head.density ? 2.5 : 1.0);
        // An erased part still returned eOk from the read, and its open pointer can be queried
        // until it is closed.
        EXPECT_EQ(part->isErased(), c.erased);
        part->close();
    }
}
