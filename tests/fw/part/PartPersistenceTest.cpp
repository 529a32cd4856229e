// A part saved with its drawing and opened again: the feature array, flags,
// the body and the references of the body's face tags, matched by order.
#include "PartFixture.h"

#include "app/TsFwEditorReactor.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "part/FwPartTags.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsrn/TsApDocManager.h>

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <algorithm>
#include <utility>

namespace {

// Per face of the body, in kernel order: the leaf features and surface ids of its tags.
using FaceTags = std::vector<std::vector<std::pair<TsDbHandle, long>>>;

// Makes a comparable picture of the tags: one row for each face, then one for each edge. Handles
// are used because object ids belong to one open database, while handles are kept in the file. The
// second number is the surface id for an ATTRIB_STAG, -1 for an ATTRIB_SMODTAG and -2 for an
// ATTRIB_OWNTAG.
FaceTags faceTags(BODY* body)
{
    FaceTags out;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        std::vector<std::pair<TsDbHandle, long>> tags;
        for (ATTRIB* a = find_attrib(f->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE())) {
            const TsFwFeatureId& id = static_cast<ATTRIB_STAG*>(a)->featureId();
            tags.emplace_back(id.leafFeature().id().handle(), id.surfaceId());
        }
        for (ATTRIB* a = find_attrib(f->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_SMODTAG_TYPE()); a;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_SMODTAG_TYPE()))
            tags.emplace_back(static_cast<ATTRIB_SMODTAG*>(a)->feature().id().handle(), -1);
        // A face without tags still adds an empty row, so that the row number stays the face
        // number and a tag that moved to another face shows up.
        out.push_back(tags);
    }
    // Then the owner tags of the edges' curves, one entry per edge.
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    for (int i = 0; i < edges.count(); ++i) {
        std::vector<std::pair<TsDbHandle, long>> tags;
        for (ATTRIB* a =
                 find_attrib(static_cast<EDGE*>(edges[i])->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_OWNTAG_TYPE());
             a; a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_OWNTAG_TYPE()))
            tags.emplace_back(static_cast<ATTRIB_OWNTAG*>(a)->feature().id().handle(), -2);
        out.push_back(tags);
    }
    return out;
}

} // namespace

TEST_F(PartFixture, ASavedPartReopensWithItsFeaturesFlagsBodyAndFaceTagsByOrder)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "10,20,30");
    ASSERT_FALSE(part.isNull());
    const DbRef__TsFwFeature extrude = addFeature(part, "Extrude1");
    const DbRef__TsFwFeature hole = addFeature(part, "Hole1");
    FaceTags before;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        // Two flags are set and the external threads flag is not, so a mix-up between them in the
        // record would be noticed after reading.
        p->setCentered();
        p->setHasTappedHoles();
        // Faces tagged by alternating features, two tags on the first face.
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        ASSERT_EQ(faces.count(), 6);
        // Even faces go to extrude and odd ones to hole. Face 0 gets the pairs (extrude, 100) and
        // (hole, 7), face 3 gets (hole, 103) and (hole, -1). The differing numbers make a swap of
        // two tags visible.
        for (int i = 0; i < faces.count(); ++i) {
            SURFACE* s = static_cast<FACE*>(faces[i])->geometry();
            new ATTRIB_STAG(s, TsFwParentFeatureIdList(), i % 2 ? hole : extrude, 100 + i);
            if (i == 0)
                new ATTRIB_STAG(s, TsFwParentFeatureIdList(), hole, 7);
            if (i == 3)
                new ATTRIB_SMODTAG(s, hole);
        }
        ENTITY_LIST edges;
        api_get_edges(p->getBody(), edges);
        new ATTRIB_OWNTAG(static_cast<EDGE*>(edges[2])->geometry(), extrude);
        new ATTRIB_OWNTAG(static_cast<EDGE*>(edges[5])->geometry(), hole);
        // Taken while the original is still open; the reopened body has to give the same rows in
        // the same order.
        before = faceTags(p->getBody());
    }
    const std::string path = file("part.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);

    TsDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Tsrn::eOk);
    // A read can return eOk and still have noted problems with single objects, so each of them
    // counts as a failure.
    for (const auto& problem : back.loadProblems())
        ADD_FAILURE() << problem.message;
    TsDbObjectId id;
    // The id of the original belongs to the other database, so the part is found by its handle.
    // The false asks for no new entry if the handle is unknown.
    ASSERT_EQ(back.getTsDbObjectId(id, false, part.id().handle()), Tsrn::eOk);
    DbRef__TsFwPart reopened(id, TsDb::kForRead);
    ASSERT_TRUE(reopened.isOpen());
    const TsFwFeatureTsMeDbRefArray& features = reopened->getAllFeatures();
    // The base feature that came with the box stands first, followed by the two added ones in the
    // order they were added.
    ASSERT_EQ(features.length(), 3);
    EXPECT_EQ(features[0].id(), reopened->base().id());
    EXPECT_EQ(features[1].id().handle(), extrude.id().handle());
    EXPECT_EQ(features[2].id().handle(), hole.id().handle());
    EXPECT_TRUE(reopened->isCentered());
    EXPECT_TRUE(reopened->hasTappedHoles());
    EXPECT_FALSE(reopened->hasExternalThreads());
    EXPECT_NEAR(volume(reopened->getBody()), 6000.0, 1e-6);
    EXPECT_EQ(faceCount(reopened->getBody()), 6);
    // The part is not mirrored, so the body of the base class and the model body are one and the
    // same.
    EXPECT_EQ(reopened->getBody(), reopened->body());
    EXPECT_EQ(faceTags(reopened->getBody()), before);
    // Read from a file: the visibility of suppressed features is looked at by the model state.
    EXPECT_LT(reopened->restoreVisibilityFrom(), 0);
}

