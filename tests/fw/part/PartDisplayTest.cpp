// Showing and hiding a part with its work features, and colouring it.
#include "PartFixture.h"
#include "PartTestSupport.h"

#include "feature/TsFwFeatureDisplay.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbSymbolTable.h>

#include <gkr/topology.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

TEST_F(PartDisplay, AMirroredPartShowsAReflectedCopyAndFilesItsModelBody)
{
    const DbRef__TsFwPart part = boxPart("0,0,2", "1,1,3");
    // Where each face's first edge lies, in the body's own coordinates; with
    // z negated for the reflected copy.
    auto marks = [](ENTITY* body, bool reflect) {
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        std::vector<position> out;
        for (int i = 0; i < faces.count(); ++i) {
            const position m = edge_mid_pos(static_cast<FACE*>(faces[i])->loop()->start()->edge());
            out.push_back(reflect ? position(m.x(), m.y(), -m.z()) : m);
        }
        return out;
    };
    auto same = [](const std::vector<position>& a, const std::vector<position>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_point(a[i], b[i]))
                return false;
        return true;
    };
    auto zRange = [](ENTITY* body) {
        const box b = static_cast<BODY*>(body)->bound();
        return std::make_pair(b.low().z(), b.high().z());
    };
    using Range = std::pair<double, double>;
    auto near = [](Range a, Range b) { return std::abs(a.first - b.first) < 1e-9 && std::abs(a.second - b.second) < 1e-9; };
    BODY* model = nullptr;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        model = p->getBody();
        p->setMirrored(true);
        EXPECT_EQ(p->getBody(), model);
        ASSERT_NE(p->TsDbBody::body(), model);
        // Reflected in the part's own plane: it stays where the part is.
        EXPECT_TRUE(near(zRange(model), {2, 3}));
        EXPECT_TRUE(near(zRange(p->TsDbBody::body()), {2, 3}));
        EXPECT_TRUE(same(marks(p->TsDbBody::body(), false), marks(model, true)));
    }
    const std::vector<position> modelMarks = marks(model, false);
    // The file holds the model body; the reopened part shows the copy again.
    const std::string path = file("mirrored.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        EXPECT_EQ(p->getBody(), model);
        EXPECT_TRUE(same(marks(model, false), modelMarks));
    }
    {
        TsDbDatabase back(false, true);
        DbRef__TsFwPart reopened(readBack(back, path, part.id()), TsDb::kForRead);
        ASSERT_TRUE(reopened.isOpen());
        ASSERT_TRUE(reopened->isMirrored());
        EXPECT_TRUE(same(marks(reopened->getBody(), false), modelMarks));
        EXPECT_TRUE(same(marks(reopened->TsDbBody::body(), true), modelMarks));
        // Each body's coedges name that body: nothing of another body came along.
        for (auto* b : {reopened->getBody(), static_cast<BODY*>(reopened->TsDbBody::body())})
            for (ENTITY* c : b->entities(GK_COEDGE))
                EXPECT_EQ(static_cast<COEDGE*>(c)->body(), b);
        // Faces of the model body map onto the copy the part shows.
        ENTITY_LIST faces;
        api_get_faces(reopened->getBody(), faces);
        ASSERT_GT(faces.count(), 0);
        ENTITY* shownFace = reopened->toLogical(faces[0]);
        ENTITY* owner = nullptr;
        ASSERT_TRUE(api_get_owner(shownFace, owner).ok());
        EXPECT_EQ(owner, reopened->TsDbBody::body());
    }
    // A new model body is shown reflected; unmirrored, the part shows it as it is.
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(model, copy).ok());
    ASSERT_EQ(p->setBody(copy), Tsrn::eOk);
    EXPECT_EQ(p->getBody(), copy);
    EXPECT_TRUE(same(marks(p->TsDbBody::body(), true), modelMarks));
    p->setMirrored(false);
    EXPECT_EQ(p->TsDbBody::body(), copy);
}

// A model body changed in place leaves the shown copy behind: mapping one of its
// faces makes the copy again, whether the part is open for write or for read.
TEST_F(PartDisplay, AStaleShownCopyIsMadeAgainWhenAModelFaceIsMapped)
{
    const DbRef__TsFwPart part = boxPart("0,0,2", "1,1,3");
    DbRef__TsFwPart(part.id(), TsDb::kForWrite)->setMirrored(true);
    for (TsDb::OpenMode mode : {TsDb::kForWrite, TsDb::kForRead}) {
        SCOPED_TRACE(mode == TsDb::kForWrite ? "open for write" : "open for read");
        DbRef__TsFwPart p(part.id(), mode);
        BODY* model = p->getBody();
        ASSERT_TRUE(api_apply_transf(model, translate_transf(vector(5, 0, 0))).ok());
        ASSERT_TRUE(api_change_body_trans(model, nullptr).ok());
        ENTITY_LIST faces;
        api_get_faces(model, faces);
        ASSERT_GT(faces.count(), 0);
        ENTITY* shown = p->toLogical(faces[0]);
        ENTITY* owner = nullptr;
        ASSERT_TRUE(api_get_owner(shown, owner).ok());
        EXPECT_EQ(owner, p->TsDbBody::body());
        EXPECT_NE(owner, model);
        EXPECT_EQ(p->toPhysical(shown), faces[0]);
        // The copy follows the moved model body.
        EXPECT_NEAR(get_body_box(static_cast<BODY*>(owner)).low().x(), get_body_box(model).low().x(), 1e-9);
    }
}

TEST_F(PartDisplay, AMirroredPartKeepsItsTwoBodiesThroughARecolour)
{
    const DbRef__TsFwPart part = boxPart("0,0,2", "1,1,3");
    BODY* model = nullptr;
    ENTITY* shownBody = nullptr;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        model = p->getBody();
        p->setMirrored(true);
        shownBody = p->TsDbBody::body();
        ASSERT_NE(shownBody, model);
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
}
