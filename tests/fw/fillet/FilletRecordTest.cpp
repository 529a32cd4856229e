// A fillet's record: every field through the file and undo filers, the layouts of
// older drawings (2.0.0.8, 2.0.0.24, 3.0.0.8), damaged records repaired or
// refused, radius points, names, the chamfer edit, replication and undo.
#include "FilletTestSupport.h"

#include "app/FwDeleteFeature.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwNamedAppl.h"
#include "app/TsFwVersion.h"
#include "depmgr/TsFwDepMgr.h"

#include <vmekcom/FwCustomFilters.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnInput.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Makes the database carry version v, so that reads in it take the gates of that version. It
// returns nothing because the ASSERT macros leave the function with a plain return.
void setDrawingVersion(TsDbDatabase* db, const TsFwVersion& v)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    ASSERT_NE(info, nullptr);
    TsFwNamedAppl* record = nullptr;
    ASSERT_EQ(tsdbOpenObject(record, info->getNamedAppl(), TsDb::kForWrite), Tsrn::eOk);
    record->version = v;
    record->close();
    info->clearAppl();
}

int managerVersion(FilletPlate& g)
{
    // Stays -1 if the function passed to withMgr is not run, a value that no manager version in
    // the tables has.
    int v = -1;
    g.withMgr([&](TsFwDepMgr* m) { v = m->version(); });
    return v;
}

// A fillet read from a filer holding blank base fields as a drawing of the
// fixture's version held them and then what `tail` writes; post-restored as the
// drawing read does. The base writer writes today's layout: drawings before
// 2.0.0.17 had no byte for a failed compute after the node's fields, and fields
// added later are left off.
struct ReadBack {
    TsDbObjectId id;
    // The status is handed back and not asserted in readOld, since one test wants the read to be
    // refused.
    Tsrn::ErrorStatus read = Tsrn::eOk;
};

// Builds the record in three steps: the base fields in the layout of the fixture's version, the
// fillet's own fields from tail, then a read of the whole into a new fillet already in the
// database. The drawing version must be set before the call, as both the trimming and the read
// depend on it.
ReadBack readOld(FilletPlate& g, const std::function<void(TsDbDwgFiler&)>& tail)
{
    ReadBack r;
    auto* old = new TsFwFillet;
    EXPECT_EQ(g.db->addTsDbObject(r.id, old), Tsrn::eOk);
    TsDbDwgFiler filer(TsDb::kFileFiler, g.db);
    {
        TsFwFillet blank;
        TsDbDwgFiler base(TsDb::kFileFiler, g.db);
        // The qualified call writes the base class's fields only; the fillet's own come from tail,
        // in whatever layout or damage the case asks for.
        blank.TsFwLocalModFeat::dwgOutFields(&base);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(base.tell()));
        base.seek(0);
        base.readBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (TsFwAppl::getDatabaseVersion(g.db) < TsFwVersion(2, 0, 0, 17)) {
            // The node's fields are written alone to learn their length. The byte for a failed
            // compute is the last of them, so with a length of n it lies at n - 1 in the full
            // record too.
            TsDbDwgFiler node(TsDb::kFileFiler, g.db);
            blank.TsFwDepNode::dwgOutFields(&node);
            const auto at = static_cast<std::size_t>(node.tell()) - 1;
            // A blank feature has no failed compute, so the byte must be 0. Any other value would
            // mean that the wrong byte is about to be cut out.
            EXPECT_EQ(bytes.at(at), 0u);
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
        }
        TsDbDwgFiler held(TsDb::kFileFiler, g.db);
        held.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        held.seek(0);
        TsFwFillet probe;
        // The base reader stops where the drawing's version has no more fields. The position it
        // reaches is the length of the older layout, and the bytes after it are cut off so that
        // tail starts right there.
        probe.TsFwLocalModFeat::dwgInFields(&held);
        bytes.resize(static_cast<std::size_t>(held.tell()));
        filer.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    tail(filer);
    filer.seek(0);
    r.read = old->dwgInFields(&filer);
    // Only a record that was read whole is restored. After a refused read the fillet may hold some
    // of its fields and not others.
    if (r.read == Tsrn::eOk)
        old->postRestore();
    old->close();
    return r;
}