TEST_F(PartFixture, APartMadeFromASolidTakesItsIdAndTheSolidIsErased)
{
    ASSERT_TRUE(command({"BOX", "0,0,0", "2,3,4"}));
    const TsDbObjectId solid = lastEntity();
    {
        TsDbObject* s = nullptr;
        ASSERT_EQ(tsdbOpenObject(s, solid, TsDb::kForRead), Tsrn::eOk);
        EXPECT_NE(TsDb3dSolid::cast(s), nullptr);
        // The solid is closed again before the part is made, because the part takes over its id.
        s->close();
    }
    TsFwDepNodeDbContext ctx(db(), nullptr, 1);
    DbRef__TsFwPart part = TsFwPart::make(&ctx, solid, db()->modelSpaceId());
    // Anything that refers to the solid by its id finds the part afterwards.
    ASSERT_EQ(part.id(), solid);
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    ASSERT_TRUE(p.isOpen());
    EXPECT_NEAR(volume(p->getBody()), 24.0, 1e-6);
    EXPECT_TRUE(p->isMaterialized());
    // The part took the place of the solid, so no further entity was added behind it.
    EXPECT_EQ(lastEntity(), solid);
}

TEST_F(PartFixture, UndoFilingKeepsEveryFieldAndTheVisibilityIndex)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    addFeature(part, "Extrude1");
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    // A part read from a file has a negative index here, so the 3 found in the copy can only have
    // come through the undo record.
    p->setRestoreVisibilityFrom(3);
    p->setHasExternalThreads(true);
    TsDbDwgFiler filer(TsDb::kUndoFiler, db());
    ASSERT_EQ(p->dwgOutFields(&filer), Tsrn::eOk);

    // The record is read into another part, so that the values checked come from the record and
    // are not left over in p. The copy stays open until the close at the end.
    TsFwPart* copy = newPart();
    ASSERT_NE(copy, nullptr);
    filer.seek(0);
    ASSERT_EQ(copy->dwgInFields(&filer), Tsrn::eOk);
    EXPECT_EQ(copy->restoreVisibilityFrom(), 3);
    EXPECT_TRUE(copy->hasExternalThreads());
    EXPECT_EQ(copy->getAllFeatures().length(), 2); // the base and Extrude1
    EXPECT_NEAR(volume(copy->getBody()), 1.0, 1e-6);
    copy->close();
}

TEST_F(PartFixture, ATruncatedRecordIsRefusedWithoutHarm)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,2,3");
    const DbRef__TsFwFeature f = addFeature(part, "Extrude1");
    TsDbDwgFiler whole(TsDb::kUndoFiler, db());
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        // The tag gives the record a tag section, so that the cuts near its end have something to
        // damage.
        new ATTRIB_STAG(static_cast<FACE*>(faces[0])->geometry(), TsFwParentFeatureIdList(), f, 1);
        ASSERT_EQ(p->dwgOutFields(&whole), Tsrn::eOk);
    }
    const std::vector<std::uint8_t>& bytes = whole.buffer();
    // Cuts in the host's entity data, in the references and in the tag section.
    std::vector<std::vector<std::uint8_t>> damaged;
    // Every length is short of the full record, from a single byte up to one byte missing, so none
    // of them may be accepted.
    for (std::size_t cut : {std::size_t(1), bytes.size() / 3, bytes.size() / 2, bytes.size() - 9, bytes.size() - 1})
        damaged.emplace_back(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    for (const auto& data : damaged) {
        SCOPED_TRACE(data.size());
        // Each cut gets a new part, since a refused read may already have filled some fields.
        // Closing the part afterwards must still work.
        TsFwPart* target = newPart();
        ASSERT_NE(target, nullptr);
        TsDbDwgFiler filer(TsDb::kUndoFiler, db());
        filer.setBuffer(data);
        EXPECT_NE(target->dwgInFields(&filer), Tsrn::eOk);
        target->close();
    }
}

