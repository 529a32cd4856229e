// Turning faces and edges of a part body into one feature: the levels of an
// id, which features of the faces are offered and in what order, how the user
// walks them, the face order of an edge and where a pick meets a face.
#include "FeaturePartSupport.h"

#include "depid/ATTRIB_STAG.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/TsFwPickNestedFeature.h"
#include "feature/TsFwPickOwnerFeature.h"
#include "feature/TsFwPickPrimitiveFeature.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <qit/CI_Util.h>
#include <qit/CToolTip.h>
#include <tsrn/TsRnInput.h>

#include <cmath>
#include <string>

namespace {

TsFwFeatureId idOf(std::initializer_list<DbRef__TsFwFeature> links, const DbRef__TsFwFeature& leaf)
{
    TsFwFeatureId id;
    for (const DbRef__TsFwFeature& l : links)
        id.push(TsFwParentFeatureId(l));
    id.leafFeature(leaf);
    return id;
}

// Faces of the block by the axis and side of their normal.
FACE* side(BODY* b, int axis, bool high)
{
    ENTITY_LIST faces;
    get_all_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        const box bx = f->bound();
        const double lo[3] = {bx.low().x(), bx.low().y(), bx.low().z()};
        const double hi[3] = {bx.high().x(), bx.high().y(), bx.high().z()};
        if (std::fabs(lo[axis] - hi[axis]) < 1e-9 && (std::fabs(lo[axis]) > 1e-9) == high)
            return f;
    }
    return nullptr;
}

EDGE* commonEdge(FACE* a, FACE* b)
{
    for (LOOP* l = a->loop(); l != nullptr; l = l->next())
        for (COEDGE* c : l->coedges()) {
            FACE* f1 = nullptr;
            FACE* f2 = nullptr;
            edge_manifold_faces(c->edge(), f1, f2);
            if ((f1 == a && f2 == b) || (f1 == b && f2 == a))
                return c->edge();
        }
    return nullptr;
}

ENTITY_LIST listOf(std::initializer_list<ENTITY*> entities)
{
    ENTITY_LIST l;
    for (ENTITY* e : entities)
        l.add(e);
    return l;
}

class FeaturePick : public FeaturePartTest {
protected:
    void SetUp() override
    {
        FeaturePartTest::SetUp();
        TsRnInput::instance().clear();
        base = feature("Base1");
        extrude = feature("Extrude1");
        fillet = feature("Fillet1");
        // The unit block: the base names the bottom, the extrusion the sides and
        // top, the later fillet shares the top.
        body = block(0, 0, 0, 1, 1, 1);
        tag(side(body, 2, false), idOf({}, base));
        for (FACE* f : {side(body, 0, false), side(body, 0, true), side(body, 1, false), side(body, 1, true),
                        side(body, 2, true)})
            tag(f, idOf({}, extrude));
        tag(side(body, 2, true), idOf({}, fillet));
        partId = makePart({base, extrude, fillet}, body);
        instance = TsFwPartInstance(DbRef<TsFwPart>(partId));
    }
    void TearDown() override
    {
        TsRnInput::instance().clear();
        FeaturePartTest::TearDown();
    }
    static void tag(FACE* f, const TsFwFeatureId& id) { new ATTRIB_STAG(f->geometry(), id); }

    DbRef__TsFwFeature base, extrude, fillet;
    BODY* body = nullptr;
    TsDbObjectId partId;
    TsFwPartInstance instance;
};