// The layout of an id array in the record: a 32-bit count, then that many soft pointers. Edges and
// sizes share it.
void writeIds(TsDbDwgFiler& f, const std::vector<TsDbObjectId>& ids)
{
    f.writeUInt32(static_cast<std::uint32_t>(ids.size()));
    for (const TsDbObjectId& id : ids)
        f.writeSoftPointerId(id);
}

} // namespace

TEST(FilletRecord, EveryFieldComesBackThroughTheFileAndUndoFilers)
{
    FilletPlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kChamferDistanceAngleRight, {"2", "30"});
    DbRef<TsFwFillet> fillet(f, TsDb::kForWrite);
    ASSERT_EQ(fillet->targetEdgeIds().length(), 4);
    // A chamfer has no use for a radius point; one is added so that this field, too, has a value
    // that could get lost on the way.
    fillet->addEdgeParam(1.5);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, g.db);
        ASSERT_EQ(fillet->dwgOutFields(&out), Tsrn::eOk);
        TsFwFillet back;
        out.seek(0);
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        // The reader must use up exactly what the writer wrote. A field written but not read would
        // leave bytes here, even if every value compared below were right.
        EXPECT_TRUE(out.atEnd());
        EXPECT_EQ(back.filletType(), TsFwFillet::kChamferDistanceAngleRight);
        ASSERT_EQ(back.targetEdgeIds().length(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(back.targetEdgeIds()[i].id(), fillet->targetEdgeIds()[i].id());
        ASSERT_EQ(back.nRadii(), 2);
        EXPECT_EQ(back.rRadiusValue(1).id(), fillet->rRadiusValue(1).id());
        // An index past the last size answers a null reference, so callers may ask for a second
        // size without counting first.
        EXPECT_TRUE(back.rRadiusValue(2).isNull());
        EXPECT_EQ(back.edgeParams(), std::vector<double>{1.5});
        EXPECT_EQ(back.filletVersion(), 0);
    }
    // The fillet depends on its edge ids and its sizes.
    TsMeDGrNodeTsMeDbRefArray inputs;
    // The fillet must name its edge ids and sizes as inputs, or a change to one of them would not
    // lead to a new compute of the fillet.
    fillet->getPredecessors(nullptr, inputs);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(inputs.contains(fillet->targetEdgeIds()[i].id())) << i;
    EXPECT_TRUE(inputs.contains(fillet->rRadiusValue(0).id()));
    EXPECT_TRUE(inputs.contains(fillet->rRadiusValue(1).id()));
}

