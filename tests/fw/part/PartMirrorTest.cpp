// Mirrored parts: the reflected copy of a body, the entity correspondence
// between a body and its copy, and the mirrored flag through a drawing file.
#include "PartFixture.h"

#include "history/ATTRIB_FW_HISTORY.h"
#include "history/TsFwHistoryStream.h"

#include <tsdb/entities/TsDbListOutput.h>

#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <memory>

namespace {

// The list printer is a plain function that receives only the text, so the output is gathered in a
// global. The test clears it before listing.
std::string gListed;
void capture(const char* text) { gListed += text; }

// Turns a kernel query that fills a list into a call that returns one, so that lists can be const.
// The outcome of the query is dropped, and a failure shows only in the contents of the list.
ENTITY_LIST listOf(outcome (*query)(ENTITY*, ENTITY_LIST&), ENTITY* e)
{
    ENTITY_LIST out;
    query(e, out);
    return out;
}

// Walks the chain of attributes on the body itself; attributes on its faces or edges are not
// looked at. The body must not be null.
bool hasHistory(BODY* body)
{
    for (ATTRIB* a = body->attrib(); a != nullptr; a = a->next())
        if (dynamic_cast<ATTRIB_FW_HISTORY*>(a) != nullptr)
            return true;
    return false;
}

// Gives the part's body a history unless it has one.
void ensureHistory(DbRef__TsFwPart& p)
{
    // The part must be open for write. The stream is created first, since attach is called on it,
    // and the check keeps a body from getting a second history.
    if (!hasHistory(p->getBody())) {
        p->initHistoryStream();
        p->historyStream()->attach(p->getBody());
    }
}

position reflected(const position& p) { return position(p.x(), p.y(), -p.z()); }

// A box off the origin (so that a reflection moves it) and its reflected copy.
struct MirroredBox {
    BODY* body = nullptr;
    BODY* copy = nullptr;
    MirroredBox()
    {
        api_make_cuboid(2, 4, 6, body);
        // The cuboid is centred on the origin, so the shift gives x from 0 to 2, y from 0 to 4 and
        // z from 2 to 8. With z away from 0, the box and its reflection cannot coincide.
        api_apply_transf(body, translate_transf(vector(1, 2, 5)));
        // Folds the shift into the geometry of the body. The tests compare coordinates taken
        // straight from vertices and edges, which would otherwise lack the shift.
        api_change_body_trans(body, nullptr);
        copy = TsFwPart::makeMirroredBodyCopy(body);
    }
    // The copy is a body of its own that belongs to the caller, so both are deleted.
    ~MirroredBox()
    {
        api_del_entity(copy);
        api_del_entity(body);
    }
};

} // namespace

TEST_F(PartFixture, TheMirroredCopyIsReflectedInZAndLeavesTheHistoryOnTheModelBody)
{
    MirroredBox m;
    ASSERT_NE(m.copy, nullptr);
    const box b = get_body_box(m.copy);
    // Reflection turns z from 2..8 into -8..-2 and leaves x alone, and the volume stays 2 * 4 * 6
    // = 48.
    EXPECT_NEAR(b.z_range().start_pt(), -8.0, 1e-9);
    EXPECT_NEAR(b.z_range().end_pt(), -2.0, 1e-9);
    EXPECT_NEAR(b.x_range().start_pt(), 0.0, 1e-9);
    EXPECT_NEAR(volume(m.copy), 48.0, 1e-6);
    EXPECT_EQ(TsFwPart::makeMirroredBodyCopy(nullptr), nullptr);

    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    // Without a history on the model body, the check that the copy has none would prove nothing.
    ensureHistory(p);
    ASSERT_TRUE(hasHistory(p->getBody()));
    BODY* copy = TsFwPart::makeMirroredBodyCopy(p->getBody());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(hasHistory(copy));
    EXPECT_TRUE(hasHistory(p->getBody()));
    api_del_entity(copy);
}

