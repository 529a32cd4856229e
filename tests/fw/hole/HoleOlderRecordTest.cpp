// Hole records of older drawings read through every version gate, the repairs
// made once such a drawing is read, the audit of damaged records, and the thread
// size name looked up from the major diameter.
#include "HoleTestSupport.h"
#include "OlderVolumeRecord.h"

#include "feature/FwObjectRead.h"

#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsme/MeUtil.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Sets the MEASUREMENT system variable, 1 for metric and 0 for inches. The ASSERT leaves only this
// function, so a refused setting marks the test failed but the caller still runs on.
void setMetric(bool metric)
{
    resbuf rb{};
    rb.restype = TSRT_SHORT;
    rb.resval.rint = metric ? 1 : 0;
    ASSERT_EQ(tsedSetVar("MEASUREMENT", &rb), TSRT_NORM);
}

// What a hole's record holds after the volume-feature fields, as a test writes it.
struct HoleTail {
    // of() copies the work point alone, so the two datum ids are filed as null.
    TsDbObjectId datumPlane, datumPoint, workPoint;
    // Diameter, depth, point angle, counter diameter, counterbore depth,
    // countersink angle, major diameter, tap drill diameter, tap depth.
    TsDbObjectId params[9];
    // Termination, type and thread are raw bytes rather than enum values, which lets a test file a
    // number the hole does not know, such as termination 9 or type 0.
    std::uint8_t termination = TsFwHoleFeat::kBlind;
    std::uint8_t type = TsFwHoleFeat::kDrilled;
    std::uint8_t thread = 0; // bit 0 tapped, bit 1 tap full
    TsDbObjectId termFace, termPlane;
    // The valid count is filed apart from the length of the list, so the two may differ: the
    // restore test files three curves and leaves this at 2.
    std::int32_t validCurves = 2;
    std::vector<TsDbObjectId> curves;
    // The values from here on differ from what a hole holds when the field was not read (an empty
    // string, -1 for the pitch and the measured depth). That is how a test tells a field that was
    // read from one that was skipped.
    std::string description = "13 UNC", nominalSize = "1/2";
    double pitch = 13;
    std::int32_t units = TsFwHoleFeat::kInch;
    bool displayThreads = true;
    std::string fitClass = "2B", threadType = "ANSI Unified Screw Threads";
    std::string holeDescription = "clearance", standard = "ISO";
    double measuredDepth = 7, measuredOffset = 0.5;
    bool measuredClosed = true;

    // The fields of the hole a live hole holds.
    static HoleTail of(const TsFwHoleFeat& h)
    {
        // Only references, termination, type and thread bits come from the live hole. Curves,
        // strings, units and measured values keep the defaults above until a test changes them.
        HoleTail t;
        t.workPoint = h.rWorkPoint().id();
        // The order is the order of the params array, and tests reach into it by index: 0 is the
        // diameter, 6 the major diameter, 7 the tap drill diameter and 8 the tap depth.
        const DbRef<TsFwParam> p[] = {h.rHoleDia(), h.rHoleDepth(), h.rDrillPointAngle(), h.rCtDia(),   h.rCtDepth(),
                                      h.rCtAngle(), h.rMajorDia(),  h.rTapDrillDia(),     h.rTapDepth()};
        for (int i = 0; i < 9; ++i)
            t.params[i] = p[i].id();
        t.termination = static_cast<std::uint8_t>(h.rTerminationType());
        t.type = static_cast<std::uint8_t>(h.getHoleType());
        // Packs the two flags into the filed byte: tapped alone gives 1, tapped over the full
        // depth gives 3.
        t.thread = static_cast<std::uint8_t>((h.isTapped() ? 1 : 0) | (h.isTapFull() ? 2 : 0));
        return t;
    }