TEST(FilletRecord, OlderDrawingsAreReadThroughTheirVersionGates)
{
    struct Case {
        const char* what;
        TsFwVersion version;
        // The three flags tell which fields the layout of that version holds; the lambda below
        // writes just those.
        bool sizesAsArray, edgeParams, versionByte;
        // A manager version of -1 stands for "as it was before the read". A drawing without the
        // version byte gives the fillet version 3 and sets the manager to 3 as well.
        int sizes, points, filletVersion, managerVersion;
    } const cases[] = {
        {"2.0.0.7: two single references, the second null", TsFwVersion(2, 0, 0, 7), false, false, false, 1, 0, 3, 3},
        {"2.0.0.8: the array, no radius points", TsFwVersion(2, 0, 0, 8), true, false, false, 2, 0, 3, 3},
        {"2.0.0.24: radius points, no version", TsFwVersion(2, 0, 0, 24), true, true, false, 2, 1, 3, 3},
        {"3.0.0.8: the version is read", TsFwVersion(3, 0, 0, 8), true, true, true, 2, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A plate for each row, since the row changes the version of the whole database and the
        // read may change its manager.
        FilletPlate g;
        const TsDbObjectId made = g.fillet(TsFwFillet::kTwoEnds, {"2", "3"});
        // The ids come from a real fillet, so the references in the hand-written record lead to
        // edge ids and parameters that exist.
        std::vector<TsDbObjectId> edges, sizes;
        {
            FwObjectRead<TsFwFillet> f(made);
            for (int i = 0; i < f->targetEdgeIds().length(); ++i)
                edges.push_back(f->targetEdgeIds()[i].id());
            sizes = {f->rRadiusValue(0).id(), f->rRadiusValue(1).id()};
        }
        // Must be taken before the read, which is what may raise it.
        const int before = managerVersion(g);
        setDrawingVersion(g.db, c.version);
        const ReadBack r = readOld(g, [&](TsDbDwgFiler& out) {
            // The order is the record's own: kind, edges, sizes, radius points, version. The
            // reader knows the fields by position only, so a field out of place shifts all that
            // follow.
            out.writeUInt8(TsFwFillet::kTwoEnds);
            writeIds(out, edges);
            if (c.sizesAsArray) {
                writeIds(out, sizes);
            } else {
                out.writeSoftPointerId(sizes[0]);
                // The older layout has room for two sizes whether or not both are used. The null
                // one is not taken over, so the fillet ends with 1 size and not 2.
                out.writeSoftPointerId(TsDbObjectId());
            }
            if (c.edgeParams) {
                out.writeUInt32(1);
                out.writeDouble(0.5);
            }
            if (c.versionByte)
                out.writeUInt8(0);
        });
        ASSERT_EQ(r.read, Tsrn::eOk);
        FwObjectRead<TsFwFillet> back(r.id);
        EXPECT_EQ(back->filletType(), TsFwFillet::kTwoEnds);
        EXPECT_EQ(back->targetEdgeIds().length(), 4);
        EXPECT_EQ(back->nRadii(), c.sizes);
        EXPECT_EQ(back->rRadiusValue(0).id(), sizes[0]);
        EXPECT_EQ(static_cast<int>(back->edgeParams().size()), c.points);
        EXPECT_EQ(back->filletVersion(), c.filletVersion);
        EXPECT_EQ(managerVersion(g), c.managerVersion < 0 ? before : c.managerVersion);
    }
}

TEST(FilletRecord, DamagedRecordsAreRepairedOrRefusedWithAMessage)
{
    FilletPlate g;
    const TsDbObjectId made = g.fillet(TsFwFillet::kConstant, {"2"});
    std::vector<TsDbObjectId> edges;
    TsDbObjectId size;
    {
        FwObjectRead<TsFwFillet> f(made);
        for (int i = 0; i < f->targetEdgeIds().length(); ++i)
            edges.push_back(f->targetEdgeIds()[i].id());
        size = f->rRadiusValue(0).id();
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::uint8_t kind, version;
        std::vector<TsDbObjectId> edges;
        std::vector<double> points;
        // What is left after the repair. Of the points NaN, 0.5 and infinity one remains; the
        // version 7 becomes 0; of three edge references the one to a parameter goes, leaving 2.
        int edgesKept, pointsKept, versionKept;
        // Whether checkRecord accepts the fillet afterwards. Only the unknown kind cannot be
        // repaired: the record is still read, so that the drawing opens, but the fillet is refused
        // for computing.
        bool computes;
        const char* message;
    } const cases[] = {
        {"radius points that are no numbers",
         TsFwFillet::kConstant,
         0,
         edges,
         {nan, 0.5, std::numeric_limits<double>::infinity()},
         4,
         1,
         0,
         true,
         "not numbers"},
        {"an unknown version", TsFwFillet::kConstant, 7, edges, {}, 4, 0, 0, true, "unknown version"},
        {"an unknown kind", 9, 0, edges, {}, 4, 0, 0, false, "unknown kind"},
        {"a size among the edges", TsFwFillet::kConstant, 0, {edges[0], size, edges[1]}, {}, 2, 0, 0, true, "no edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the output of the row before, so that the message found below belongs to this
        // read.
        g.printed();
        const ReadBack r = readOld(g, [&](TsDbDwgFiler& out) {
            out.writeUInt8(c.kind);
            writeIds(out, c.edges);
            writeIds(out, {size});
            out.writeUInt32(static_cast<std::uint32_t>(c.points.size()));
            for (double p : c.points)
                out.writeDouble(p);
            out.writeUInt8(c.version);
        });
        ASSERT_EQ(r.read, Tsrn::eOk);
        EXPECT_NE(g.printed().find(c.message), std::string::npos);
        FwObjectRead<TsFwFillet> back(r.id);
        EXPECT_EQ(back->targetEdgeIds().length(), c.edgesKept);
        EXPECT_EQ(static_cast<int>(back->edgeParams().size()), c.pointsKept);
        EXPECT_EQ(back->filletVersion(), c.versionKept);
        EXPECT_EQ(back->checkRecord() == Fw::eOk, c.computes);
    }
    // A count larger than the record is a damaged record, not a long read.
    const ReadBack cut = readOld(g, [&](TsDbDwgFiler& out) {
        out.writeUInt8(TsFwFillet::kConstant);
        // The count claims 2147483647 edges and nothing follows it. The read must end with an
        // error at the end of the data, and readOld then leaves out the restore.
        out.writeUInt32(0x7fffffff);
    });
    EXPECT_NE(cut.read, Tsrn::eOk);
}

TEST(FilletRecord, ARestoredVariableFilletDropsRadiusPointsOffItsChainWithTheirParameters)
{
    FilletPlate g;
    // One vertex radius and two interior points: 1.995 lies beyond the chain's
    // one segment (and too near its end), 0.5 stays.
    const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"2", "3", "4"});
    TsDbObjectId offChain;
    {
        DbRef<TsFwFillet> w(f, TsDb::kForWrite);
        w->setFilletType(TsFwFillet::kVariable);
        w->addEdgeParam(1.995);
        w->addEdgeParam(0.5);
        // Interior points own the sizes after the vertex radii, in the order they were added:
        // 1.995 has size 1 ("3") and 0.5 has size 2 ("4"). When the first point goes, its size
        // must go with it, so "4" moves up to index 1.
        offChain = w->rRadiusValue(1).id();
        g.printed();
        // The version is given directly here, so the rule runs without any change to the
        // database's version.
        w->postRestore(TsFwVersion(7, 0, 0, 0));
    }
    // The rule keeps the drawing readable; each point it drops is told.
    const std::string said = g.printed();
    EXPECT_NE(said.find("radius point at 1.995"), std::string::npos) << said;
    EXPECT_EQ(said.find("radius point at 0.5"), std::string::npos) << said;
    FwObjectRead<TsFwFillet> back(f);
    EXPECT_EQ(back->edgeParams(), std::vector<double>{0.5});
    ASSERT_EQ(back->nRadii(), 2);
    EXPECT_EQ(g.expression(back->rRadiusValue(1)), "4");
    EXPECT_TRUE(offChain.isErased()) << "the dropped point's parameter is not left behind";
}

