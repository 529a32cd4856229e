// Centre lines the person draws on a view: kept with the view for the part it shows,
// drawn as centre marks and axis lines by the automatic pass (named by the part's
// base feature and their number), reused across updates, erased when taken out of
// the view's record, filed with the view; what cannot be drawn is refused or dropped.
#include "../hole/HoleTestSupport.h"

#include "drawing/TsFwDrawAppXProtocol.h"
#include "drawing/annotations/TsFwCtrline.h"
#include "depid/ATTRIB_STAG.h"
#include "part/TsFwBase.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewAnnotation.h>
#include <kd/TsKdViews.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The 100 x 50 x 20 plate with a drilled hole of diameter 10 through at (25, 25).
struct UserCentreLines : ::testing::Test, HolePlate {
    TsFwDrawAppXProtocol protocol;
    TsDbObjectId top;

    UserCentreLines()
    {
        TsKdClDflts::reset();
        TsFwPart::desc()->addX(TsKdDrawAppXProtocol::desc(), &protocol);
        HoleSizes s;
        hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, workPoint(25, 25), s);
        EXPECT_EQ(update(), Fw::eOk);
        TsKdViewOptions o;
        o.centerLines = true;
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(db, part, {0, 0, -1}, 1, {200, 150, 0}, db->paperSpaceId(), o, top, why),
                  TsMe::eOk)
            << why;
    }
    ~UserCentreLines() override
    {
        TsFwPart::desc()->delX(TsKdDrawAppXProtocol::desc());
        TsKdClDflts::reset();
    }
    TsKdCustomCenterline line(const TsGePoint3d& a, const TsGePoint3d& b) const
    {
        TsKdCustomCenterline c;
        c.body = part;
        c.start = a, c.end = b;
        return c;
    }
    TsKdCustomCenterline circle(const TsGePoint3d& at, double r) const
    {
        TsKdCustomCenterline c;
        c.body = part;
        c.kind = TsKdCustomCenterline::kCircArc;
        c.start = at, c.normal = {0, 0, 1}, c.radius = r;
        return c;
    }
    bool add(const TsKdCustomCenterline& c)
    {
        DbRef<TsKdDwgView> v(top, TsDb::kForWrite);
        return v->addCustomCenterline(c);
    }
    void refresh()
    {
        std::string why;
        EXPECT_EQ(tskdUpdateView(top, why), TsMe::eOk) << why;
    }
    std::vector<TsDbObjectId> marks() const { return tskdGetAllAnnotations(top, TsFwBullsEyeCl::desc()); }
    std::vector<TsDbObjectId> lines() const { return tskdGetAllAnnotations(top, TsFwLineCl::desc()); }
    TsDbObjectId base() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->base().id();
    }
    // The mark of the user's circle: the one named by the base feature.
    TsDbObjectId userMark() const
    {
        for (const TsDbObjectId& id : marks()) {
            DbRef<TsFwBullsEyeCl> m(id, TsDb::kForRead);
            if (m->featureId().leafFeature().id() == base())
                return id;
        }
        return TsDbObjectId();
    }
};