    // As a drawing of version v filed it.
    void write(TsDbDwgFiler& f, const TsFwVersion& v) const
    {
        // Nothing written here marks where a field begins, so the order and the gates below are
        // the whole layout. One field too many or too few would shift everything the reader takes
        // after it.
        for (const TsDbObjectId& id : {datumPlane, datumPoint, workPoint})
            f.writeSoftPointerId(id);
        // Index 7, the tap drill diameter, is left out up to and including 6.0.0.6. Such a record
        // holds eight parameter ids, and the tap depth directly follows the major diameter.
        for (int i = 0; i < 9; ++i)
            if (i != 7 || v > TsFwVersion(6, 0, 0, 6))
                f.writeSoftPointerId(params[i]);
        f.writeUInt8(termination);
        f.writeUInt8(type);
        f.writeUInt8(thread);
        if (!(v < TsFwVersion(2, 0, 0, 11))) {
            f.writeSoftPointerId(termFace);
            f.writeSoftPointerId(termPlane);
        }
        if (v > TsFwVersion(6, 0, 0, 3) && v < TsFwVersion(6, 0, 0, 9)) {
            f.writeInt32(validCurves);
            f.writeInt32(static_cast<std::int32_t>(curves.size()));
            for (const TsDbObjectId& c : curves)
                f.writeSoftPointerId(c);
        }
        if (v > TsFwVersion(6, 0, 0, 5)) {
            MeUtil::writeTsMeString(&f, description);
            MeUtil::writeTsMeString(&f, nominalSize);
            f.writeDouble(pitch);
            f.writeInt32(units);
            f.writeBool(displayThreads);
        }
        // The same bound as for the tap drill id above: fit class and thread type came into the
        // record together with it, at 6.0.0.7.
        if (v > TsFwVersion(6, 0, 0, 6)) {
            MeUtil::writeTsMeString(&f, fitClass);
            MeUtil::writeTsMeString(&f, threadType);
        }
        if (!(v < TsFwVersion(6, 0, 0, 13))) {
            MeUtil::writeTsMeString(&f, holeDescription);
            MeUtil::writeTsMeString(&f, standard);
        }
        // The measured values close the record, so a reader that stops at an earlier gate leaves
        // the filer short of its end.
        if (!(v < TsFwVersion(6, 0, 0, 14))) {
            f.writeDouble(measuredDepth);
            f.writeDouble(measuredOffset);
            f.writeBool(measuredClosed);
        }
    }
};

// The two results are independent: a read can return eOk and still leave bytes behind, which only
// atEnd shows.
struct ReadBack {
    Tsrn::ErrorStatus status = Tsrn::eOk;
    bool atEnd = false;
};

// Reads `tail` (with the volume-feature fields of `from`) into `into` as a drawing
// of the database's present version filed it.
ReadBack readAs(TsDbDatabase* db, const TsFwHoleFeat& from, TsFwHoleFeat& into, const HoleTail& tail)
{
    TsDbDwgFiler filer(TsDb::kFileFiler, db);
    // The base fields are turned into bytes before anything is read, so `from` and `into` may be
    // the same hole. Tests use this to damage a live hole in place, which needs it open for write.
    const std::vector<std::uint8_t> base = olderVolumeFields(db, from, into);
    filer.writeBytes(base.data(), static_cast<std::uint32_t>(base.size()));
    // The layout follows the version the database has at this moment. A test that wants an older
    // record must call setDrawingVersion before readAs.
    tail.write(filer, TsFwAppl::getDatabaseVersion(db));
    // Writing left the filer behind the last byte, so it goes back to the start before the hole
    // reads the same bytes.
    filer.seek(0);
    ReadBack r;
    r.status = into.dwgInFields(&filer);
    r.atEnd = filer.atEnd();
    return r;
}

// The hole's audit as the drawing's audit runs it.
TsDbAuditInfo auditHole(const TsDbObjectId& hole)
{
    TsDbAuditInfo info(true);
    // The first pass runs preAudit() and the second audit(), with the hole closed in between and
    // opened again for each. The caller must have released its own write access first.
    for (int pass = 0; pass < 2; ++pass) {
        TsDbObject* obj = nullptr;
        // A hole that cannot be opened ends the loop, and the info comes back without a line from
        // it.
        if (tsdbOpenObject(obj, hole, TsDb::kForRead) != Tsrn::eOk)
            break;
        if (pass == 0)
            obj->preAudit();
        else
            obj->audit(&info);
        obj->close();
    }
    return info;
}

std::string allLines(const TsDbAuditInfo& info)
{
    // One string serves both the search for a message and the text shown when an expectation
    // fails.
    std::string out;
    for (const std::string& l : info.lines())
        out += l + "\n";
    return out;
}