// A link whose feature's class cannot be asked counts as a combine; no class of
// this build is one, so live links end the leading run. A link that holds no
// features (an input the leaf was named under) is no level: the nested and
// primitive pickers pass over it.
TEST_F(FeaturePick, LevelsCutsAndPrimitiveIdsOfHandBuiltIds)
{
    const DbRef__TsFwFeature leaf = feature("Leaf1");
    const DbRef__TsFwFeature pattern = FeatureDbTest::pattern("Pattern1");
    const DbRef__TsFwFeature input = feature("Input1");
    const DbRef__TsFwFeature gone = feature("Gone1");
    erase(gone);
    struct Case {
        const char* name;
        TsFwFeatureId id;
        long levels;
        DbRef__TsFwFeature atZero, atOne, primitive;
        int cutLinksAtZero;
        bool cutAtZeroHasLeaf;
        int primitiveLinks;
        bool primitiveHasLeaf;
    };
    const Case cases[] = {
        {"null id", TsFwFeatureId(), -1, {}, {}, {}, 0, false, 0, false},
        {"leaf only", idOf({}, leaf), 0, leaf, {}, leaf, 0, true, 0, true},
        {"live link", idOf({pattern}, leaf), 0, pattern, {}, pattern, 1, false, 1, false},
        {"erased link then live", idOf({gone, pattern}, leaf), 1, gone, pattern, pattern, 1, false, 2, false},
        {"erased link only", idOf({gone}, leaf), 1, gone, leaf, leaf, 1, false, 1, true},
        {"input link", idOf({input}, leaf), 0, leaf, {}, leaf, 1, true, 1, true},
        {"erased link then input", idOf({gone, input}, leaf), 1, gone, leaf, leaf, 1, false, 2, true},
        {"input then pattern", idOf({input, pattern}, leaf), 0, pattern, {}, pattern, 2, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TsFwPickNestedFeature::levelsToPrimitiveFeature(c.id), c.levels);
        EXPECT_EQ(TsFwPickNestedFeature::getFeature(c.id, 0), c.atZero);
        EXPECT_EQ(TsFwPickNestedFeature::getFeature(c.id, 1), c.atOne);
        EXPECT_EQ(TsFwPickPrimitiveFeature::primitiveFeature(c.id), c.primitive);
        const TsFwFeatureId cut = TsFwPickNestedFeature::feature(c.id, 0);
        EXPECT_EQ(cut.parentFeatures().nbrParents(), c.cutLinksAtZero);
        EXPECT_EQ(!cut.leafFeature().isNull(), c.cutAtZeroHasLeaf);
        const TsFwFeatureId prim = TsFwPickPrimitiveFeature::primitiveFeatureId(c.id);
        EXPECT_EQ(prim.parentFeatures().nbrParents(), c.primitiveLinks);
        EXPECT_EQ(!prim.leafFeature().isNull(), c.primitiveHasLeaf);
        EXPECT_TRUE(TsFwPickNestedFeature::feature(c.id, -1).isNull()) << "a negative level cuts nothing";
    }
    EXPECT_EQ(TsFwPickNestedFeature::getFeature(idOf({gone, pattern}, leaf), -1), leaf) << "negative: the leaf";
    EXPECT_TRUE(TsFwPickNestedFeature::getFeature(idOf({gone, pattern}, leaf), 2).isNull()) << "beyond its levels";
    EXPECT_TRUE(TsFwPickNestedFeature::feature(idOf({gone}, leaf), 1) == idOf({gone}, leaf))
        << "cut at the number of links: the id itself";
}