TEST(FilletRecord, RadiusPointsMoveOnlyAwayFromVerticesAndOtherPointsAndAreDeletedWithTheirParameter)
{
    FilletPlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"1", "2", "3", "4", "5"});
    DbRef<TsFwFillet> w(f, TsDb::kForWrite);
    w->setFilletType(TsFwFillet::kVariable);
    // Added out of order on purpose: edgeParams keeps the order of adding, while getParamAndRadii
    // below sorts by position.
    w->addEdgeParam(2.5);
    w->addEdgeParam(0.5);
    struct Case {
        double from, to;
        int answer;
    } const moves[] = {{2.5, 2.97, 0}, {2.5, 3.02, 0}, {2.5, 0.52, 0}, {1.0, 1.5, 0},
                       {2.5, 2.5, 1},  {2.5, 2.95, 1}, {2.95, 2.05, 1}};
    for (const auto& m : moves)
        EXPECT_EQ(w->setEdgeParam(m.from, m.to), m.answer) << m.from << " -> " << m.to;
    EXPECT_EQ(w->edgeParams(), (std::vector<double>{2.05, 0.5}));

    // The interior points' parameters are the last two, in the points' order.
    const TsDbObjectId half = w->rRadiusValue(4).id();
    // Of the five sizes the first three belong to the vertices 0, 1 and 2. Index 3 is the point
    // added first, now at 2.05, and index 4 the point at 0.5.
    std::vector<double> positions;
    DbRefTsMeValArray<TsFwParam> params;
    EXPECT_EQ(w->getParamAndRadii(positions, params), 5);
    EXPECT_EQ(positions, (std::vector<double>{0, 0.5, 1, 2, 2.05}));
    EXPECT_EQ(params[1].id(), half);
    // The position need not be exact: 0.50005 still finds the point at 0.5. Its size is removed in
    // the same step, which keeps points and interior sizes paired.
    w->delEdgeParam(0.50005);
    EXPECT_EQ(w->edgeParams(), std::vector<double>{2.05});
    EXPECT_EQ(w->nRadii(), 4);
    EXPECT_FALSE(w->rRadiusValue(3).id() == half);
    TsMeDGrNodeTsMeDbRefArray inputs;
    w->getPredecessors(nullptr, inputs);
    // The dependency must go together with the size, or the fillet would go on naming an erased
    // parameter as its input.
    EXPECT_FALSE(inputs.contains(half));
    EXPECT_TRUE(half.isErased());
    w->delEdgeParam(1.7);
    EXPECT_EQ(w->nRadii(), 4) << "no point there: nothing changes";
}

