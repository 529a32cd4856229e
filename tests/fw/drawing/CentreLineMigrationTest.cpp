// Centre lines of a view last updated before they were keyed as now: an annotation
// whose key no face gives any more is handed to the new candidate at its place
// (re-keyed, not erased and made again); a view updated since is not migrated.
#include "../hole/HoleTestSupport.h"

#include "ScopedExtension.h"

#include "drawing/TsFwDrawAppXProtocol.h"
#include "drawing/annotations/TsFwCtrline.h"

#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewAnnotation.h>
#include <kd/TsKdViews.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

namespace {

// The 100 x 50 x 20 plate with a drilled hole of diameter 10 through at (25, 25).
struct KeyedMarks : ::testing::Test, HolePlate {
    TsDbObjectId point, drilled;
    TsFwDrawAppXProtocol protocol;
    ScopedExtension scoped{TsFwPart::desc(), TsKdDrawAppXProtocol::desc(), &protocol};

    KeyedMarks()
    {
        TsKdClDflts::reset();
        point = workPoint(25, 25);
        HoleSizes s;
        drilled = hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, point, s);
        EXPECT_EQ(update(), Fw::eOk);
    }
    ~KeyedMarks() override
    {
        TsKdClDflts::reset();
    }
    TsDbObjectId topView()
    {
        TsKdViewOptions o;
        o.centerLines = true;
        TsDbObjectId v;
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(db, part, {0, 0, -1}, 1, {200, 150, 0}, db->paperSpaceId(), o, v, why), TsMe::eOk)
            << why;
        return v;
    }
    // The mark as an older drawing keyed it: another surface of the hole, another body.
    void rekeyAsOld(const TsDbObjectId& mark)
    {
        DbRef<TsFwBullsEyeCl> m(mark, TsDb::kForWrite);
        ASSERT_TRUE(m.isOpen());
        TsFwFeatureId stale = m->featureId();
        stale.surfaceId(99);
        m->setFeatureId(stale);
        m->setBodyInstanceRef(point);
    }
    void refresh(const TsDbObjectId& v)
    {
        std::string why;
        EXPECT_EQ(tskdUpdateView(v, why), TsMe::eOk) << why;
    }
};

TEST_F(KeyedMarks, AnOldViewsMarkIsTakenOverAndRekeyedAnUpdatedViewsIsMadeAgain)
{
    const TsDbObjectId top = topView();
    const std::vector<TsDbObjectId> marks = tskdGetAllAnnotations(top, TsFwBullsEyeCl::desc());
    ASSERT_EQ(marks.size(), 1u);
    const TsDbObjectId mark = marks[0];
    TsFwFeatureId keyed;
    {
        DbRef<TsFwBullsEyeCl> m(mark, TsDb::kForRead);
        ASSERT_TRUE(m->featureBased());
        keyed = m->featureId();
        EXPECT_EQ(m->bodyInstanceRef(), part);
    }
    {
        DbRef<TsKdDwgView> v(top, TsDb::kForRead);
        ASSERT_LT(v->getLastUpdateSchema(), 85);
    }

    rekeyAsOld(mark);
    refresh(top);
    ASSERT_EQ(tskdGetAllAnnotations(top, TsFwBullsEyeCl::desc()), std::vector<TsDbObjectId>{mark});
    {
        DbRef<TsFwBullsEyeCl> m(mark, TsDb::kForRead);
        EXPECT_TRUE(m->featureId() == keyed);
        EXPECT_EQ(m->bodyInstanceRef(), part);
        EXPECT_NEAR(m->circle().radius(), 5, 1e-9);
    }

    // Updated often enough to be of today's schema: the stale mark is erased and a
    // new one made for the hole.
    {
        DbRef<TsKdDwgView> v(top, TsDb::kForWrite);
        while (v->getLastUpdateSchema() < 85)
            v->noteUpdated();
    }
    rekeyAsOld(mark);
    refresh(top);
    const std::vector<TsDbObjectId> now = tskdGetAllAnnotations(top, TsFwBullsEyeCl::desc());
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], mark);
    EXPECT_TRUE(mark.isErased());
    DbRef<TsFwBullsEyeCl> m(now[0], TsDb::kForRead);
    EXPECT_TRUE(m->featureId() == keyed);
}

} // namespace
