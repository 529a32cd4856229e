// Drawing sections and the cut they are made along: erasing lets it go,
// cloning copies the cut-line sketch, filing keeps the link.
#include "OlderVolumeRecord.h"
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "profile/TsFwAlignedSection.h"
#include "profile/TsFwBreakline.h"
#include "profile/TsFwBreakoutSection.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwOffsetSection.h"
#include "profile/TsFwPSCutline.h"
#include "profile/TsFwRadialSectionCutLine.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViewDictionary.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A part with one drawing view. The sections made by section() refer to that view and to an
// occurrence of the fixture's part.
struct SectionLinkFixture : ProfileFixture {
    TsDbObjectId view;
    SectionLinkFixture()
    {
        // Run once per process, with the descriptors ahead of the hierarchy build that needs them.
        static const bool registered =
            (TsFwCutLine::desc(), TsFwBreakline::desc(), TsFwPSCutline::desc(), TsFwOffsetSection::desc(),
             TsFwAlignedSection::desc(), TsFwBreakoutSection::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        auto* v = new TsKdDwgView;
        EXPECT_EQ(db->addTsDbObject(view, v), Tsrn::eOk);
        v->close();
    }
    // A test may leave cloning forbidden for the database. This body runs before the base fixture
    // is torn down, so `db` can still be used here.
    ~SectionLinkFixture() { tskdSetDeepCloneValid(db, true); }
    TsDbObjectId cutLine(const char* name = "Cut1")
    {
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}))};
        return addFeature(new TsFwCutLine(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d), name);
    }
    // A section of `kind` along the profile (the profile's use registered as the drawing views do).
    template <class S>
    TsDbObjectId section(const TsDbObjectId& profile, const TsDbObjectId& psCutline = TsDbObjectId())
    {
        // Builds the section, adds it to the database and, if a profile is given, links it and
        // registers the use. With a null profile the section has no cut, and no use is counted
        // anywhere.
        TsDbObjectId id;
        auto* s = new S(view, psCutline, 0, TsFwPartInstance(DbRef<TsFwPart>(part)));
        EXPECT_EQ(db->addTsDbObject(id, s), Tsrn::eOk);
        if (!profile.isNull()) {
            // setProfile only stores the link and counts nothing, so the use has to be registered
            // separately below. Tests that need an uncounted link call setProfile on its own.
            s->setProfile(profile);
            DbRef<TsFwProfile2d> p(profile, TsDb::kForWrite);
            // Cut lines and break lines keep a count, so several sections can share one. Any other
            // profile is just marked consumed, and that is why both casts are tried before the
            // fallback.
            if (auto* cut = TsFwCutLine::cast(p.get()))
                cut->addReference();
            else if (auto* brk = TsFwBreakline::cast(p.get()))
                brk->addReference();
            else
                p->consume();
        }
        s->close();
        return id;
    }
    void erase(const TsDbObjectId& id)
    {
        DbRef<TsDbObject> o(id, TsDb::kForWrite);
        // A failed ASSERT in a helper leaves only the helper; the calling test carries on with the
        // object not erased.
        ASSERT_EQ(o->erase(), Tsrn::eOk);
    }
    std::uint32_t uses(const TsDbObjectId& cut) { return DbRef<TsFwCutLine>(cut, TsDb::kForRead)->referenceCount(); }
};

TEST(SectionLink, ErasingASectionLetsItsCutGo)
{
    SectionLinkFixture f;
    const TsDbObjectId profile = f.profile({f.rectangle(20, 0, 25, 5)});
    const TsDbObjectId cut = f.cutLine();
    const TsDbObjectId a = f.section<TsFwOffsetSection>(cut), b = f.section<TsFwAlignedSection>(cut);
    // Two sections of different kinds share one count, so the cut line has to outlive the first
    // erase (2 to 1) and go with the second (1 to 0).
    ASSERT_EQ(f.uses(cut), 2u);
    f.erase(a);
    EXPECT_EQ(f.uses(cut), 1u) << "one user less";
    f.erase(b);
    EXPECT_TRUE(cut.isErased()) << "the last user took the cut line with it";

    // A profile that is not a cut line belongs to the model in its own right: erasing its section
    // frees it for other use instead of erasing it.
    const TsDbObjectId c = f.section<TsFwOffsetSection>(profile);
    ASSERT_TRUE(DbRef<TsFwProfile2d>(profile, TsDb::kForRead)->isConsumed());
    f.erase(c);
    EXPECT_FALSE(DbRef<TsFwProfile2d>(profile, TsDb::kForRead)->isConsumed()) << "another profile is unconsumed";

    const TsDbObjectId pline = addToModelSpace(f.db, new TsDbPolyline(2));
    TsDbObjectId ps;
    auto* psc = new TsFwPSCutline(pline);
    ASSERT_EQ(f.db->addTsDbObject(ps, psc), Tsrn::eOk);
    psc->close();
    // No profile is given, so this erase exercises the paper-space cut line alone.
    const TsDbObjectId d = f.section<TsFwOffsetSection>(TsDbObjectId(), ps);
    f.erase(d);
    EXPECT_TRUE(ps.isErased()) << "a paper-space cut line goes with its section";
}