TEST_F(PartFixture, EntitiesOfABodyFindTheirMirroredCounterparts)
{
    MirroredBox m;
    ASSERT_NE(m.copy, nullptr);
    // Faces correspond by their place in the kernel's face list: face i of the body belongs to
    // face i of the copy.
    const ENTITY_LIST faces = listOf(api_get_faces, m.body), copyFaces = listOf(api_get_faces, m.copy);
    ASSERT_EQ(faces.count(), 6);
    for (int i = 0; i < faces.count(); ++i)
        EXPECT_EQ(TsFwPart::findMirrorCounterpart(faces[i], m.body, m.copy), copyFaces[i]) << i;

    const ENTITY_LIST edges = listOf(api_get_edges, m.body);
    for (int i = 0; i < edges.count(); ++i) {
        auto* mapped = dynamic_cast<EDGE*>(TsFwPart::findMirrorCounterpart(edges[i], m.body, m.copy));
        ASSERT_NE(mapped, nullptr) << i;
        // Edges are checked by position and not by index: the midpoint of the counterpart must be
        // the original midpoint with z negated.
        EXPECT_TRUE(same_point(edge_mid_pos(mapped), reflected(edge_mid_pos(static_cast<EDGE*>(edges[i])))));
    }
    const ENTITY_LIST vertices = listOf(api_get_vertices, m.body);
    for (int i = 0; i < vertices.count(); ++i) {
        auto* v = static_cast<VERTEX*>(vertices[i]);
        auto* mapped = dynamic_cast<VERTEX*>(TsFwPart::findMirrorCounterpart(v, m.body, m.copy));
        ASSERT_NE(mapped, nullptr) << i;
        EXPECT_TRUE(same_point(mapped->geometry()->coords(), reflected(v->geometry()->coords()))) << i;
    }
    // A loop is in none of the lists above; its counterpart is the loop of the corresponding face.
    LOOP* loop = static_cast<FACE*>(faces[2])->loop();
    EXPECT_EQ(TsFwPart::findMirrorCounterpart(loop, m.body, m.copy), static_cast<FACE*>(copyFaces[2])->loop());

    // A null entity gives null, a missing model body gives the entity back unchanged, and the body
    // itself maps to the copy.
    EXPECT_EQ(TsFwPart::findMirrorCounterpart(nullptr, m.body, m.copy), nullptr);
    EXPECT_EQ(TsFwPart::findMirrorCounterpart(faces[0], nullptr, m.copy), faces[0]);
    EXPECT_EQ(TsFwPart::findMirrorCounterpart(m.body, m.body, m.copy), m.copy);
    // An entity of the mirrored body itself is its own answer.
    EXPECT_EQ(TsFwPart::findMirrorCounterpart(copyFaces[1], m.body, m.copy), copyFaces[1]);

    // Bodies that do not correspond: different face counts.
    BODY* cylinder = nullptr;
    api_make_frustum(2, 1, 1, 1, cylinder);
    // The box has 6 faces and the cylinder 3, a side and two caps, so no order can pair them and
    // the answer is null.
    EXPECT_EQ(TsFwPart::findMirrorCounterpart(faces[0], m.body, cylinder), nullptr);
    api_del_entity(cylinder);
}

TEST_F(PartFixture, TheMirroredFlagSurvivesAFileAndTheListingSaysSo)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    {
        // The part is open for write only within this block, so it is closed again before the
        // drawing is saved.
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        unit_vector v(0, 0.6, 0.8);
        p->mirrorConvert(v);
        EXPECT_NEAR(v.z(), 0.8, 1e-12); // not mirrored: unchanged
        p->setMirrored(true);
        p->mirrorConvert(v);
        EXPECT_NEAR(v.y(), 0.6, 1e-12);
        EXPECT_NEAR(v.z(), -0.8, 1e-12);
    }
    const std::string path = file("mirrored.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);
    TsDbDatabase back(false, true);
    DbRef__TsFwPart reopened(readBack(back, path, part.id()), TsDb::kForRead);
    ASSERT_TRUE(reopened.isOpen());
    EXPECT_TRUE(reopened->isMirrored());

    gListed.clear();
    TsDbListPrinter previous = tsdbSetListPrinter(capture);
    reopened->list();
    // The former printer is put back straight after the listing, so that later output does not end
    // up in gListed.
    tsdbSetListPrinter(previous);
    EXPECT_NE(gListed.find("Part is mirrored."), std::string::npos) << gListed;
}