TEST(FilletRecord, NamesFiltersAndListingFollowTheKind)
{
    FilletPlate g;
    struct Case {
        TsFwFillet::FilletType kind;
        const char* uiName;
        const char* userName;
        // The mask bit tells fillets (2) from chamfers (4), while customFilter below is the same
        // for both.
        unsigned long mask;
    } const cases[] = {
        {TsFwFillet::kConstant, "Fillet", "Fillet", 2},
        {TsFwFillet::kChamferEqual, "Chamfer", "Chamfer Equal distance", 4},
        {TsFwFillet::kChamferTwoDistances, "Chamfer", "Chamfer Two distances", 4},
        {TsFwFillet::kChamferDistanceAngleLeft, "Chamfer", "Chamfer Distance x angle", 4},
        {TsFwFillet::kChamferDistanceAngleRight, "Chamfer", "Chamfer Distance x angle", 4},
        {TsFwFillet::kFixedWidth, "Fillet", "Fillet", 2},
        {TsFwFillet::kPerChain, "Fillet", "Fillet", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        TsFwFillet f;
        f.setFilletType(c.kind);
        EXPECT_STREQ(f.uiName(), c.uiName);
        EXPECT_STREQ(f.userName().c_str(), c.userName);
        EXPECT_EQ(f.maskBit(), c.mask);
        EXPECT_EQ(f.customFilter(), static_cast<unsigned long>(FW_FILLET_FEAT));
        EXPECT_TRUE(f.depIdComputeDelayed());
    }
    // An expression and not a plain number, to show that the listing prints the value it evaluates
    // to, 5.
    const TsDbObjectId fillet = g.fillet(TsFwFillet::kConstant, {"2*2.5"});
    const TsDbObjectId chamfer = g.fillet(TsFwFillet::kChamferEqual, {"2"});
    g.printed();
    FwObjectRead<TsFwFillet>(fillet)->list();
    EXPECT_NE(g.printed().find("Radius: 5"), std::string::npos);
    FwObjectRead<TsFwFillet>(chamfer)->list();
    EXPECT_EQ(g.printed().find("Radius"), std::string::npos);
}

TEST(FilletRecord, AVariableFilletWhoseEdgesMakeNoChainIsRefusedAndLeavesThePartAsItWas)
{
    FilletPlate g;
    const double before = g.volume();
    // The plate's four vertical edges do not touch each other, so they cannot form the single
    // chain that a variable radius runs along.
    g.fillet(TsFwFillet::kVariable, {"5", "6"});
    g.printed();
    EXPECT_NE(g.update(), Fw::eOk);
    EXPECT_NE(g.printed().find("do not run end to end as one chain"), std::string::npos);
    // The failed compute must hand back the body from before it, not one with some of the edges
    // cut.
    EXPECT_NEAR(g.volume(), before, 1e-6);
}

TEST(FilletRecord, AChamferIsEditedThroughTheDialogAndAFilletIsNot)
{
    FilletPlate g;
    const TsDbObjectId chamfer = g.fillet(TsFwFillet::kChamferDistanceAngleLeft, {"2", "45"});
    const TsDbObjectId fillet = g.fillet(TsFwFillet::kConstant, {"5"});
    TsFwFeatureId id;
    {
        // A null dialog stands for the module not being loaded. The inner block ends this before
        // the real dialog is set, and also closes the chamfer so that it can be opened for writing
        // again.
        DialogScope none(nullptr);
        DbRef<TsFwFillet> c(chamfer, TsDb::kForWrite);
        EXPECT_EQ(c->edit(id), Fw::eGenericError) << "without the module";
    }
    ChamferDialog dialog;
    DialogScope scope(&dialog);
    {
        DbRef<TsFwFillet> f(fillet, TsDb::kForWrite);
        // For a fillet, edit answers eOk without asking anything; the call count shows that the
        // dialog was not opened.
        EXPECT_EQ(f->edit(id), Fw::eOk);
        EXPECT_EQ(dialog.calls, 0);
    }
    struct Case {
        const char* what;
        int status;
        const char* distance;
        const char* angle;
        Fw::Status expected;
        const char* distanceAfter;
        const char* angleAfter;
    } const cases[] = {
        {"cancelled", 5000, "3", "30", Fw::eGenericError, "2", "45"},
        {"accepted without change", 0, "2", "45", Fw::eNoInput, "2", "45"},
        {"an angle of 90", 0, "3", "90", Fw::eBadInput, "2", "45"},
        {"an angle of 0", 0, "3", "0", Fw::eBadInput, "2", "45"},
        {"an angle of 180", 0, "3", "180", Fw::eBadInput, "2", "45"},
        {"a distance of 0", 0, "0", "30", Fw::eBadInput, "2", "45"},
        {"a distance of 1e300", 0, "1e300", "30", Fw::eBadInput, "2", "45"},
        {"accepted", 0, "3", "30", Fw::eOk, "3", "30"},
    };
    // All rows work on the same chamfer. Each refused row must leave "2" and "45" for the one
    // after it, and the row that is accepted comes last because it changes both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.answer = [&](FwChamferInput& in) {
            in.setDistances(c.distance, in.secondDistance());
            in.setAngle(c.angle);
            return c.status;
        };
        DbRef<TsFwFillet> w(chamfer, TsDb::kForWrite);
        EXPECT_EQ(w->edit(id), c.expected);
        EXPECT_EQ(dialog.seen.kind(), FwChamferInput::kDistanceAngle);
        // The edited mark is set only by an accepted change; a cancelled, unchanged or refused
        // dialog must not cause a new compute.
        EXPECT_EQ(w->featureEdited(), c.expected == Fw::eOk);
        EXPECT_EQ(g.expression(w->rRadiusValue(0)), c.distanceAfter);
        EXPECT_EQ(g.expression(w->rRadiusValue(1)), c.angleAfter);
    }
    // This is what the dialog was handed in the last row, before its answer of "3" and "30" was
    // stored.
    EXPECT_EQ(dialog.seen.firstDistance(), "2") << "the dialog is filled from the sizes";
    EXPECT_EQ(dialog.seen.angle(), "45");
}

