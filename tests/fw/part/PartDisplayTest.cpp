// Showing and hiding a part with its work features, and colouring it.
#include "PartFixture.h"
#include "PartTestSupport.h"

#include "feature/TsFwFeatureDisplay.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbSymbolTable.h>

#include <gtest/gtest.h>

// Work features of the tests: placed, they compute nothing.
#define FW_TEST_DATUM(CLASS, BASE)                                                         \
    class CLASS : public BASE {                                                            \
        TSRX_DECLARE_MEMBERS(CLASS);                                                       \
        using BASE::BASE;                                                                  \
        Fw::Status compute(const TsFwComputeContext&) override { return Fw::eOk; }         \
        TsMeDBString userName() const override { return TsMeDBString(name()); }            \
    };
FW_TEST_DATUM(FwTestWorkPoint, TsFwDatumPoint)
FW_TEST_DATUM(FwTestWorkAxis, TsFwDatumAxis)
FW_TEST_DATUM(FwTestWorkPlane, TsFwDatumPlane)
TSRX_DXF_DEFINE_MEMBERS(FwTestWorkPoint, TsFwDatumPoint, 25, 0, 0, "FWTESTWORKPOINT", "FwPartTests");
TSRX_DXF_DEFINE_MEMBERS(FwTestWorkAxis, TsFwDatumAxis, 25, 0, 0, "FWTESTWORKAXIS", "FwPartTests");
TSRX_DXF_DEFINE_MEMBERS(FwTestWorkPlane, TsFwDatumPlane, 25, 0, 0, "FWTESTWORKPLANE", "FwPartTests");

namespace {

class PartDisplay : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        if (!tsrxClassByName("FwTestWorkPoint")) {
            FwTestWorkPoint::rxInit();
            FwTestWorkAxis::rxInit();
            FwTestWorkPlane::rxInit();
        }
        mFrozen = addSymbolRecord<TsDbLayerTableRecord>(*db(), &TsDbDatabase::getLayerTable, "FROZEN");
        TsDbLayerTableRecord* layer = nullptr;
        ASSERT_EQ(tsdbOpenObject(layer, mFrozen, TsDb::kForWrite), Tsrn::eOk);
        layer->setIsFrozen(true);
        layer->close();
    }

    // A work feature of the part with a display entity (on the frozen layer
    // when asked), installed at the end of the part's features.
    template <class Kind>
    TsDbObjectId addDatum(const DbRef__TsFwPart& part, bool userCreated, bool frozen, bool withDisplay = true)
    {
        auto* f = new Kind(part, userCreated ? 1 : 0, false);
        TsDbObjectId id;
        EXPECT_EQ(f->addToDatabase(TsMeDatabaseContext(db(), db()->namedObjectsDictionaryId()), id), Tsrn::eOk);
        if (withDisplay) {
            auto* d = new TsFwFeatureDisplay(DbRef__TsFwFeature(id), 0);
            if (frozen)
                d->setLayer(mFrozen);
            TsDbBlockTableRecord* ms = nullptr;
            EXPECT_EQ(tsdbOpenObject(ms, db()->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
            TsDbObjectId displayId;
            EXPECT_EQ(ms->appendTsDbEntity(displayId, d), Tsrn::eOk);
            d->close();
            ms->close();
            f->setDatumDisplay(DbRef<TsFwFeatureDisplay>(displayId));
        }
        f->close();
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        TsFwFeatureTsMeDbRefArray one;
        one.append(DbRef__TsFwFeature(id));
        p->installAtFeatureIdx(p->getAllFeatures().length(), one);
        return id;
    }
    static bool shown(const TsDbObjectId& datum)
    {
        DbRef<TsFwDatumFeat> f(datum, TsDb::kForRead);
        return f.isOpen() && f->isVisible() != 0;
    }

    TsDbObjectId mFrozen;
};

} // namespace