TEST_F(PartFixture, CurvesOfAMirroredPartAreReflectedKeepingTheirParameterRunning)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    const position centre(1, 2, 3);
    // An ellipse takes its direction from its normal and major axis, and a reflection reverses
    // that sense. If the first normal (0,0.6,0.8) were only reflected to (0,0.6,-0.8), the curve
    // would run backwards; (0,-0.6,0.8) keeps the parameter running. Parameter 0 alone would not
    // show this, as the start point is the same either way, hence 0.7 and 2.0.
    std::unique_ptr<curve> curves[] = {
        std::make_unique<ellipse>(centre, unit_vector(0, 0.6, 0.8), vector(2, 0, 0), 1.0),
        std::make_unique<ellipse>(centre, unit_vector(0, 0, 1), vector(0, 3, 0), 0.5),
        std::make_unique<straight>(centre, unit_vector(0.6, 0, 0.8)),
    };
    for (const auto& c : curves) {
        SCOPED_TRACE(c->type_name());
        std::unique_ptr<curve> copy(c->make_copy());
        p->mirrorConvert(*copy); // not mirrored: unchanged
        for (double t : {0.0, 0.7, 2.0})
            EXPECT_TRUE(same_point(copy->eval_position(t), c->eval_position(t)));
        // The flag is set just for this one conversion, so that the next curve again begins with a
        // part that is not mirrored.
        p->setMirrored(true);
        p->mirrorConvert(*copy);
        p->setMirrored(false);
        // Each parameter gives the original point with z negated.
        for (double t : {0.0, 0.7, 2.0}) {
            const position a = c->eval_position(t);
            EXPECT_TRUE(same_point(copy->eval_position(t), position(a.x(), a.y(), -a.z()))) << t;
        }
    }
}

TEST_F(PartFixture, AMirroredPartReadBackKeepsItsHistoryOnItsModelBody)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        // The history is set up on the model body before the flag is set, and the colour comes
        // last, when there is a mirrored body beside the model body.
        ensureHistory(p);
        p->historyStream()->makePersistent(1);
        p->setMirrored(true);
        // Colours both bodies; the model body's change goes into its history.
        p->setColorIndex(3, 1);
    }
    const std::string path = file("mirrored-history.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);
    TsDbDatabase back(false, true);
    DbRef__TsFwPart reopened(readBack(back, path, part.id()), TsDb::kForRead);
    ASSERT_TRUE(reopened.isOpen());
    ASSERT_TRUE(reopened->isMirrored());
    ASSERT_NE(reopened->historyStream(), nullptr);
    EXPECT_TRUE(hasHistory(reopened->getBody()));
    // A mirrored part has two bodies: the one of the TsDbBody base class and the model body that
    // getBody gives. The history belongs to the latter.
    EXPECT_NE(reopened->TsDbBody::body(), reopened->getBody());
    // Every body in use that the history names is the model body.
    ENTITY_LIST bodies;
    reopened->historyStream()->scanForSpecifiedEntityType(1, BODY_TYPE, bodies, 1);
    int live = 0;
    for (ENTITY* e = bodies.first(); e != nullptr; e = bodies.next())
        if (!e->is_backup() && !e->is_deleted()) {
            ++live;
            EXPECT_EQ(e, reopened->getBody());
        }
    // Without a live body the loop would have checked nothing and still passed.
    EXPECT_GT(live, 0);
}