TEST(SectionLink, ACloneCutsAlongItsOwnCopyOfTheCutLineUnlessCloningIsForbidden)
{
    SectionLinkFixture f;
    const TsDbObjectId cut = f.cutLine();
    const TsDbObjectId s = f.section<TsFwAlignedSection>(cut);
    // The forbidden pass comes first and must leave no trace: the second pass still expects the
    // source cut line to have exactly one user.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        tskdSetDeepCloneValid(f.db, allowed);
        // A new map for each pass, as a map remembers what was cloned through it.
        TsDbIdMapping map(f.db, f.db, TsDb::kDcCopy);
        DbRef<TsFwAlignedSection> source(s, TsDb::kForRead);
        TsDbObject* clone = nullptr;
        // A forbidden clone is not an error: the status is eOk in both passes, and only the null
        // pointer tells that nothing was made. Callers have to test the pointer.
        ASSERT_EQ(source->deepClone(nullptr, clone, map, 1), Tsrn::eOk);
        ASSERT_EQ(clone != nullptr, allowed);
        if (clone == nullptr)
            continue;
        // The link is read while the clone is still open from deepClone; after close() the pointer
        // must not be used.
        const TsDbObjectId copy = static_cast<TsFwAlignedSection*>(clone)->link().profile;
        clone->close();
        ASSERT_FALSE(copy.isNull());
        EXPECT_NE(copy, cut);
        ASSERT_TRUE(TsFwCutLine::cast(tsmePeekObject(copy)) != nullptr);
        // Cloning has to register the use itself. A count of 0 would leave the copied sketch
        // behind when the clone is erased, and 2 would keep it from going with its only section.
        EXPECT_EQ(f.uses(copy), 1u) << "the copy counts the clone once";
        EXPECT_EQ(f.uses(cut), 1u) << "the source keeps its one user";
    }
}

TEST(SectionLink, ASectionFilesItsLink)
{
    SectionLinkFixture f;
    const TsDbObjectId cut = f.cutLine();
    const TsDbObjectId s = f.section<TsFwBreakoutSection>(cut);
    DbRef<TsFwBreakoutSection> source(s, TsDb::kForWrite);
    // Point, normal and direction all differ, so fields filed or read in the wrong order show up.
    source->setDepth({1, 2, 3}, {0, 1, 0}, {0, -1, 0});
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(source->dwgOutFields(&out), Tsrn::eOk);
    // A default-made section outside the database: the values checked below can only have come
    // from the buffer.
    TsFwBreakoutSection back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.getView(), f.view);
    EXPECT_EQ(back.link().profile, cut);
    EXPECT_EQ(back.link().instance.part().id(), f.part);
    EXPECT_TRUE(back.depthPoint().isEqualTo({1, 2, 3}));
    EXPECT_TRUE(back.depthNormal().isEqualTo({0, 1, 0}));
    EXPECT_TRUE(back.depthDirection().isEqualTo({0, -1, 0}));
    EXPECT_EQ(back.sectionType(), 5);
}

// What a drawing of an older modeller version filed of a section: the drawing
// section's fields, the profile, then what that version had of the rest.
struct OlderRecord {
    // Which optional parts follow the profile, in filing order. The defaults describe today's
    // layout, so `{}` gives a complete current record.
    bool matrix = false, instance = true, psCutline = true;
};

// The outcome of one read: the status, whether the filer stood at the end of the bytes, and the
// link the section held afterwards.
struct ReadBack {
    Tsrn::ErrorStatus status = Tsrn::eOk;
    bool atEnd = false;
    FwProfile::SectionLink link;
};