TEST(FilletRecord, TheChamferDialogChangesTheKindMakingOrLettingGoTheSecondSize)
{
    FilletPlate g;
    const TsDbObjectId chamfer = g.fillet(TsFwFillet::kChamferEqual, {"2"});
    ChamferDialog dialog;
    DialogScope scope(&dialog);
    TsFwFeatureId id;
    TsDbObjectId second;
    struct Case {
        const char* what;
        FwChamferInput::Kind kind;
        const char* first;
        const char* other;
        TsFwFillet::FilletType expected;
        const char* secondAfter;
    } const cases[] = {
        {"Equal to two distances", FwChamferInput::kTwoDistances, "2", "3", TsFwFillet::kChamferTwoDistances, "3"},
        {"two distances to distance and angle", FwChamferInput::kDistanceAngle, "2", "45",
         TsFwFillet::kChamferDistanceAngleLeft, "45"},
        {"a refused angle changes nothing", FwChamferInput::kTwoDistances, "2", "0",
         TsFwFillet::kChamferDistanceAngleLeft, "45"},
        {"back to Equal", FwChamferInput::kEqual, "4", "", TsFwFillet::kChamferEqual, nullptr},
    };
    // The rows are steps of one story: each starts from the kind and sizes the one before left.
    // The refused third row asks for two distances with a second of 0 and must leave distance and
    // angle with "45" in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.answer = [&](FwChamferInput& in) {
            in.setKind(c.kind);
            // The second distance is only changed for two distances; otherwise the dialog gives
            // back what it was filled with, as a user would who did not touch that field.
            in.setDistances(c.first, c.kind == FwChamferInput::kTwoDistances ? c.other : in.secondDistance());
            if (c.kind == FwChamferInput::kDistanceAngle)
                in.setAngle(c.other);
            return 0;
        };
        DbRef<TsFwFillet> w(chamfer, TsDb::kForWrite);
        w->edit(id);
        EXPECT_EQ(w->filletType(), c.expected);
        EXPECT_EQ(g.expression(w->rRadiusValue(0)), c.first);
        if (c.secondAfter == nullptr) {
            EXPECT_EQ(w->nRadii(), 1);
            continue;
        }
        ASSERT_EQ(w->nRadii(), 2);
        EXPECT_EQ(g.expression(w->rRadiusValue(1)), c.secondAfter);
        // The second size is one parameter the chamfer depends on, kept across kinds.
        if (second.isNull())
            second = w->rRadiusValue(1).id();
        EXPECT_EQ(w->rRadiusValue(1).id(), second);
        FwObjectRead<TsFwParam> p(second);
        ASSERT_TRUE(p);
        // Looks from the parameter's side for a connection to the chamfer, which is what keeps the
        // parameter alive and passes its changes on.
        bool used = false;
        for (const auto& s : p->successorConnections())
            used = used || s.node == chamfer;
        EXPECT_TRUE(used);
    }
    // Equal let the second size go: nothing else used it, so it is erased.
    EXPECT_TRUE(second.isErased());
}