class HoleOlderRecord : public ::testing::Test {
protected:
    // Some tests switch to metric, so inches are set before and after each test. TearDown also
    // runs when an ASSERT has ended the test early.
    void SetUp() override { setMetric(false); }
    void TearDown() override { setMetric(false); }
};

} // namespace

TEST_F(HoleOlderRecord, EachVersionGateReadsTheLayoutOfItsVersion)
{
    HolePlate g;
    HoleSizes s;
    // With these sizes the hole has a major diameter, a tap drill diameter and a tap depth to
    // refer to, so an id that was read differs from the null id of a skipped field.
    s.majorDia = "10";
    s.tapDrillDia = "8.5";
    s.tapDepth = "6";
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
    const TsDbObjectId plane = g.workPlane(position(0, 0, 5), unit_vector(0, 0, 1));
    const TsDbObjectId line = g.add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    DbRef<TsFwHoleFeat> live(h, TsDb::kForRead);
    HoleTail tail = HoleTail::of(*live.get());
    // Both thread bits are set, so isTapped() and isTapFull() must each come back as 1 in every
    // row.
    tail.thread = 3;
    tail.termPlane = plane;
    // The same line twice is enough, as the rows check only how many curves come back.
    tail.curves = {line, line};
    // The drawing is metric while the record says inches. A row whose version files no units must
    // therefore end in millimetres, which shows where the value came from.
    setMetric(true);
    struct Row {
        TsFwVersion v;
        // Each flag says whether that group of fields is expected back. `legacy` is the exception:
        // write() files nothing for it, so the hole must derive it from the version alone.
        bool targets, legacy, curves, strings, tapDrill, standard, measured;
    };
    const Row rows[] = {
        {TsFwVersion(2, 0, 0, 10), false, true, false, false, false, false, false},
        {TsFwVersion(2, 0, 0, 11), true, true, false, false, false, false, false},
        {TsFwVersion(4, 0, 0, 10), true, true, false, false, false, false, false},
        {TsFwVersion(4, 0, 0, 11), true, false, false, false, false, false, false},
        {TsFwVersion(6, 0, 0, 3), true, false, false, false, false, false, false},
        {TsFwVersion(6, 0, 0, 4), true, false, true, false, false, false, false},
        {TsFwVersion(6, 0, 0, 5), true, false, true, false, false, false, false},
        {TsFwVersion(6, 0, 0, 6), true, false, true, true, false, false, false},
        {TsFwVersion(6, 0, 0, 7), true, false, true, true, true, false, false},
        {TsFwVersion(6, 0, 0, 8), true, false, true, true, true, false, false},
        {TsFwVersion(6, 0, 0, 9), true, false, false, true, true, false, false},
        {TsFwVersion(6, 0, 0, 12), true, false, false, true, true, false, false},
        {TsFwVersion(6, 0, 0, 13), true, false, false, true, true, true, false},
        {TsFwVersion(6, 0, 0, 14), true, false, false, true, true, true, true},
        {TsFwAppl::getImageVersion(), true, false, false, true, true, true, true},
    };
    for (const Row& r : rows) {
        const TsMeVersion& mv = r.v.version();
        // The casts make the version parts print as numbers even where an accessor returns a
        // byte-sized type, which a stream would print as a character.
        SCOPED_TRACE(testing::Message() << int(mv.major()) << "." << int(mv.minor()) << "." << int(mv.corrective())
                                        << "." << mv.build());
        setDrawingVersion(g.db, r.v);
        // A fresh hole for each row, so that no value read under the previous version can stand in
        // for a field this version lacks.
        TsFwHoleFeat back;
        const ReadBack rb = readAs(g.db, *live.get(), back, tail);
        EXPECT_EQ(rb.status, Tsrn::eOk);
        EXPECT_TRUE(rb.atEnd) << "the reader took the record's fields exactly";
        EXPECT_EQ(back.getHoleType(), TsFwHoleFeat::kCounterbore);
        EXPECT_EQ(back.rHoleDia().id(), live->rHoleDia().id());
        // The tap depth is filed after the optional tap drill id. That it comes back right in the
        // older rows shows that the reader skipped index 7 and did not take the next id for it.
        EXPECT_EQ(back.rTapDepth().id(), live->rTapDepth().id());
        EXPECT_EQ(back.isTapped(), 1);
        EXPECT_EQ(back.isTapFull(), 1);
        EXPECT_EQ(back.getTermPlane().id(), r.targets ? plane : TsDbObjectId());
        EXPECT_EQ(back.hasLegacyFaceNumbering(), r.legacy);
        EXPECT_EQ(back.getDisplayCurves().size(), r.curves ? 2u : 0u);
        // The valid count has its own field in the record, so it is checked apart from the list.
        EXPECT_EQ(back.getNValidDisplayCurves(), r.curves ? 2 : 0);
        EXPECT_EQ(back.rTapDrillDia().id(), r.tapDrill ? live->rTapDrillDia().id() : TsDbObjectId());
        // Older drawings take the thread's units from the drawing's (metric here).
        EXPECT_EQ(back.getUnits(), r.strings ? TsFwHoleFeat::kInch : TsFwHoleFeat::kMillimetre);
        EXPECT_EQ(back.getNominalSize(), r.strings ? "1/2" : "");
        EXPECT_EQ(back.getPitch(), r.strings ? 13.0 : -1.0);
        EXPECT_EQ(back.getFitClass(), r.tapDrill ? "2B" : "");
        EXPECT_EQ(back.getStandard(), r.standard ? "ISO" : "");
        EXPECT_EQ(back.measuredDepth(), r.measured ? 7.0 : -1.0);
    }
    setDrawingVersion(g.db, TsFwAppl::getImageVersion());
}