TEST_F(UserCentreLines, AreDrawnReusedAndErasedWithTheViewsRecord)
{
    ASSERT_EQ(marks().size(), 1u);
    const TsDbObjectId holeMark = marks()[0];
    ASSERT_TRUE(add(line({10, 10, 20}, {90, 10, 20})));
    ASSERT_TRUE(add(circle({75, 25, 20}, 6)));
    refresh();
    ASSERT_EQ(lines().size(), 1u);
    ASSERT_EQ(marks().size(), 2u);
    const TsDbObjectId axis = lines()[0], mark = userMark();
    ASSERT_FALSE(mark.isNull());
    {
        DbRef<TsFwLineCl> l(axis, TsDb::kForRead);
        EXPECT_EQ(l->featureId().leafFeature().id(), base());
        EXPECT_EQ(l->featureId().surfaceId(), 0);
        EXPECT_EQ(l->bodyInstanceRef(), part);
        EXPECT_TRUE(l->startPoint().isEqualTo({10, 10, 20}));
        EXPECT_TRUE(l->endPoint().isEqualTo({90, 10, 20}));
        DbRef<TsFwBullsEyeCl> m(mark, TsDb::kForRead);
        EXPECT_EQ(m->featureId().surfaceId(), 1);
        EXPECT_NEAR(m->circle().radius(), 6, 1e-12);
        EXPECT_TRUE(m->circle().center().isEqualTo({75, 25, 20}));
    }
    // Updated again: the same annotations, the hole's mark as well.
    refresh();
    EXPECT_EQ(lines(), std::vector<TsDbObjectId>{axis});
    ASSERT_EQ(marks().size(), 2u);
    EXPECT_EQ(userMark(), mark);
    EXPECT_NE(std::find(marks().begin(), marks().end(), holeMark), marks().end());

    // The circle taken out of the record: its mark goes with its lines; the line and
    // the hole's mark stay.
    std::vector<TsDbObjectId> markLines;
    {
        DbRef<TsFwBullsEyeCl> m(mark, TsDb::kForRead);
        markLines = m->entities();
    }
    {
        DbRef<TsKdDwgView> v(top, TsDb::kForWrite);
        EXPECT_FALSE(v->removeCustomCenterline(2));
        ASSERT_TRUE(v->removeCustomCenterline(1));
    }
    refresh();
    EXPECT_TRUE(mark.isErased());
    ASSERT_FALSE(markLines.empty());
    for (const TsDbObjectId& e : markLines)
        EXPECT_TRUE(e.isErased());
    EXPECT_EQ(marks(), std::vector<TsDbObjectId>{holeMark});
    EXPECT_EQ(lines(), std::vector<TsDbObjectId>{axis});
}

// A user's circle on the hole's own centre is a concentric mark: one mark is drawn,
// the larger circle's; a face of the base feature can take none of them over.
TEST_F(UserCentreLines, ACircleOnTheHolesCentreMergesWithItsMark)
{
    ASSERT_TRUE(add(circle({25, 25, 20}, 8)));
    refresh();
    int shown = 0;
    double radius = 0;
    for (const TsDbObjectId& id : marks()) {
        DbRef<TsFwBullsEyeCl> m(id, TsDb::kForRead);
        if (!m->isHideSuppressed() && m->isVisible()) {
            ++shown;
            radius = m->circle().radius();
        }
    }
    EXPECT_EQ(shown, 1);
    EXPECT_NEAR(radius, 8, 1e-12);
}

// A face tagged with the part's base feature and the number of a drawn centre line
// (a part made from a solid carries such tags) neither takes the drawn mark over nor
// moves it to its own circle.
TEST_F(UserCentreLines, AFaceWithTheSameNameKeepsItsOwnMark)
{
    ASSERT_TRUE(add(circle({75, 25, 20}, 2)));
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        int walls = 0;
        for (int i = 0; i < faces.count(); ++i) {
            SURFACE* s = static_cast<FACE*>(faces[i])->geometry();
            if (s == nullptr || s->equation().type() != cone_type)
                continue;
            ++walls;
            while (ATTRIB* a = find_attrib(s, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE)) {
                a->unhook();
                a->lose();
            }
            new ATTRIB_STAG(s, TsFwParentFeatureIdList(), DbRef__TsFwFeature(p->base().id()), 0);
        }
        ASSERT_EQ(walls, 1);
    }
    refresh();
    std::vector<std::pair<TsGePoint3d, double>> seen;
    for (const TsDbObjectId& id : marks()) {
        DbRef<TsFwBullsEyeCl> m(id, TsDb::kForRead);
        if (!m->isHideSuppressed() && m->isVisible())
            seen.emplace_back(m->circle().center(), m->circle().radius());
    }
    // The base feature's face gets no automatic mark of the view's kinds; the drawn
    // one stays where it was drawn, at its radius.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].first.isEqualTo({75, 25, 20}));
    EXPECT_NEAR(seen[0].second, 2, 1e-12);
}