TEST_F(PartFixture, TheIdFilerCarriesOnlyTheFaceTagsWhoseFeatureTheCloneTakes)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwFeature taken = addFeature(part, "Taken"), left = addFeature(part, "Left");
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    ENTITY_LIST faces;
    api_get_faces(p->getBody(), faces);
    ASSERT_EQ(faces.count(), 6);
    // Faces 0, 2 and 4 carry Taken, faces 1, 3 and 5 carry Left, with surface ids 1 to 6.
    for (int i = 0; i < faces.count(); ++i)
        new ATTRIB_STAG(static_cast<FACE*>(faces[i])->geometry(), TsFwParentFeatureIdList(), i % 2 ? left : taken,
                        i + 1);
    // Asks the part for its body on each call, so the list after the read describes whatever body
    // the part has by then.
    const auto leaves = [&]() {
        std::vector<TsDbObjectId> out;
        FwPartTags tags(p->getBody(), nullptr, 0);
        for (ENTITY* e : tags.faceTags())
            out.push_back(static_cast<ATTRIB_STAG*>(e)->featureId().leafFeature().id());
        return out;
    };
    const std::vector<TsDbObjectId> before = leaves();

    // A clone that takes one of the two features.
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    // Only Taken is a key of the map. Left appears just as the target, which does not make it one
    // of the features being cloned.
    map.assign(TsDbIdPair(taken.id(), left.id(), true));
    // The mapping must be announced before the part is written, as it decides which tags the filer
    // carries, and it stays in force until the read is done.
    TsFwEditorReactor::beginDeepClone(TsDb::kDcCopy, &map);
    TsDbDeepCloneFiler filer(TsDb::kIdFiler, db());
    EXPECT_EQ(p->dwgOutFields(&filer), Tsrn::eOk);
    filer.seek(0);
    EXPECT_EQ(p->dwgInFields(&filer), Tsrn::eOk);
    TsFwEditorReactor::endDeepClone();
    EXPECT_TRUE(filer.atEnd()) << "read " << filer.tell() << " of " << filer.size();
    // What the filer carried came back; the tags it left out hold nothing.
    const std::vector<TsDbObjectId> after = leaves();
    // Tags that were left out are still there with a null feature. For the six faces the result is
    // taken, null, taken, null, taken, null, and the ids that return are those of Taken itself,
    // not of its target in the map.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i] == taken.id() ? taken.id() : TsDbObjectId()) << "tag " << i;
}

namespace {

// A prism on a profile of one spline edge closed by a line: its side and cap
// edges include spline curves.
BODY* splinePrism()
{
    const position pts[] = {position(0, 0, 0), position(2, 3, 0), position(6, 3, 0), position(8, 0, 0)};
    // Four control points of degree 2 need 4 + 2 + 1 = 7 knots. The threefold end knots make the
    // curve start at (0,0,0) and end at (8,0,0), which is where the line closes the profile.
    const double knots[] = {0, 0, 0, 0.5, 1, 1, 1};
    EDGE* edges[2] = {};
    if (!api_mk_ed_int_ctrlpts(2, 0, 0, 0, 4, pts, nullptr, resabs, 7, knots, bs3_curve_knottol(), edges[0]).ok() ||
        !api_curve_line(position(8, 0, 0), position(0, 0, 0), edges[1]).ok())
        return nullptr;
    BODY* wire = nullptr;
    BODY* prism = nullptr;
    // Each step works on the result of the one before, and the chain stops at the first failure:
    // the edges become a wire, the wire gets a face, and the face is extruded by 5 along z.
    const bool ok = api_make_ewire(2, edges, wire).ok() && api_cover_wires(wire).ok() &&
                    api_extrude_profile(wire, vector(0, 0, 5), 0, prism).ok();
    for (EDGE* e : edges)
        api_del_entity(e);
    if (wire)
        api_del_entity(wire);
    return ok ? prism : nullptr;
}

// How many of the body's edges are spline curves, and how many of them hold
// their B-spline form.
std::pair<int, int> splineEdges(BODY* body)
{
    // The first number counts spline edges, the second those among them whose B-spline form is
    // present, so the two are equal when none is lacking.
    std::pair<int, int> n{0, 0};
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    for (int i = 0; i < edges.count(); ++i) {
        const CURVE* c = static_cast<EDGE*>(edges[i])->geometry();
        if (c == nullptr || c->equation().type() != intcurve_type)
            continue;
        ++n.first;
        // This only asks whether the form is there and does not build it, so counting leaves the
        // curves as they were.
        n.second += static_cast<const intcurve&>(c->equation()).cur_present() ? 1 : 0;
    }
    return n;
}

} // namespace