// The bytes a drawing of version `v` filed for a section of kind S.
template <class S>
std::vector<std::uint8_t> olderBytes(SectionLinkFixture& f, const TsFwVersion& v, const OlderRecord& rec,
                                     const TsDbObjectId& cut, const TsDbObjectId& ps, double matrixValue = 1.0)
{
    // The database is left at version `v` on purpose, because the reader picks its layout by the
    // drawing's version. Callers read the bytes while it is still set and restore today's version
    // afterwards.
    setDrawingVersion(f.db, v);
    TsDbDwgFiler w(TsDb::kFileFiler, f.db);
    // The qualified call bypasses the section kind's own override and files only the base fields.
    // What follows is written by hand, so the record does not depend on the writer under test.
    S(f.view, TsDbObjectId(), 0, TsFwPartInstance()).TsKdSection::dwgOutFields(&w);
    w.writeSoftPointerId(cut);
    // Sixteen doubles, row by row. Indices 0, 5, 10 and 15 are the diagonal, so the default value
    // of 1.0 makes an identity matrix.
    if (rec.matrix)
        for (int i = 0; i < 16; ++i)
            w.writeDouble(i % 5 == 0 ? matrixValue : 0.0);
    if (rec.instance)
        TsFwPartInstance(DbRef<TsFwPart>(f.part)).dwgOutFields(&w);
    if (rec.psCutline)
        w.writeSoftPointerId(ps);
    return w.buffer();
}

// The bytes read into the section `id` (a new one of kind S when null).
template <class S>
ReadBack readInto(SectionLinkFixture& f, const std::vector<std::uint8_t>& bytes, TsDbObjectId id = TsDbObjectId())
{
    // With a null id the read starts from an empty section; with a given id it goes over an
    // existing one, which shows what a failed read leaves in place.
    if (id.isNull()) {
        auto* s = new S;
        EXPECT_EQ(f.db->addTsDbObject(id, s), Tsrn::eOk);
        s->close();
    }
    DbRef<S> s(id, TsDb::kForWrite);
    TsDbDwgFiler in(TsDb::kFileFiler, f.db);
    in.setBuffer(bytes);
    ReadBack r;
    r.status = s->dwgInFields(&in);
    // The status alone would miss a reader that stops early, for instance one that leaves a matrix
    // or an id unread.
    r.atEnd = in.atEnd();
    // Taken whatever the status, so that the tests of damaged records can check it.
    r.link = s->link();
    return r;
}