TEST_F(HoleOlderRecord, ARestoredOlderHoleLosesItsThreadLinesAndGainsATapDrillDiameter)
{
    struct Row {
        TsFwVersion v;
        // What the row expects: whether the filed line gets erased, and whether a tap drill
        // parameter is created.
        bool tapped, linesErased, tapDrillMade;
    };
    const Row rows[] = {
        {TsFwVersion(6, 0, 0, 5), true, true, true},   // lines stored, no tap drill field
        {TsFwVersion(6, 0, 0, 6), false, true, false}, // not tapped: nothing to drill
        {TsFwVersion(6, 0, 0, 9), true, false, true},  // no lines stored; the tap drill field read (null)
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v.version().build());
        HolePlate g;
        HoleSizes s;
        // The diameter differs from the major diameter, so the tap drill value found below can
        // only have come from the diameter.
        s.dia = "8.5";
        s.majorDia = "10";
        s.tapDepth = "6";
        const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
        const TsDbObjectId line = g.add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
        setDrawingVersion(g.db, r.v);
        {
            // Open for write, because the hole is read back into itself and then repaired. The
            // block ends before the checks, so that they open the hole and the line anew.
            DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
            HoleTail tail = HoleTail::of(*hole.get());
            tail.thread = r.tapped ? 1 : 0;
            tail.params[7] = TsDbObjectId();
            // A damaged list may name other objects than curves: they stay.
            tail.curves = {line, g.plate, g.part};
            ASSERT_TRUE(readAs(g.db, *hole.get(), *hole.get(), tail).atEnd);
            // The repairs run while the drawing still has the old version, after the whole record
            // has been read.
            hole->postRestore();
            EXPECT_TRUE(hole->getDisplayCurves().empty());
        }
        EXPECT_EQ(line.isErased(), r.linesErased);
        EXPECT_FALSE(g.plate.isErased());
        EXPECT_FALSE(g.part.isErased());
        FwObjectRead<TsFwHoleFeat> back(h);
        // Only the untapped row expects no tap drill parameter.
        ASSERT_EQ(back->rTapDrillDia().isNull(), !r.tapDrillMade);
        if (r.tapDrillMade) {
            FwObjectRead<TsFwParam> drill(back->rTapDrillDia().id());
            ASSERT_TRUE(drill);
            EXPECT_EQ(drill->valueString(), "8.5") << "the hole's diameter";
            // The new parameter must belong to the scope of the hole's own part.
            EXPECT_EQ(drill->paramScope().id(), DbRef<TsFwPart>(g.part, TsDb::kForRead)->paramScope().id());
        }
    }
}

