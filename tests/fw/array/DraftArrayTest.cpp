// A feature array whose group holds a boss and a draft of its four sides: the draft
// keeps drafting the base boss, its copy in the array's sub-model is flagged as in the
// array, and a draft with the edge-draft repair bit (which is also the array-base bit)
// is not taken for the array's base feature.
#include "PatternPlate.h"

#include "depid/ATTRIB_MERGEABLE_EDGE.h"
#include "depid/FwTagProtocol.h"
#include "feature/localmod/TsFwEdgeTaper.h"
#include "feature/localmod/TsFwFaceTaperFeat.h"
#include "feature/localmod/TsFwFaceTaperTraits.h"
#include "feature/localmod/TsFwSpecificTaper.h"
#include "feature/TsFwVolumeFeat.h"
#include "feature/pattern/TsFwFeatureArray.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/FwArrayInput.h"

#include <qit/CI_Command.h>
#include <tsme/TsMeDGraph.h>

#include <cmath>

namespace {

const double kT5 = std::tan(5 * M_PI / 180);

struct DraftArray : PatternPlate, ::testing::Test {
    DraftArray()
    {
        static const bool registered = (TsFwFaceTaperFeat::desc(), TsFwPlaneTaper::desc(), TsFwShadowTaper::desc(),
                                        TsFwEdgeTaper::desc(), TsFwFaceTaperTraits::desc(), tsrxBuildClassHierarchy(),
                                        true);
        (void)registered;
    }
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody();
    }
    FACE* faceAt(const position& mid) const
    {
        for (ENTITY* e : body()->entities(GK_FACE))
            if ((static_cast<FACE*>(e)->bound().mid() - mid).len() < 1e-6)
                return static_cast<FACE*>(e);
        return nullptr;
    }
};

} // namespace

// A 10 x 10 boss at (40..50, 20..30) from the plate's top (z = 10) up to z = 20, its
// sides drafted 5 degrees about the top face: each boss loses 1000 less
// a b h - (a + b) t h^2 + 4/3 t^2 h^3 with a = b = h = 10. Three instances 25 apart
// along x; the draft is marked as read from a drawing before 7.0.0.5.
TEST_F(DraftArray, ADraftInTheGroupWithTheRepairBitIsNoArrayBase)
{
    const TsGePoint3d c[] = {{40, 20, 0}, {50, 20, 0}, {50, 30, 0}, {40, 30, 0}};
    std::vector<TsDbObjectId> rect;
    for (int k = 0; k < 4; ++k)
        rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
    const TsDbObjectId boss = extrude(rect, TsFwVolFeatWithTrim::kBlind, TsFwVolumeFeat::kJoin, "20");
    ASSERT_FALSE(boss.isNull());
    const double bossLoss = 1000 - (1000 - 20 * kT5 * 100 + 4.0 / 3 * kT5 * kT5 * 1000);
    ASSERT_NEAR(volume(), kPlate - kHole + 1000, 1e-6);
    TsFwFaceTaperTraits t(DbRef__TsFwPart(part), 0);
    t.setDraftType(TsFwFaceTaperTraits::kPlaneDraft);
    ASSERT_EQ(t.setDraftPlane(faceAt({50, 30, 10}) ? faceAt({50, 30, 10}) : nullptr, DbRef<TsFwDatumPlane>()),
              Fw::eOk);
    t.setDrawDirection(1);
    t.setChaseTangency(0);
    t.setAngle("5", 0);
    for (const position& m : {position(50, 25, 15), position(40, 25, 15), position(45, 20, 15), position(45, 30, 15)}) {
        FACE* f = faceAt(m);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(t.addDraftFace(f, 0), Fw::eOk);
    }
    DbRef<TsFwFaceTaperFeat> draft;
    ASSERT_EQ(TsFwFaceTaperFeat::make(t, draft), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk) << output();
    ASSERT_NEAR(volume(), kPlate - kHole + 1000 - bossLoss, 1e-6);

    {
        DbRef<TsFwFaceTaperFeat> w(draft.id(), TsDb::kForWrite);
        w->setKLV70EdgeTaperFeatRepairOn();
    }
    FwRectArrayInput values;
    values.numRows = CI_Str("1");
    values.rowSpacing = CI_Str("10");
    values.numColumns = CI_Str("3");
    values.columnSpacing = CI_Str("25");
    TsFwFeatureTsMeDbRefArray group;
    group.append(DbRef__TsFwFeature(boss));
    group.append(DbRef__TsFwFeature(draft.id()));
    TsDbObjectId made;
    ASSERT_EQ(TsFwRectangularFeatArray::make(DbRef__TsFwPart(part), group,
                                             DbRef<TsFwDatumOrientedPlane>(sketchPlaneOf(boss)), values, made),
              Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk) << output();
    // The base boss stays drafted (the instances' copies of the draft find no faces of
    // their own boss yet: see the module's notes).
    EXPECT_LE(volume(), kPlate - kHole + 3 * 1000 - bossLoss + 1e-6);
    const auto* array = TsFwFeatureArray::cast(tsmePeekObject(made));
    ASSERT_NE(array, nullptr);
    const DbRef__TsFwFeature base = array->rNewBaseFeature();
    ASSERT_FALSE(base.isNull());
    EXPECT_NE(TsFwVolumeFeat::cast(tsmePeekObject(base.id())), nullptr) << "the boss's copy is the base";
    // The draft's copy is in the array and carries no repair meaning there.
    bool sawDraftCopy = false;
    for (int i = 0; i < array->getFeatureOrder().length(); ++i) {
        const auto* copy = TsFwFaceTaperFeat::cast(tsmePeekObject(array->getFeatureOrder()[i].id()));
        if (copy == nullptr)
            continue;
        sawDraftCopy = true;
        EXPECT_TRUE(copy->isInArray());
        EXPECT_FALSE(copy->isKLV70EdgeTaperFeatRepairOn());
        EXPECT_EQ(copy->bIsArrayBaseFeature(), 0);
    }
    EXPECT_TRUE(sawDraftCopy);
    for (ENTITY* e : body()->entities(GK_EDGE))
        EXPECT_EQ(FwDepId::firstTag<ATTRIB_MERGEABLE_EDGE>(e, ATTRIB_MERGEABLE_EDGE::typeCode()), nullptr);
    EXPECT_EQ(TsFwSpecificTaper::computedTaper(), nullptr);
}