// Opened again, the part's spline edges have their B-spline forms.
TEST_F(PartFixture, AReopenedPartHasTheBsplineFormsOfItsSplineEdges)
{
    TsFwPart* p = newPart();
    ASSERT_NE(p, nullptr);
    BODY* prism = splinePrism();
    ASSERT_NE(prism, nullptr);
    // The part takes the prism over, so it is not deleted here.
    p->setBaseBody(prism);
    // Noted before the part is closed, since the pointer is not to be used after that and the
    // reopened drawing is searched by handle.
    const TsDbHandle handle = p->objectId().handle();
    // Makes sure that the profile really gave spline edges; with none, the comparison at the end
    // would hold as 0 equals 0.
    ASSERT_GT(splineEdges(p->getBody()).first, 0);
    p->close();
    const std::string path = file("splines.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);

    // The file is opened as a document here and not read into a separate database; from then on
    // db() is asked for the part.
    ASSERT_NE(TsApDocManager::instance().openDocument(path), nullptr);
    TsDbObjectId id;
    ASSERT_EQ(db()->getTsDbObjectId(id, false, handle), Tsrn::eOk);
    DbRef__TsFwPart back(id, TsDb::kForRead);
    ASSERT_TRUE(back.isOpen());
    const std::pair<int, int> splines = splineEdges(back->getBody());
    EXPECT_GT(splines.first, 0);
    EXPECT_EQ(splines.second, splines.first);
}

// A part read from a file into a document's drawing starts its history there:
// it is recorded as read, so the pending delta is not handed to it.
TEST_F(PartFixture, APartReadIntoADocumentsDrawingIsRecordedAsRead)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    TsDbDwgFiler filer(TsDb::kFileFiler, db());
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        ASSERT_EQ(p->dwgOutFields(&filer), Tsrn::eOk);
    }
    TsFwHistoryMgr& mgr = FwHistory::currentHistoryMgr();
    // Making the box may have entered parts in the lists, so they are emptied before the read that
    // is being tested.
    mgr.clearPartLists();
    TsFwPart* copy = newPart();
    ASSERT_NE(copy, nullptr);
    filer.seek(0);
    ASSERT_EQ(copy->dwgInFields(&filer), Tsrn::eOk);
    // The id has to be fetched while the copy is open; the pointer is not used after the close.
    const TsDbObjectId id = copy->objectId();
    copy->close();
    // A count of exactly 1 rules out a missing entry as well as a double one. The part goes into
    // the list of created parts and not into that of updated ones.
    EXPECT_EQ(std::count(mgr.createdParts().begin(), mgr.createdParts().end(), id), 1);
    EXPECT_TRUE(mgr.updatedParts().empty());
    mgr.clearPartLists();
}

// Written for undo, a part is recorded as updated in the current delta; other
// filings record nothing.
TEST_F(PartFixture, AnUndoWriteRecordsThePartAsUpdated)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    TsFwHistoryMgr& mgr = FwHistory::currentHistoryMgr();
    // Counts the entries of this part alone, so a part recorded twice would show as 2.
    const auto updated = [&] {
        return std::count(mgr.updatedParts().begin(), mgr.updatedParts().end(), part.id());
    };
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kCopyFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(int(kind));
        // Emptied for each kind of filer, so that an entry left by one kind is not taken for the
        // work of the next.
        mgr.clearPartLists();
        // Open for read is enough: the entry comes from writing the undo record and not from
        // opening the part for write.
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        TsDbDwgFiler filer(kind, db());
        ASSERT_EQ(p->dwgOutFields(&filer), Tsrn::eOk);
        EXPECT_EQ(updated(), kind == TsDb::kUndoFiler ? 1 : 0);
    }
    // The manager is shared, so the entry of the last round is removed for the tests that follow.
    mgr.clearPartLists();
}
