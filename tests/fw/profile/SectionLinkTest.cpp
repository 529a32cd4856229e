// Drawing sections and the cut they are made along: erasing lets it go,
// cloning copies the cut-line sketch, filing keeps the link.
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "profile/TsFwAlignedSection.h"
#include "profile/TsFwBreakline.h"
#include "profile/TsFwBreakoutSection.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwOffsetSection.h"
#include "profile/TsFwPSCutline.h"

#include <kd/TsKdDwgView.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbPolyline.h>

#include <gtest/gtest.h>

namespace {

struct SectionLinkFixture : ProfileFixture {
    TsDbObjectId view;
    SectionLinkFixture()
    {
        static const bool registered =
            (TsFwCutLine::desc(), TsFwBreakline::desc(), TsFwPSCutline::desc(), TsFwOffsetSection::desc(),
             TsFwAlignedSection::desc(), TsFwBreakoutSection::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        auto* v = new TsKdDwgView;
        EXPECT_EQ(db->addTsDbObject(view, v), Tsrn::eOk);
        v->close();
    }
    ~SectionLinkFixture() { tskdSetDeepCloneValid(db, true); }
    TsDbObjectId cutLine()
    {
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}))};
        return addFeature(new TsFwCutLine(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d), "Cut1");
    }
    // A section of `kind` along the profile (the profile's use registered as the drawing views do).
    template <class S>
    TsDbObjectId section(const TsDbObjectId& profile, const TsDbObjectId& psCutline = TsDbObjectId())
    {
        TsDbObjectId id;
        auto* s = new S(view, psCutline, 0, TsFwPartInstance(DbRef<TsFwPart>(part)));
        EXPECT_EQ(db->addTsDbObject(id, s), Tsrn::eOk);
        if (!profile.isNull()) {
            s->setProfile(profile);
            DbRef<TsFwProfile2d> p(profile, TsDb::kForWrite);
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
    ASSERT_EQ(f.uses(cut), 2u);
    f.erase(a);
    EXPECT_EQ(f.uses(cut), 1u) << "one user less";
    f.erase(b);
    EXPECT_TRUE(cut.isErased()) << "the last user took the cut line with it";

    const TsDbObjectId c = f.section<TsFwOffsetSection>(profile);
    ASSERT_TRUE(DbRef<TsFwProfile2d>(profile, TsDb::kForRead)->isConsumed());
    f.erase(c);
    EXPECT_FALSE(DbRef<TsFwProfile2d>(profile, TsDb::kForRead)->isConsumed()) << "another profile is unconsumed";

    const TsDbObjectId pline = addToModelSpace(f.db, new TsDbPolyline(2));
    TsDbObjectId ps;
    auto* psc = new TsFwPSCutline(pline);
    ASSERT_EQ(f.db->addTsDbObject(ps, psc), Tsrn::eOk);
    psc->close();
    const TsDbObjectId d = f.section<TsFwOffsetSection>(TsDbObjectId(), ps);
    f.erase(d);
    EXPECT_TRUE(ps.isErased()) << "a paper-space cut line goes with its section";
}

TEST(SectionLink, ACloneCutsAlongItsOwnCopyOfTheCutLineUnlessCloningIsForbidden)
{
    SectionLinkFixture f;
    const TsDbObjectId cut = f.cutLine();
    const TsDbObjectId s = f.section<TsFwAlignedSection>(cut);
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        tskdSetDeepCloneValid(f.db, allowed);
        TsDbIdMapping map(f.db, f.db, TsDb::kDcCopy);
        DbRef<TsFwAlignedSection> source(s, TsDb::kForRead);
        TsDbObject* clone = nullptr;
        ASSERT_EQ(source->deepClone(nullptr, clone, map, 1), Tsrn::eOk);
        ASSERT_EQ(clone != nullptr, allowed);
        if (clone == nullptr)
            continue;
        const TsDbObjectId copy = static_cast<TsFwAlignedSection*>(clone)->link().profile;
        clone->close();
        ASSERT_FALSE(copy.isNull());
        EXPECT_NE(copy, cut);
        ASSERT_TRUE(TsFwCutLine::cast(tsmePeekObject(copy)) != nullptr);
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
    source->setDepth({1, 2, 3}, {0, 1, 0}, {0, -1, 0});
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(source->dwgOutFields(&out), Tsrn::eOk);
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

} // namespace