TEST(FilletRecord, ACopiedPartCarriesItsFilletWithTheIdsAndSizesOfTheCopy)
{
    tsrnInitialize(); // the host's COPY
    FilletPlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kChamferTwoDistances, {"2", "3"});
    g.update();
    std::string message;
    // The answers in the order COPY asks for them: the part by its handle, Enter to end the
    // selection, the base point, the second point 100 further along y, and Enter to finish.
    TsRnCommandRunner::runWith({"COPY", g.part.handle().toString(), "", "0,0,0", "0,100,0", ""}, &message);
    TsDbObjectId copy;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        // The copy's id is not reported by the command, so it is found as the other entity in
        // model space that opens as a part.
        for (const TsDbObjectId& id : ms->entityIds())
            if (id != g.part && DbRef<TsFwPart>(id, TsDb::kForRead).isOpen())
                copy = id;
        ms->close();
    }
    ASSERT_FALSE(copy.isNull()) << message << g.output();
    TsDbObjectId copied;
    {
        DbRef<TsFwPart> p(copy, TsDb::kForRead);
        const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
        for (int i = 0; i < all.length(); ++i)
            if (FwObjectRead<TsFwFillet> c(all[i].id()); c)
                copied = all[i].id();
    }
    ASSERT_FALSE(copied.isNull());
    FwObjectRead<TsFwFillet> source(f), replica(copied);
    EXPECT_EQ(replica->filletType(), TsFwFillet::kChamferTwoDistances);
    ASSERT_EQ(replica->targetEdgeIds().length(), 4);
    ASSERT_EQ(replica->nRadii(), 2);
    for (int i = 0; i < 4; ++i) {
        // The copy must not point back into the source part: a shared edge id or parameter would
        // tie the two parts together, and editing one would change the other.
        EXPECT_NE(replica->targetEdgeIds()[i].id(), source->targetEdgeIds()[i].id()) << "the copy's own edge id";
        EXPECT_FALSE(replica->targetEdgeIds()[i].isNull());
    }
    EXPECT_NE(replica->rRadiusValue(1).id(), source->rRadiusValue(1).id()) << "the copy's own parameter";
    EXPECT_EQ(g.expression(replica->rRadiusValue(1)), "3");
}