TEST_F(PartDisplay, EachSetterShowsItsKindAndReportsFrozenLayers)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const TsDbObjectId point = addDatum<FwTestWorkPoint>(part, true, true);
    const TsDbObjectId axis = addDatum<FwTestWorkAxis>(part, true, true);
    const TsDbObjectId plane = addDatum<FwTestWorkPlane>(part, true, true);
    const TsDbObjectId thawedPlane = addDatum<FwTestWorkPlane>(part, true, false);
    // Work points made by another feature keep their visibility.
    const TsDbObjectId madePoint = addDatum<FwTestWorkPoint>(part, false, false);
    // A work axis without a display entity is passed over.
    addDatum<FwTestWorkAxis>(part, true, false, false);

    using Setter = Fw::Status (TsFwPart::*)(TsDb::Visibility);
    struct {
        Setter setter;
        Fw::Status frozen;
        std::vector<TsDbObjectId> acted;
    } cases[] = {
        {&TsFwPart::setWorkPointVisibility, Fw::eOk, {point}},
        {&TsFwPart::setWorkAxisVisibility, Fw::eWorkAxesFrozen, {axis}},
        {&TsFwPart::setWorkPlaneVisibility, Fw::eWorkPlanesFrozen, {plane, thawedPlane}},
    };
    const std::vector<TsDbObjectId> all{point, axis, plane, thawedPlane};
    for (const auto& c : cases) {
        {
            DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
            // Shown on a frozen layer: reported, and shown all the same.
            EXPECT_EQ(((p.get())->*c.setter)(TsDb::kVisible), c.frozen);
        }
        for (const TsDbObjectId& id : all)
            EXPECT_EQ(shown(id), std::find(c.acted.begin(), c.acted.end(), id) != c.acted.end());
        EXPECT_FALSE(shown(madePoint));
        {
            DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
            EXPECT_EQ(((p.get())->*c.setter)(TsDb::kInvisible), Fw::eOk);
        }
        for (const TsDbObjectId& id : all)
            EXPECT_FALSE(shown(id));
    }

    // Blank and unblank take the entity and every work feature along.
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        p->unblank();
        EXPECT_EQ(p->visibility(), TsDb::kVisible);
    }
    for (const TsDbObjectId& id : all)
        EXPECT_TRUE(shown(id));
    EXPECT_FALSE(shown(madePoint));
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        p->blank();
        EXPECT_EQ(p->visibility(), TsDb::kInvisible);
    }
    for (const TsDbObjectId& id : all)
        EXPECT_FALSE(shown(id));
}

TEST_F(PartDisplay, AMirroredPartKeepsItsTwoBodiesThroughARecolour)
{
    const DbRef__TsFwPart part = boxPart("0,0,2", "1,1,3");
    BODY* model = nullptr;
    BODY* shownBody = nullptr;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        model = p->getBody();
        ASSERT_NE(model, nullptr);
        shownBody = TsFwPart::makeMirroredBodyCopy(model);
        ASSERT_NE(shownBody, nullptr);
        p->setMirrored(true);
        EXPECT_EQ(p->exchangeBody(shownBody), model);
    }
    for (short index : {1, 5}) {
        // Through the host's entity interface, as the host's own commands colour it.
        DbRef<TsDbEntity> e(part.id(), TsDb::kForWrite);
        ASSERT_EQ(e->setColorIndex(index), Tsrn::eOk);
        EXPECT_EQ(e->colorIndex(), index);
    }
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    EXPECT_EQ(p->setColorIndex(300), Tsrn::eInvalidInput);
    EXPECT_EQ(p->colorIndex(), 5);
    EXPECT_EQ(p->getBody(), model);
    EXPECT_EQ(p->TsDbBody::body(), shownBody);
    // Let the part's entity hold its model body again before it goes.
    BODY* back = static_cast<BODY*>(p->exchangeBody(model));
    EXPECT_EQ(back, shownBody);
    p->setMirrored(false);
    api_delent(back);
}