TEST_F(HoleOlderRecord, TheAuditMendsThreadFlagsAndReportsWhatItCannotMend)
{
    struct Row {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing. The work plane is
        // passed in because each row builds its own plate and so has another id.
        void (*damage)(HoleTail&, const TsDbObjectId& notAParam);
        // Expected audit counts. Where found exceeds fixed, the damage is reported but stays in
        // the hole.
        int found, fixed;
        int tapped, tapFull;
        // Whether the damaged hole still cuts after the audit. If not, only the sound hole is
        // missing from the plate's volume.
        bool computes;
        const char* message;
    };
    // A work plane as major diameter counts twice, once for the wrong reference and once for the
    // tapped flag that is then left without a major diameter. A wrong diameter, termination or
    // type has no such fallback and is only reported.
    const Row rows[] = {
        {"tapped without a major diameter", [](HoleTail& t, const TsDbObjectId&) { t.params[6] = TsDbObjectId(); }, 1,
         1, 0, 0, true, "no longer tapped"},
        {"tapped without a tap depth", [](HoleTail& t, const TsDbObjectId&) { t.params[8] = TsDbObjectId(); }, 1, 1, 1,
         1, true, "full depth"},
        {"a major diameter that is a work plane", [](HoleTail& t, const TsDbObjectId& p) { t.params[6] = p; }, 2, 2, 0,
         0, true, "thread major diameter is not a parameter"},
        {"a diameter that is a work plane", [](HoleTail& t, const TsDbObjectId& p) { t.params[0] = p; }, 1, 0, 1, 0,
         false, "the diameter is not a parameter"},
        {"termination 9", [](HoleTail& t, const TsDbObjectId&) { t.termination = 9; }, 1, 0, 1, 0, false,
         "unknown termination 9"},
        {"hole type 0", [](HoleTail& t, const TsDbObjectId&) { t.type = 0; }, 1, 0, 1, 0, false, "unknown hole kind 0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        HolePlate g;
        HoleSizes s;
        s.majorDia = "10";
        s.tapDepth = "6";
        // The sound hole sits at x = 75, clear of the damaged one at x = 25, so the two cuts do
        // not overlap and their volumes add up.
        const TsDbObjectId good = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(75, 25), s);
        const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(25, 25), s);
        const TsDbObjectId notAParam = g.workPlane(position(0, 0, 5), unit_vector(0, 0, 1));
        ASSERT_EQ(g.update(), Fw::eOk);
        {
            DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
            HoleTail tail = HoleTail::of(*hole.get());
            // Tapped but not over the full depth, so a tap-full flag of 1 after the audit is the
            // audit's own doing.
            tail.thread = 1;
            r.damage(tail, notAParam);
            ASSERT_TRUE(readAs(g.db, *hole.get(), *hole.get(), tail).atEnd);
        }
        const TsDbAuditInfo info = auditHole(h);
        // The joined lines are printed with a wrong count, since the number alone does not tell
        // which finding is missing or extra.
        EXPECT_EQ(info.numErrors(), r.found) << allLines(info);
        EXPECT_EQ(info.numFixes(), r.fixed) << allLines(info);
        EXPECT_NE(allLines(info).find(r.message), std::string::npos) << allLines(info);
        {
            FwObjectRead<TsFwHoleFeat> back(h);
            EXPECT_EQ(back->isTapped(), r.tapped);
            EXPECT_EQ(back->isTapFull(), r.tapFull);
        }
        // The rest of the part computes; the damaged hole cuts or is refused.
        {
            DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
            // No parameter changed, so the hole is queued by hand to make the update compute it
            // again.
            hole->queueForUpdate();
        }
        // The result is not asserted, because half of the rows expect the damaged hole to be
        // refused.
        g.update();
        // One through hole of radius 5 in the plate of height 20 removes 20 * 25 * pi, about
        // 1570.8. Rows that compute expect twice that, about 3141.6.
        const double cut = 20 * 25 * M_PI;
        EXPECT_NEAR(kPlateVolume - g.volume(), r.computes ? 2 * cut : cut, 1e-3) << g.output();
        EXPECT_TRUE(FwObjectRead<TsFwHoleFeat>(good)->computedSuccessfully());
        // A second audit finds nothing new to mend.
        EXPECT_EQ(auditHole(h).numFixes(), 0);
    }
}