TEST_F(FeaturePick, AFaceOfOneFeatureIsTakenWithoutAsking)
{
    TsFwPickOwnerFeature picker;
    ENTITY_LIST faces = listOf({side(body, 2, false)});
    ASSERT_EQ(picker.toggleFeatures(ENTITY_LIST(), faces, instance, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(picker.pickedFeature(), base);
    EXPECT_EQ(picker.partInstance(), instance);
    EXPECT_EQ(picker.toggleFeatures(ENTITY_LIST(), ENTITY_LIST(), instance, TsGePoint3d()), Fw::eGenericError)
        << "no faces";
}

// Top (extrusion and fillet) and the x- side (extrusion alone): the extrusion
// counts 1 + 2, the fillet 1, so the extrusion is offered first.
TEST_F(FeaturePick, CandidatesAreOfferedByCountAndWalkedInTurn)
{
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        Fw::Status status;
        const char* picked;
        const char* lastLabel;
    };
    const Case cases[] = {
        {"accept the first", {""}, Fw::eOk, "Extrude1", "Extrude1"},
        {"next then accept", {"Next", ""}, Fw::eOk, "Fillet1", "Fillet1"},
        {"next on the last wraps", {"N", "N", ""}, Fw::eOk, "Extrude1", "Extrude1"},
        {"cancel", {"^C"}, Fw::eCancelled, nullptr, "Extrude1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& a : c.answers)
            TsRnInput::instance().push(a);
        TsFwPickPrimitiveFeature picker;
        ENTITY_LIST faces = listOf({side(body, 2, true), side(body, 0, false)});
        EXPECT_EQ(picker.toggleFeatures(ENTITY_LIST(), faces, instance, TsGePoint3d(0.5, 0.5, 1)), c.status);
        EXPECT_EQ(CI_Util::lastLabel(), c.lastLabel);
        EXPECT_EQ(CToolTip::lastShown(), c.lastLabel);
        EXPECT_EQ(CToolTip::openCount(), 0) << "the tooltip goes with every return";
        EXPECT_EQ(CI_Cursor::current(), 0);
        if (c.picked != nullptr)
            EXPECT_EQ(FwFeaturePick::featureName(picker.pickedFeature().leafFeature()), c.picked);
        else
            EXPECT_TRUE(picker.isNull()) << "a cancel picks nothing";
        EXPECT_TRUE(TsRnInput::instance().empty());
        TsRnInput::instance().clear();
    }
}

// The top carries the extrusion and the fillet; a picked x- face belongs to the
// extrusion alone, so the fillet drops out and nothing is asked.
TEST_F(FeaturePick, APickedEntityKeepsOnlyTheFeaturesItBelongsTo)
{
    TsFwPickOwnerFeature picker;
    ENTITY_LIST faces = listOf({side(body, 2, true)});
    ASSERT_EQ(picker.toggleFeatures(listOf({side(body, 0, false)}), faces, instance, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(picker.pickedFeature(), extrude);
    TsFwPickOwnerFeature unpicked;
    EXPECT_EQ(unpicked.toggleFeatures(ENTITY_LIST(), faces, instance, TsGePoint3d()), Fw::eCancelled)
        << "without a picked entity both are offered (no answer left cancels)";
}

TEST_F(FeaturePick, ClassFiltersRefuseEveryCandidate)
{
    const TsRxClassTsMePtrArray only{TsFwPatternFeat::desc()};
    TsFwPickOwnerFeature included(1, 0, 1, &only, nullptr);
    ENTITY_LIST faces = listOf({side(body, 2, false)});
    EXPECT_EQ(included.toggleFeatures(ENTITY_LIST(), faces, instance, TsGePoint3d()), Fw::eBadInput);
    const TsRxClassTsMePtrArray features{TsFwFeature::desc()};
    TsFwPickOwnerFeature excluded(1, 0, 1, nullptr, &features);
    EXPECT_EQ(excluded.toggleFeatures(ENTITY_LIST(), faces, instance, TsGePoint3d()), Fw::eBadInput);
    TsFwPickOwnerFeature derived(1, 0, 1, &features, nullptr);
    EXPECT_EQ(derived.toggleFeatures(ENTITY_LIST(), faces, instance, TsGePoint3d()), Fw::eOk) << "a derived class passes";
}

TEST_F(FeaturePick, InstancesOfOnePatternAreOneCandidate)
{
    const DbRef__TsFwFeature pat = pattern("Pattern1");
    int n = 0;
    for (FACE* f : {side(body, 0, true), side(body, 1, false), side(body, 1, true)}) {
        TsFwFeatureId id;
        id.push(TsFwArrayParentFeatureId(pat, ++n));
        id.leafFeature(extrude);
        tag(f, id);
    }
    // Each face also carries the plain extrusion id: keep to the pattern's ids.
    TsFwPickPrimitiveFeature picker;
    const TsRxClassTsMePtrArray patterns{TsFwPatternFeat::desc()};
    TsFwPickPrimitiveFeature onlyPatterns(1, 0, 1, &patterns, nullptr);
    ENTITY_LIST faces = listOf({side(body, 0, true), side(body, 1, false), side(body, 1, true)});
    ASSERT_EQ(onlyPatterns.toggleFeatures(ENTITY_LIST(), faces, instance, TsGePoint3d()), Fw::eOk)
        << "three instances collapse to one candidate: no prompt";
    EXPECT_EQ(onlyPatterns.pickedFeature().parentFeatures().ownerFeature(), pat);
    EXPECT_EQ(onlyPatterns.pickedId().arrayInstance(), 1) << "the first one met";
}

TEST_F(FeaturePick, TheNestedPickerOffersTheFeatureInsideAnUnknownLink)
{
    const DbRef__TsFwFeature gone = feature("Gone1");
    erase(gone);
    tag(side(body, 0, true), idOf({gone}, fillet));
    // Level 0 is the erased link (refused: its class cannot pass the filter),
    // level 1 the fillet inside it; the extrusion at level 0 with it.
    TsRnInput::instance().push("Next");
    TsRnInput::instance().push("");
    TsFwPickNestedFeature picker;
    ENTITY_LIST faces = listOf({side(body, 0, true)});
    ASSERT_EQ(picker.toggleFeatures(ENTITY_LIST(), faces, instance, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(picker.level(), 1);
    EXPECT_EQ(picker.pickedFeature(), fillet);
    EXPECT_TRUE(picker.pickedFeatureId() == idOf({gone}, fillet));
}

// A face named under an input that holds nothing (a chamfer under its edge's id,
// an input outside the part) is offered as the feature that made it, and that
// feature finds the face.
TEST_F(FeaturePick, TheNestedPickerPassesOverAnInputLink)
{
    const DbRef__TsFwFeature input = feature("Input1");
    const DbRef__TsFwFeature chamfer = feature("Chamfer1");
    BODY* other = block(2, 0, 0, 3, 1, 1);
    FACE* face = side(other, 0, true);
    tag(face, idOf({input}, chamfer));
    const TsFwPartInstance where(DbRef<TsFwPart>(makePart({chamfer}, other)));
    TsFwPickNestedFeature picker;
    ENTITY_LIST faces = listOf({face});
    ASSERT_EQ(picker.toggleFeatures(ENTITY_LIST(), faces, where, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(picker.level(), 0);
    EXPECT_EQ(picker.pickedFeature(), chamfer);
    EXPECT_TRUE(picker.pickedFeatureId() == idOf({input}, chamfer));
    EXPECT_EQ(picker.getSelectedFace(faces), face);
}

// The owner of an id passes over inputs the face was named under (a chamfer
// under its edge's id) to the next link that holds features, else the leaf.
TEST_F(FeaturePick, TheOwnerOfAnIdPassesOverInputLinks)
{
    const DbRef__TsFwFeature leaf = feature("Leaf1");
    const DbRef__TsFwFeature pat = pattern("Pattern1");
    const DbRef__TsFwFeature input = feature("Input1");
    const DbRef__TsFwFeature gone = feature("Gone1");
    erase(gone);
    struct Case {
        const char* name;
        TsFwFeatureId id;
        DbRef__TsFwFeature owner;
    };
    const Case cases[] = {
        {"leaf only", idOf({}, leaf), leaf},
        {"container", idOf({pat}, leaf), pat},
        {"input", idOf({input}, leaf), leaf},
        {"input then container", idOf({input, pat}, leaf), pat},
        {"unknown link then input", idOf({gone, input}, leaf), gone},
    };
    const TsFwPickOwnerFeature picker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FwFeaturePick::owningFeature(c.id), c.owner);
        EXPECT_EQ(picker.getFeature(c.id), c.owner);
    }
}

// A chamfer's face gives the chamfer, which finds the face, not the edge id it
// is named under (a hole's face under its work point alike).
TEST_F(FeaturePick, OwnerAndPrimitivePickersTakeAChamferByItsFace)
{
    const DbRef__TsFwFeature input = feature("Input1");
    const DbRef__TsFwFeature chamfer = feature("Chamfer1");
    BODY* other = block(2, 0, 0, 3, 1, 1);
    FACE* face = side(other, 0, true);
    tag(face, idOf({input}, chamfer));
    const TsFwPartInstance where(DbRef<TsFwPart>(makePart({chamfer}, other)));
    TsFwPickOwnerFeature picker;
    ENTITY_LIST faces = listOf({face});
    ASSERT_EQ(picker.toggleFeatures(ENTITY_LIST(), faces, where, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(picker.pickedFeature(), chamfer);
    EXPECT_EQ(picker.getSelectedFace(faces), face);
    TsFwPickPrimitiveFeature primitive;
    ASSERT_EQ(primitive.toggleFeatures(ENTITY_LIST(), faces, where, TsGePoint3d()), Fw::eOk);
    EXPECT_EQ(TsFwPickPrimitiveFeature::primitiveFeature(primitive.pickedFeature()), chamfer);
    EXPECT_EQ(primitive.getSelectedFace(faces), face);
}

TEST_F(FeaturePick, AnEdgesFacesComeMostRecentOwnerFirst)
{
    TsFwPickOwnerFeature picker;
    FACE* bottom = side(body, 2, false);   // base, index 0
    FACE* xlow = side(body, 0, false);     // extrusion, index 1
    FACE* top = side(body, 2, true);       // extrusion and fillet: mean (1 + 2) / 2 = 1
    ENTITY_LIST ordered;
    picker.orderFacesFromEdge(commonEdge(bottom, xlow), ordered);
    ASSERT_EQ(ordered.count(), 2);
    EXPECT_EQ(ordered[0], xlow);
    EXPECT_EQ(ordered[1], bottom);
    // Equal means keep the kernel's order.
    EDGE* e = commonEdge(top, xlow);
    FACE* f1 = nullptr;
    FACE* f2 = nullptr;
    edge_manifold_faces(e, f1, f2);
    ENTITY_LIST same;
    picker.orderFacesFromEdge(e, same);
    ASSERT_EQ(same.count(), 2);
    EXPECT_EQ(same[0], f1);
}

} // namespace