TEST(FilletRecord, DeletingAFilletIsUndoneWithItsEdgesAndSizes)
{
    FilletPlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kChamferTwoDistances, {"2", "3"});
    g.update();
    std::vector<TsDbObjectId> edges;
    TsDbObjectId second;
    {
        FwObjectRead<TsFwFillet> r(f);
        for (int i = 0; i < r->targetEdgeIds().length(); ++i)
            edges.push_back(r->targetEdgeIds()[i].id());
        second = r->rRadiusValue(1).id();
    }
    // Drops the steps recorded while the plate was built, so that undo(1) takes back the deletion
    // and nothing else.
    g.db->clearUndo();
    g.db->beginUndoStep();
    TsMeTransactionMgr* tm = TsMeTransactionMgr::of(g.db);
    tm->openTransaction();
    // The deletion may close the transaction itself. The depth is noted before it, and the
    // transaction is closed here only if the depth is still the same, so it is not closed twice.
    const int depth = tm->depth();
    onDeleteFeat(DbRef<TsFwFeature>(f), 0);
    if (tm->depth() == depth)
        tm->closeTransaction();
    g.db->endUndoStep();
    EXPECT_TRUE(f.isErased());
    ASSERT_EQ(g.db->undo(1), Tsrn::eOk);
    ASSERT_FALSE(f.isErased());
    FwObjectRead<TsFwFillet> back(f);
    EXPECT_EQ(back->filletType(), TsFwFillet::kChamferTwoDistances);
    ASSERT_EQ(back->targetEdgeIds().length(), 4);
    for (int i = 0; i < 4; ++i) {
        // Undo brings back the same objects under their old ids, so the references held by the
        // fillet are valid again without being rewritten.
        EXPECT_EQ(back->targetEdgeIds()[i].id(), edges[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(edges[static_cast<std::size_t>(i)].isErased());
    }
    EXPECT_EQ(back->rRadiusValue(1).id(), second);
    EXPECT_EQ(g.expression(back->rRadiusValue(1)), "3");
}

TEST(FilletRecord, AFilletsRadiiAreEditedAtTheCommandLine)
{
    FilletPlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"5"});
    ChamferDialog dialog;
    DialogScope scope(&dialog);
    struct Case {
        const char* answer;
        Fw::Status expected;
        const char* after;
    } const cases[] = {
        {"-3", Fw::eBadInput, "5"}, {"1e300", Fw::eBadInput, "5"}, {"", Fw::eNoInput, "5"}, // Enter keeps the radius
        {"7", Fw::eOk, "7"},        {"0", Fw::eOk, "0"}, // taken here; the compute refuses it
    };
    // The rows build on each other: the radius stays "5" through the two refusals and the empty
    // answer, then becomes "7", then "0".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Answers wait in a queue shared by all commands. One left over from an earlier row would
        // be read in place of this row's.
        TsRnInput::instance().clear();
        TsRnInput::instance().push(c.answer);
        g.printed();
        DbRef<TsFwFillet> w(f, TsDb::kForWrite);
        EXPECT_EQ(w->editDimensions(), c.expected);
        EXPECT_EQ(g.expression(w->rRadiusValue(0)), c.after);
        if (c.expected == Fw::eBadInput)
            EXPECT_NE(g.printed(), "");
    }
    TsRnInput::instance().clear();
    EXPECT_EQ(dialog.calls, 0);
}

TEST(FilletRecord, ASavedDrawingReopensWithItsFilletsAsTheyWere)
{
    const std::string path = tempDir() + "/fillets_saved.dwg";
    {
        // The fixture ends with this block, so the drawing is read back from the file and not
        // found still open in memory.
        FilletPlate g;
        g.fillet(TsFwFillet::kChamferTwoDistances, {"2", "3"});
        g.update();
        ASSERT_EQ(g.db->saveAs(path.c_str()), Tsrn::eOk);
    }
    GraphFixture g(path);
    TsDbObjectId fillet;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        // The new session has ids of its own, so the fillet is found by walking the parts in model
        // space and not by an id kept from before the save.
        for (const TsDbObjectId& id : ms->entityIds()) {
            DbRef<TsFwPart> p(id, TsDb::kForRead);
            if (!p.isOpen())
                continue;
            const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
            for (int i = 0; i < all.length(); ++i)
                if (FwObjectRead<TsFwFillet> f(all[i].id()); f)
                    fillet = all[i].id();
        }
        ms->close();
    }
    ASSERT_FALSE(fillet.isNull());
    FwObjectRead<TsFwFillet> back(fillet);
    EXPECT_EQ(back->filletType(), TsFwFillet::kChamferTwoDistances);
    EXPECT_EQ(back->filletVersion(), 0);
    ASSERT_EQ(back->targetEdgeIds().length(), 4);
    // Each reference must open as an edge id again, which shows that the edge ids were saved along
    // with the fillet that points to them.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(FwObjectRead<TsFwEdgeId>(back->targetEdgeIds()[i].id())) << i;
    ASSERT_EQ(back->nRadii(), 2);
    EXPECT_EQ(FilletPlate::expression(back->rRadiusValue(0)), "2");
    EXPECT_EQ(FilletPlate::expression(back->rRadiusValue(1)), "3");
    // The chamfered body comes back with the drawing: 2 x 3 / 2 off each vertical edge.
    DbRef<TsFwPart> p(back->partId(), TsDb::kForRead);
    // No update is run after the drawing is opened, so this volume is that of the saved body: 2 x
    // 3 / 2 x 20 = 60 off each edge, 240 in all.
    EXPECT_NEAR(bodyVolume(p->getBody()), kPlateVolume - 4 * 3 * 20, 1e-4);
}