TEST_F(HoleOlderRecord, TheAuditOfAnOlderDrawingGivesAHoleItsOwnThreadParameters)
{
    HolePlate g;
    HoleSizes s;
    s.majorDia = "10";
    s.tapDepth = "6";
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
    ASSERT_EQ(g.update(), Fw::eOk);
    // A parameter of another part, and one of the hole's part the hole does not depend on.
    TsDbObjectId otherPart;
    {
        TsFwDepNodeDbContext ctx(g.db, nullptr, 1);
        // A second part in the same model space brings a parameter scope of its own, from which
        // the foreign parameter is made.
        otherPart = TsFwPart::make(&ctx, nullptr, g.db->modelSpaceId()).id();
    }
    DbRef<TsFwParamScope> otherScope(DbRef<TsFwPart>(otherPart, TsDb::kForRead)->paramScope().id());
    DbRef<TsFwParam> foreign;
    ASSERT_EQ(TsFwParam::make(foreign, "m12", otherScope, "12.5"), Fw::eOk);
    const DbRef<TsFwParam> loose = g.param("7");
    {
        DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
        HoleTail tail = HoleTail::of(*hole.get());
        tail.thread = 1;
        // The foreign parameter goes in as major diameter and the loose one as tap depth, so each
        // of the two repairs has its own field.
        tail.params[6] = foreign.id();
        tail.params[8] = loose.id();
        ASSERT_TRUE(readAs(g.db, *hole.get(), *hole.get(), tail).atEnd);
    }
    const DbRef<TsFwParamScope> own(DbRef<TsFwPart>(g.part, TsDb::kForRead)->paramScope().id());
    // The version is lowered only around the audit. The record was filed and read before, so the
    // older version affects the repair and not the layout.
    setDrawingVersion(g.db, TsFwVersion(2, 5, 0, 0));
    const TsDbAuditInfo info = auditHole(h);
    setDrawingVersion(g.db, TsFwAppl::getImageVersion());
    EXPECT_EQ(info.numErrors(), 2) << allLines(info);
    EXPECT_EQ(info.numFixes(), 2) << allLines(info);
    FwObjectRead<TsFwHoleFeat> back(h);
    // The other part's parameter is copied by value into the hole's part.
    ASSERT_NE(back->rMajorDia().id(), foreign.id());
    {
        FwObjectRead<TsFwParam> major(back->rMajorDia().id());
        ASSERT_TRUE(major);
        EXPECT_EQ(major->paramScope().id(), own.id());
        // The six decimals show that the number was copied: the source parameter was made with the
        // text 12.5.
        EXPECT_EQ(major->valueString(), "12.500000");
    }
    // The part's own parameter no other hole uses is kept, now as an input.
    EXPECT_EQ(back->rTapDepth().id(), loose.id());
    // The audit must also make the parameters inputs of the hole, since the references alone do
    // not make it depend on them.
    EXPECT_TRUE(back->hasPredecessor(loose.id()));
    EXPECT_TRUE(back->hasPredecessor(back->rMajorDia().id()));
}

TEST_F(HoleOlderRecord, TheNominalSizeIsLookedUpInTheThreadUnits)
{
    struct Row {
        bool metricDrawing;
        int units;
        const char* major;
        const char* size;
    };
    // The major diameter is in drawing units and is converted to the thread's units before the
    // lookup: 12.7 / 25.4 gives 0.5, which is 1/2, and 10/25.4 inches gives 10 mm, which is M10.
    // Without a match the value itself becomes the size.
    const Row rows[] = {
        {false, TsFwHoleFeat::kInch, "0.5", "1/2"},
        {true, TsFwHoleFeat::kInch, "12.7", "1/2"},           // millimetres into inches
        {false, TsFwHoleFeat::kMillimetre, "10/25.4", "M10"}, // inches into millimetres
        {true, TsFwHoleFeat::kMillimetre, "10", "M10"},
        {true, TsFwHoleFeat::kUnitsNotSet, "10", "M10"},   // unconverted, looked up as metric
        {false, TsFwHoleFeat::kUnitsNotSet, "0.5", "0.5"}, // no metric size of 0.5
        {true, TsFwHoleFeat::kMillimetre, "10.3", "10.3"}, // in no table
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.major) + " in units " + std::to_string(r.units));
        setMetric(r.metricDrawing);
        HolePlate g;
        HoleSizes s;
        s.majorDia = r.major;
        s.tapDepth = "6";
        const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
        DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
        hole->setUnits(r.units);
        // A diameter found in no table still counts as success, so the status is eOk in every row.
        EXPECT_EQ(hole->computeNominalSize(), Fw::eOk);
        EXPECT_EQ(hole->getNominalSize(), r.size);
    }
}