TEST_F(UserCentreLines, WhatCannotBeDrawnIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TsKdCustomCenterline noBody = line({0, 0, 20}, {10, 0, 20});
    noBody.body = TsDbObjectId();
    TsKdCustomCenterline unknown = line({0, 0, 20}, {10, 0, 20});
    unknown.kind = static_cast<TsKdCustomCenterline::Kind>(5);
    TsKdCustomCenterline flat = circle({0, 0, 20}, 5);
    flat.normal = {0, 0, 0};
    const TsKdCustomCenterline rows[] = {
        line({0, 0, 20}, {0, 0, 20}), line({nan, 0, 20}, {10, 0, 20}), line({0, 0, 20}, {1e300, 0, 20}),
        circle({0, 0, 20}, 0),        circle({0, 0, 20}, -1),          circle({0, 0, 20}, 1e7),
        circle({0, 0, 20}, nan),      noBody,                          unknown,
        flat,
    };
    for (const TsKdCustomCenterline& c : rows)
        EXPECT_FALSE(add(c)) << c.kind << " " << c.radius;
    DbRef<TsKdDwgView> v(top, TsDb::kForRead);
    EXPECT_TRUE(v->customCenterlines().empty());
}

// Filed with the view for every filer; an entry that cannot be drawn (a radius made
// NaN in the record) is left out, the view marked for update, and that update erases
// its mark while the other centre line stays.
TEST_F(UserCentreLines, AreFiledWithTheViewAndADamagedOneIsDropped)
{
    ASSERT_TRUE(add(line({10, 10, 20}, {90, 10, 20})));
    ASSERT_TRUE(add(circle({75, 25, 20}, 6.25)));
    refresh();
    const TsDbObjectId axis = lines().at(0), mark = userMark();
    for (TsDb::FilerType type : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kCopyFiler}) {
        TsDbDwgFiler out(type);
        {
            DbRef<TsKdDwgView> v(top, TsDb::kForRead);
            ASSERT_EQ(v->dwgOutFields(&out), Tsrn::eOk);
        }
        out.seek(0);
        TsKdBaseView back;
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk) << type;
        EXPECT_FALSE(back.needsUpdate());
        ASSERT_EQ(back.customCenterlines().size(), 2u);
        EXPECT_EQ(back.customCenterlines(part).size(), 2u);
        EXPECT_EQ(back.customCenterlines()[0].kind, TsKdCustomCenterline::kLineSeg);
        EXPECT_TRUE(back.customCenterlines()[0].end.isEqualTo({90, 10, 20}));
        EXPECT_EQ(back.customCenterlines()[1].radius, 6.25);
    }
    {
        DbRef<TsKdDwgView> v(top, TsDb::kForWrite);
        TsDbDwgFiler out(TsDb::kFileFiler);
        ASSERT_EQ(v->dwgOutFields(&out), Tsrn::eOk);
        std::vector<std::uint8_t> bytes = out.buffer();
        const double radius = 6.25, nan = std::numeric_limits<double>::quiet_NaN();
        auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(&radius),
                              reinterpret_cast<const std::uint8_t*>(&radius) + sizeof radius);
        ASSERT_NE(at, bytes.end());
        std::memcpy(&*at, &nan, sizeof nan);
        TsDbDwgFiler in(TsDb::kFileFiler);
        in.setBuffer(bytes);
        ASSERT_EQ(v->dwgInFields(&in), Tsrn::eOk);
        EXPECT_TRUE(v->needsUpdate());
        ASSERT_EQ(v->customCenterlines().size(), 1u);
        EXPECT_EQ(v->customCenterlines()[0].kind, TsKdCustomCenterline::kLineSeg);
    }
    refresh();
    EXPECT_TRUE(mark.isErased());
    EXPECT_TRUE(userMark().isNull());
    EXPECT_EQ(lines(), std::vector<TsDbObjectId>{axis});
}

} // namespace
