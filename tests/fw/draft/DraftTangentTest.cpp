// Chasing tangency: the faces joined to a chosen face by smooth edges are drafted too.
#include "DraftTestSupport.h"

#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/FwObjectRead.h"
#include "feature/localmod/kvFilletCommand.h"

namespace {

// The plate with its vertical edge at (40, 0) rounded (radius 5): the right face, the
// round and the front face form one tangent chain; the right face's other edges are sharp.
struct RoundedPlate : DraftPlate {
    RoundedPlate()
    {
        kvFilletCommand* in = kvFilletCommand::documentInput();
        EXPECT_NE(in, nullptr);
        ENTITY_LIST edge;
        edge.add(edgeAt({40, 0, 10}));
        in->setEdgeList(edge);
        in->setFilletType(TsFwFillet::kConstant);
        in->setRadius("5", "label");
        EXPECT_EQ(in->makeFillet(), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
    }
    FACE* rightSide() const { return faceAt({40, 17.5, 10}); }
    FACE* frontSide() const { return faceAt({17.5, 0, 10}); }
    FACE* round() const
    {
        for (ENTITY* e : body()->entities(GK_FACE))
            if (static_cast<FACE*>(e)->geometry()->equation().type() == cone_type)
                return static_cast<FACE*>(e);
        return nullptr;
    }
    // The faces the draft hands the kernel, then the volume after the update.
    double draftVolume(const ENTITY_LIST& faces, int chase, int& drafted)
    {
        TsFwFaceTaperTraits t = traits(faces);
        t.setChaseTangency(chase);
        DbRef<TsFwFaceTaperFeat> made;
        EXPECT_EQ(TsFwFaceTaperFeat::make(t, made), Fw::eOk);
        {
            DbRef<TsFwFaceTaperFeat> w(made.id(), TsDb::kForWrite);
            ENTITY_LIST handed;
            EXPECT_EQ(w->taper()->getDraftFaces(handed, TsFwComputeAsNormalContext::defaultContext()), Fw::eOk);
            drafted = handed.iteration_count();
        }
        EXPECT_EQ(update(), Fw::eOk) << printed();
        return volume();
    }
};

} // namespace

TEST(FaceDraft, ChaseTangencyDraftsTheFacesTangentToTheChosenOnes)
{
    double chased = 0, chosen = 0;
    int drafted = 0;
    {
        RoundedPlate g;
        ASSERT_NE(g.rightSide(), nullptr);
        ASSERT_NE(g.round(), nullptr);
        ENTITY_LIST tangent;
        ASSERT_EQ(TsFwFeatureTraits::getTangentFaces(*g.rightSide(), tangent, nullptr), TsMe::eOk);
        EXPECT_EQ(tangent.iteration_count(), 2);
        EXPECT_GE(tangent.lookup(g.round()), 0);
        EXPECT_GE(tangent.lookup(g.frontSide()), 0);
        // The draft input offers them with the chosen face.
        TsFwFaceTaperTraits t = g.traits(ENTITY_LIST());
        t.setChaseTangency(1);
        int violation = 0;
        ENTITY_LIST more;
        EXPECT_EQ(t.isValidAsDraftFace(g.rightSide(), violation, more), 1);
        EXPECT_EQ(more.iteration_count(), 2);
        ENTITY_LIST one;
        one.add(g.rightSide());
        chased = g.draftVolume(one, 1, drafted);
        EXPECT_EQ(drafted, 3);
        EXPECT_TRUE(g.named());
        DraftPlate::expectNothingLeftSet();
    }
    {
        RoundedPlate g;
        ENTITY_LIST three;
        three.add(g.rightSide());
        three.add(g.round());
        three.add(g.frontSide());
        chosen = g.draftVolume(three, 0, drafted);
        EXPECT_EQ(drafted, 3);
    }
    {
        // Without chasing the face stands alone (the engine then takes its tangent
        // neighbours along by itself).
        RoundedPlate g;
        ENTITY_LIST one;
        one.add(g.rightSide());
        g.draftVolume(one, 0, drafted);
        EXPECT_EQ(drafted, 1);
    }
    EXPECT_NEAR(chased, chosen, 1e-6);
    EXPECT_LT(chased, 23892.7 - 1000);
}