TEST_F(HoleOlderRecord, ANominalSizeStaysWhenTheMajorDiameterHasNoValue)
{
    HolePlate g;
    HoleSizes s;
    s.majorDia = "10";
    s.tapDepth = "6";
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
    DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
    // No lookup yields this text, so finding it afterwards proves that the failed call did not
    // touch the size.
    hole->setNominalSize("kept");
    {
        DbRef<TsFwParam> major(hole->rMajorDia().id(), TsDb::kForWrite);
        // A division by zero leaves the parameter without a value to look up.
        major->setNewValue("1/0", 1);
    }
    g.update();
    EXPECT_NE(hole->computeNominalSize(), Fw::eOk);
    EXPECT_EQ(hole->getNominalSize(), "kept");
}

TEST_F(HoleOlderRecord, ADrawingWithADamagedHoleOpensAndTheRestOfThePartComputes)
{
    const std::string path = tempDir() + "/hole_damaged.dwg";
    {
        // The block ends the first drawing before the file is opened again, so what follows can
        // rest only on what was saved.
        HolePlate g;
        g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(75, 25), {});
        const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
        ASSERT_EQ(g.update(), Fw::eOk);
        {
            DbRef<TsFwHoleFeat> hole(h, TsDb::kForWrite);
            HoleTail tail = HoleTail::of(*hole.get());
            tail.termination = 9;
            // Not a number is filed as the measured depth, to show that reading replaces it with
            // -1, the value for "not measured".
            tail.measuredDepth = std::nan("");
            ASSERT_TRUE(readAs(g.db, *hole.get(), *hole.get(), tail).atEnd);
        }
        ASSERT_EQ(g.db->saveAs(path.c_str()), Tsrn::eOk);
    }
    GraphFixture g(path);
    TsDbObjectId part, damaged;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        // The ids of the first drawing mean nothing in the reopened one, so the part is found by
        // trying each entity of model space.
        for (const TsDbObjectId& id : ms->entityIds())
            if (DbRef<TsFwPart>(id, TsDb::kForRead).isOpen())
                part = id;
        ms->close();
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
        // Features of other kinds do not open as a hole and are passed over. The damaged hole is
        // recognised by the termination filed above.
        for (int i = 0; i < all.length(); ++i)
            if (FwObjectRead<TsFwHoleFeat> f(all[i].id()); f && f->rTerminationType() == 9)
                damaged = all[i].id();
    }
    ASSERT_FALSE(damaged.isNull());
    EXPECT_EQ(FwObjectRead<TsFwHoleFeat>(damaged)->measuredDepth(), -1.0) << "a cached depth that is no number";
    const TsDbAuditInfo info = auditHole(damaged);
    EXPECT_NE(allLines(info).find("unknown termination 9"), std::string::npos) << allLines(info);
    {
        DbRef<TsFwHoleFeat> hole(damaged, TsDb::kForWrite);
        hole->queueForUpdate();
    }
    // Cleared so that the message looked for below can come only from this update.
    TsRnOutput::instance().clear();
    g.withMgr([&](TsFwDepMgr* m) { m->updateModel(1, 0, nullptr); });
    EXPECT_NE(TsRnOutput::instance().text().find("termination this modeller does not know (9)"), std::string::npos)
        << TsRnOutput::instance().text();
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    // Only the hole at x = 75 is missing from the plate, one cut of about 1570.8.
    EXPECT_NEAR(kPlateVolume - bodyVolume(p->getBody()), 20 * 25 * M_PI, 1e-3) << "the sound hole still cuts";
}