TEST(SectionLink, OlderDrawingsAreReadInTheLayoutOfTheirVersion)
{
    SectionLinkFixture f;
    const TsDbObjectId cut = f.cutLine(), ps = f.view; // any id stands for the drawn cut line
    // Kept because olderBytes changes the version of the database.
    const TsFwVersion today = TsFwAppl::getDatabaseVersion(f.db);
    // One version with the parts its record holds. `aligned` picks the section kind, as the two
    // kinds changed their layouts at different versions.
    struct Row {
        const char* what;
        TsFwVersion v;
        OlderRecord rec;
        bool aligned;
    };
    const Row rows[] = {
        {"offset 2.0.0.24: the profile only", {2, 0, 0, 24}, {false, false, false}, false},
        {"offset 2.0.0.25: a matrix in the occurrence's stead", {2, 0, 0, 25}, {true, false, false}, false},
        {"offset 2.0.0.27: a matrix", {2, 0, 0, 27}, {true, false, false}, false},
        {"offset 2.0.0.28: the occurrence", {2, 0, 0, 28}, {false, true, false}, false},
        {"offset 7.0.0.0: no paper-space cut line", {7, 0, 0, 0}, {false, true, false}, false},
        {"offset 7.0.0.1: the whole link", {7, 0, 0, 1}, {false, true, true}, false},
        {"aligned 2.0.0.26: the occurrence, no matrix", {2, 0, 0, 26}, {false, true, false}, true},
        {"aligned 7.0.0.2: no paper-space cut line", {7, 0, 0, 2}, {false, true, false}, true},
        {"aligned 7.0.0.3: the whole link", {7, 0, 0, 3}, {false, true, true}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ReadBack r =
            row.aligned ? readInto<TsFwAlignedSection>(f, olderBytes<TsFwAlignedSection>(f, row.v, row.rec, cut, ps))
                        : readInto<TsFwOffsetSection>(f, olderBytes<TsFwOffsetSection>(f, row.v, row.rec, cut, ps));
        ASSERT_EQ(r.status, Tsrn::eOk);
        EXPECT_TRUE(r.atEnd) << "the record is read to its end, no further";
        EXPECT_EQ(r.link.profile, cut);
        // Parts the version did not file must come back null, not filled from neighbouring bytes.
        EXPECT_EQ(r.link.instance.part().id(), row.rec.instance ? f.part : TsDbObjectId());
        EXPECT_EQ(r.link.psCutline, row.rec.psCutline ? ps : TsDbObjectId());
    }
    setDrawingVersion(f.db, today);
}

TEST(SectionLink, OtherFilersCarryTheWholeLinkWhateverTheDrawingsVersion)
{
    SectionLinkFixture f;
    const TsDbObjectId cut = f.cutLine(), ps = f.view;
    const TsFwVersion today = TsFwAppl::getDatabaseVersion(f.db);
    // In a file this version holds the profile only. If the filers below followed it, the
    // occurrence and the paper-space cut line would be lost in an undo or a copy.
    setDrawingVersion(f.db, TsFwVersion(2, 0, 0, 24));
    for (TsDb::FilerType type : {TsDb::kUndoFiler, TsDb::kCopyFiler, TsDb::kDeepCloneFiler}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Made without a profile and linked afterwards, so the cut line's count stays out of this
        // test.
        TsDbObjectId id = f.section<TsFwOffsetSection>(TsDbObjectId(), ps);
        {
            DbRef<TsFwOffsetSection> s(id, TsDb::kForWrite);
            s->setProfile(cut);
        }
        TsDbDwgFiler out(type, f.db);
        ASSERT_EQ(DbRef<TsFwOffsetSection>(id, TsDb::kForRead)->dwgOutFields(&out), Tsrn::eOk);
        TsDbObjectId backId;
        auto* back = new TsFwOffsetSection;
        ASSERT_EQ(f.db->addTsDbObject(backId, back), Tsrn::eOk);
        // Reader and writer have the same filer type, because the layout depends on it: a file
        // filer would go by the drawing's version.
        TsDbDwgFiler in(type, f.db);
        in.setBuffer(out.buffer());
        EXPECT_EQ(back->dwgInFields(&in), Tsrn::eOk);
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(back->link().profile, cut);
        EXPECT_EQ(back->link().instance.part().id(), f.part);
        EXPECT_EQ(back->link().psCutline, ps);
        back->close();
    }
    setDrawingVersion(f.db, today);
}

TEST(SectionLink, ADamagedRecordIsRefusedAndKeepsNothingOfIt)
{
    SectionLinkFixture f;
    const TsDbObjectId cut = f.cutLine(), other = f.cutLine("Cut2");
    const TsFwVersion today = TsFwAppl::getDatabaseVersion(f.db);
    // The matrix of those versions is dropped unread: its numbers do not matter.
    const ReadBack nan = readInto<TsFwOffsetSection>(
        f, olderBytes<TsFwOffsetSection>(f, {2, 0, 0, 26}, {true, false, false}, cut, TsDbObjectId(),
                                         std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(nan.status, Tsrn::eOk);
    EXPECT_EQ(nan.link.profile, cut);
    setDrawingVersion(f.db, today);
    // Linked to the second cut line, while the damaged records name the first. A link to `cut`
    // after a failed read would therefore show that part of the record got through.
    const TsDbObjectId kept = f.section<TsFwAlignedSection>(other);
    const std::vector<std::uint8_t> whole = olderBytes<TsFwAlignedSection>(f, today, {}, cut, f.view);
    // The bytes come off the end, behind the profile. With a small cut the profile reads well
    // before the failure, so the reader has to gather the whole link first and store it only when
    // everything was read.
    for (std::size_t shorter : {std::size_t(4), std::size_t(8), std::size_t(70)}) {
        SCOPED_TRACE(shorter);
        const std::vector<std::uint8_t> bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(shorter));
        // The same section takes all the damaged records in turn, so what one failure left behind
        // would show in the next pass as well.
        const ReadBack r = readInto<TsFwAlignedSection>(f, bytes, kept);
        EXPECT_NE(r.status, Tsrn::eOk) << "a cut-short record is no record";
        EXPECT_EQ(r.link.profile, other) << "the section keeps what it had";
        EXPECT_TRUE(r.link.psCutline.isNull());
    }
    // A part occurrence with a path of -1 entries.
    std::vector<std::uint8_t> bad = whole;
    // The position of the path count is measured, not assumed. The probe files what olderBytes
    // puts ahead of the occurrence, the base fields and the profile, and its size is where the
    // occurrence begins.
    TsDbDwgFiler probe(TsDb::kFileFiler, f.db);
    TsFwAlignedSection(f.view, TsDbObjectId(), 0, TsFwPartInstance()).TsKdSection::dwgOutFields(&probe);
    probe.writeSoftPointerId(cut);
    const std::size_t head = probe.buffer().size();
    TsDbDwgFiler part(TsDb::kFileFiler, f.db);
    // The occurrence files its part first, so the size of that reference is added to reach the
    // count.
    DbRef<TsFwPart>(f.part).dwgOutFields(&part);
    const std::size_t count = head + part.buffer().size();
    // Checked before the bytes are overwritten, as a wrong offset would write past the end of the
    // vector.
    ASSERT_LT(count + 4, bad.size());
    // Four 0xFF bytes are -1 as a signed 32-bit number. A reader that took the count unchecked
    // could turn it into a huge size.
    for (std::size_t i = 0; i < 4; ++i)
        bad[count + i] = 0xFF;
    const ReadBack r = readInto<TsFwAlignedSection>(f, bad, kept);
    EXPECT_NE(r.status, Tsrn::eOk);
    EXPECT_EQ(r.link.profile, other);
}

TEST(SectionLink, ListingsEndWithTheKindsLine)
{
    SectionLinkFixture f;
    const TsDbObjectId cut = f.cutLine();
    struct Row {
        TsDbObjectId id;
        const char* kind;
    };
    // The breakout section has no cut at all, so listing must also work with a null profile.
    const Row rows[] = {{f.section<TsFwOffsetSection>(cut), "Offset section"},
                        {f.section<TsFwAlignedSection>(cut), "Aligned section"},
                        {f.section<TsFwBreakoutSection>(TsDbObjectId()), "Breakout section"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // The output is shared by the whole process; without clearing, the text of an earlier row
        // could satisfy a later one.
        TsRnOutput::instance().clear();
        // Listed through the base class, as a caller that does not know the kind would do it.
        DbRef<TsKdSection>(row.id, TsDb::kForRead)->list();
        const std::string text = TsRnOutput::instance().text();
        EXPECT_NE(text.find("Section " + row.id.handle().toString()), std::string::npos) << text;
        EXPECT_NE(text.find(row.kind), std::string::npos) << text;
    }
}

TEST(SectionLink, ACopyOfASectionedViewCutsAlongItsOwnSection)
{
    SectionLinkFixture f;
    const TsDbObjectId cut = f.cutLine();
    const TsDbObjectId section = f.section<TsFwOffsetSection>(cut);
    const TsDbObjectId symbol = f.view; // any id stands for the symbol
    {
        DbRef<TsKdDwgView> v(f.view, TsDb::kForWrite);
        // The section already names its view. This sets the opposite direction, which cloning the
        // view follows to reach the section.
        v->setSection(section);
        DbRef<TsKdSection> s(section, TsDb::kForWrite);
        s->setSectionSymbol(symbol);
    }
    // With 1 the copied section gets its own cut-line sketch, with 0 it shares the original's.
    for (int copySketch : {1, 0}) {
        SCOPED_TRACE(copySketch);
        tskdSetSectionCopy(f.db, copySketch);
        TsDbIdMapping map(f.db, f.db, TsDb::kDcCopy);
        TsDbObject* clone = nullptr;
        ASSERT_EQ(DbRef<TsKdDwgView>(f.view, TsDb::kForRead)->deepClone(nullptr, clone, map, 1), Tsrn::eOk);
        ASSERT_NE(clone, nullptr);
        // The id is taken before close(), after which the clone may not be touched.
        const TsDbObjectId copyView = clone->objectId();
        clone->close();
        // Cloning and translating are separate steps: references among the clones are settled
        // here, so the copied section is looked at only afterwards.
        ASSERT_EQ(f.db->translateClones(map), Tsrn::eOk);

        const TsDbObjectId copySection = DbRef<TsKdDwgView>(copyView, TsDb::kForRead)->getSection();
        ASSERT_FALSE(copySection.isNull());
        EXPECT_NE(copySection, section) << "the copy has a section of its own";
        DbRef<TsFwOffsetSection> s(copySection, TsDb::kForRead);
        ASSERT_TRUE(s.isOpen());
        EXPECT_EQ(s->getView(), copyView) << "which cuts the copy";
        EXPECT_TRUE(s->sectionSymbol().isNull()) << "the original's symbol is not the copy's";
        EXPECT_EQ(DbRef<TsKdSection>(section, TsDb::kForRead)->sectionSymbol(), symbol);
        EXPECT_EQ(DbRef<TsKdSection>(section, TsDb::kForRead)->getView(), f.view);
        const TsDbObjectId copyCut = s->link().profile;
        ASSERT_FALSE(copyCut.isNull());
        if (copySketch != 0) {
            EXPECT_NE(copyCut, cut);
            EXPECT_EQ(f.uses(copyCut), 1u);
        } else {
            // Sharing still has to count the copy's use. Erasing the copied section gives one use
            // back, and without its own the original's would be taken and the cut line erased with
            // it.
            EXPECT_EQ(copyCut, cut) << "the copy shares the cut line";
        }
        // The read access is given up first, since erasing the view erases this section too and
        // needs it for writing.
        s.release();
        // The copy goes with its section, and its cut line's use with it.
        f.erase(copyView);
        EXPECT_TRUE(copySection.isErased());
        EXPECT_EQ(f.uses(cut), 1u) << "the original keeps its use";
    }
    // The fixture's destructor does not reset this setting, so the test does it.
    tskdSetSectionCopy(f.db, 1);
}

TEST(SectionLink, AWblockCloneIsMadeOnceAndNotWhereTheDrawingViewsForbidIt)
{
    SectionLinkFixture f;
    // No cut line here: the test is about the section's own clone and what the map does with it.
    const TsDbObjectId s = f.section<TsFwOffsetSection>(TsDbObjectId());
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        tskdSetDeepCloneValid(f.db, allowed);
        TsDbIdMapping map(f.db, f.db, TsDb::kDcWblock);
        TsDbObject* clone = nullptr;
        // As with deepClone, a forbidden clone reports eOk and leaves the pointer null.
        ASSERT_EQ(DbRef<TsFwOffsetSection>(s, TsDb::kForRead)->wblockClone(f.db, clone, map, 1), Tsrn::eOk);
        ASSERT_EQ(clone != nullptr, allowed);
        if (clone == nullptr)
            continue;
        clone->close();
        TsDbObject* again = nullptr;
        // The same map is used again. An object it already holds gives eOk and no second clone, so
        // callers must expect a null pointer here as well.
        EXPECT_EQ(DbRef<TsFwOffsetSection>(s, TsDb::kForRead)->wblockClone(f.db, again, map, 1), Tsrn::eOk);
        EXPECT_EQ(again, nullptr) << "the map has it already";
    }
}

} // namespace

namespace {

// A view of the drawing's views shows the section (as the drawing views find it).
TsDbObjectId shownSection(SectionLinkFixture& f, const TsDbObjectId& id)
{
    TsDbObjectId viewId;
    TsDbDictionary* views = tskdOpenViewsDictionary(f.db);
    auto* v = new TsKdDwgView;
    // The name comes from the entry count, so the first view is VIEW1 and the next VIEW2. A name
    // used twice would replace the earlier view, and its section would no longer be found.
    EXPECT_EQ(views->setAt(("VIEW" + std::to_string(views->numEntries() + 1)).c_str(), v, viewId), Tsrn::eOk);
    views->close();
    v->setSection(id);
    v->close();
    return id;
}

// The section shown by a view of the drawing's views (as the drawing views find it).
TsDbObjectId shownSection(SectionLinkFixture& f, TsKdSection* section)
{
    // Takes over a newly made section: adds it to the database, closes it and has a view show it.
    // Only the returned id may be used afterwards.
    TsDbObjectId id;
    EXPECT_EQ(f.db->addTsDbObject(id, section), Tsrn::eOk);
    section->close();
    return shownSection(f, id);
}

} // namespace

// Drawings older than 5.0.0.8 counted no uses of a section's cut line or break line:
// once such a drawing is open each section gives its cut its use (a break line of a
// drawing older than 4.0.0.11 is consumed too), so that erasing the section lets the
// cut go; a cut line that does not open is dropped. Newer drawings keep what they filed.
TEST(SectionLink, AnOlderDrawingGivesEachSectionsCutItsUseOnceOpen)
{
    // The fixture does not register the radial cut line class, so its descriptor is created here
    // and the hierarchy built again.
    static const bool registered = (TsFwRadialSectionCutLine::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    struct Row {
        TsFwVersion v;
        std::uint32_t uses;
        bool consumed, dropped;
    } rows[] = {{{4, 0, 0, 10}, 1, true, true}, {{5, 0, 0, 7}, 1, false, true}, {{5, 0, 0, 8}, 0, false, false}};
    for (const Row& r : rows) {
        const TsMeVersion& mv = r.v.version();
        SCOPED_TRACE(testing::Message() << int(mv.major()) << "." << int(mv.minor()) << "." << int(mv.corrective())
                                        << "." << mv.build());
        // A new database for each version, so counts and views do not carry over and the version
        // needs no restoring.
        SectionLinkFixture f;
        const TsFwPartInstance at{DbRef<TsFwPart>(f.part)};
        // Made without section(), so both counts start at 0.
        const TsDbObjectId cut = f.cutLine("Cut1"), radialCut = f.cutLine("Cut2");
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(f.rectangle(20, 0, 25, 5))};
        const TsDbObjectId brk = f.addFeature(
            new TsFwBreakline(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(f.group), d), "Break1");
        // Stands for a cut that can no longer be opened as a profile. The id itself is valid, so a
        // check for null would not catch it.
        const TsDbObjectId notAProfile = addToModelSpace(f.db, new TsDbPolyline(2));
        // The cut lines and the break line hold no count, as their older records read
        // (CutLine.TheSectionCountIsFiledButNotCopiedNorReadFromOlderDrawings); the
        // offset section is read from the record its drawing's version wrote.
        TsDbObjectId offsetId;
        {
            auto* blank = new TsFwOffsetSection;
            ASSERT_EQ(f.db->addTsDbObject(offsetId, blank), Tsrn::eOk);
            blank->close();
        }
        OlderRecord rec;
        rec.psCutline = false;
        // Besides giving the bytes, olderBytes sets the drawing's version. It stays set until the
        // restore step below, which decides by it.
        const ReadBack rb = readInto<TsFwOffsetSection>(f, olderBytes<TsFwOffsetSection>(f, r.v, rec, cut, {}), offsetId);
        ASSERT_EQ(rb.status, Tsrn::eOk);
        ASSERT_EQ(rb.link.profile, cut);
        shownSection(f, offsetId);
        auto* radial = new TsFwRadialSectionCutLine(f.view, radialCut, 0, {0, 1, 0}, false, {}, at);
        const TsDbObjectId radialId = shownSection(f, radial);
        auto* breakout = new TsFwBreakoutSection(f.view, TsDbObjectId(), 0, at);
        breakout->setProfile(brk);
        shownSection(f, breakout);
        auto* lost = new TsFwOffsetSection(f.view, TsDbObjectId(), 0, at);
        lost->setProfile(notAProfile);
        const TsDbObjectId lostId = shownSection(f, lost);
        // Reading a record must not count uses by itself; otherwise the restore step would add a
        // second one.
        ASSERT_EQ(f.uses(cut), 0u) << "the older record counted no sections";

        // Stands for the moment the drawing has finished opening. It works on the sections that
        // views show, which is why each one above went through shownSection.
        tskdPostRestoreSections(f.db);
        EXPECT_EQ(f.uses(cut), r.uses);
        EXPECT_EQ(f.uses(radialCut), r.uses);
        EXPECT_EQ(DbRef<TsFwBreakline>(brk, TsDb::kForRead)->referenceCount(), r.uses);
        EXPECT_EQ(DbRef<TsFwProfile2d>(brk, TsDb::kForRead)->isConsumed(), r.consumed);
        EXPECT_EQ(DbRef<TsFwOffsetSection>(lostId, TsDb::kForRead)->link().profile,
                  r.dropped ? TsDbObjectId() : notAProfile);
        // Giving the use must leave the radial section's link alone, in contrast to the lost one.
        EXPECT_EQ(DbRef<TsFwRadialSectionCutLine>(radialId, TsDb::kForRead)->cutLine(), radialCut);
        // Only rows that gave a use can go on: the erase takes the count from 1 to 0, and the cut
        // line goes with it.
        if (r.uses == 1) {
            // The section erased lets its cut line go, as one made today does.
            f.erase(offsetId);
            EXPECT_TRUE(cut.isErased());
        }
    }
}
