// Splitting solids: a sheet as the tool of a subtraction, the staged boolean and its
// imprint, a wire swept into a sheet, the outer-shell test.
#include <gkr/api.h>
#include <gkr/sheets.h>
#include <gkr/stages.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

BODY* box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x1 - x0, y1 - y0, z1 - z0, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))).ok());
    return b;
}

double volume(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}

// A parallelogram sheet facing along (right - origin) x (left - origin).
BODY* sheet(const position& origin, const position& left, const position& right)
{
    FACE* f = nullptr;
    EXPECT_TRUE(api_make_plface(origin, left, right, f).ok());
    return f ? f->body() : nullptr;
}
// The plane z = h over a margin beyond the 40 x 30 box, facing +z.
BODY* planeZ(double h) { return sheet(position(-5, -5, h), position(-5, 35, h), position(45, -5, h)); }

BODY* lineWire(const position& a, const position& b)
{
    straight line(a, normalise(b - a));
    curve* c = &line;
    const position pts[2] = {a, b};
    BODY* w = nullptr;
    EXPECT_TRUE(api_build_wire(nullptr, false, 2, pts, &c, w).ok());
    return w;
}

TEST(SheetSubtract, KeepsTheSideTheNormalsFace)
{
    struct Case {
        const char* name;
        bool reversed;
        double kept;
    } cases[] = {{"normal up keeps above", false, 40 * 30 * 15}, {"reversed keeps below", true, 40 * 30 * 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* b = box(0, 0, 0, 40, 30, 20);
        BODY* s = planeZ(5);
        if (c.reversed)
            ASSERT_TRUE(api_reverse_body(s).ok());
        ASSERT_TRUE(api_subtract(s, b).ok());
        EXPECT_NEAR(volume(b), c.kept, 1e-6);
        EXPECT_EQ(b->entities(GK_FACE).size(), 6u);
        EXPECT_EQ(b->entities(GK_LUMP).size(), 1u);
        api_del_entity(b);
    }
}

TEST(SheetSubtract, EachLumpCutOnItsSideAndMissedLumpsKept)
{
    // Two lumps side by side: a plane across both cuts both; a sheet over one keeps the other.
    BODY* b = box(0, 0, 0, 10, 10, 10);
    ASSERT_TRUE(api_combine_body(box(20, 0, 0, 30, 10, 10), b).ok());
    ASSERT_TRUE(api_subtract(sheet(position(-5, -5, 4), position(-5, 15, 4), position(35, -5, 4)), b).ok());
    EXPECT_NEAR(volume(b), 2 * 10 * 10 * 6, 1e-6);

    BODY* c = box(0, 0, 0, 10, 10, 10);
    ASSERT_TRUE(api_combine_body(box(20, 0, 0, 30, 10, 10), c).ok());
    ASSERT_TRUE(api_subtract(sheet(position(-5, -5, 4), position(-5, 15, 4), position(15, -5, 4)), c).ok());
    EXPECT_NEAR(volume(c), 600 + 1000, 1e-6);
    api_del_entity(b);
    api_del_entity(c);
}

TEST(SheetSubtract, SheetEndingInsideIsRefusedAndMissingSheetChangesNothing)
{
    BODY* b = box(0, 0, 0, 40, 30, 20);
    // Stops at x = 20, inside the box: refused, the box as it was.
    BODY* partial = sheet(position(-5, -5, 5), position(-5, 35, 5), position(20, -5, 5));
    const outcome r = api_subtract(partial, b);
    EXPECT_EQ(r.error_number(), GKR_NOT_SUPPORTED);
    api_del_entity(partial);  // a refused tool stays the caller's
    EXPECT_NEAR(volume(b), 24000, 1e-6);
    EXPECT_EQ(b->entities(GK_FACE).size(), 6u);
    // Above the box: nothing parted, nothing removed.
    ASSERT_TRUE(api_subtract(planeZ(50), b).ok());
    EXPECT_NEAR(volume(b), 24000, 1e-6);
    api_del_entity(b);
}

TEST(SheetSubtract, VoidOnTheRemovedSideGoesWithIt)
{
    BODY* b = box(0, 0, 0, 40, 30, 20);
    ASSERT_TRUE(api_subtract(box(10, 10, 1, 20, 20, 3), b).ok());  // a void below z = 5
    ENTITY_LIST shells;
    ASSERT_TRUE(api_get_shells(b, shells).ok());
    ASSERT_EQ(shells.count(), 2);
    int external = 0;
    for (ENTITY* s = shells.first(); s; s = shells.next()) {
        bool ext = false;
        ASSERT_TRUE(api_shell_external(static_cast<SHELL*>(s), ext).ok());
        external += ext ? 1 : 0;
    }
    EXPECT_EQ(external, 1);
    ASSERT_TRUE(api_subtract(planeZ(5), b).ok());
    EXPECT_NEAR(volume(b), 18000, 1e-6);
    ENTITY_LIST after;
    ASSERT_TRUE(api_get_shells(b, after).ok());
    EXPECT_EQ(after.count(), 1);
    api_del_entity(b);
}

// The staged boolean of a plane with chosen faces of the 40 x 30 x 20 box.
struct Staged {
    BODY* body = box(0, 0, 0, 40, 30, 20);
    BODY* tool = planeZ(5);
    BODY* graph = nullptr;
    ~Staged()
    {
        api_boolean_clear();
        api_del_entity(body);
        api_del_entity(tool);
    }
    outcome run(const std::vector<FACE*>& targets)
    {
        if (outcome r = api_boolean_start(tool, body); !r.ok())
            return r;
        std::vector<FACE*> tf(targets.size(), static_cast<FACE*>(tool->entities(GK_FACE)[0]));
        std::vector<FACE*> bf = targets;
        if (outcome r = api_selectively_intersect((int)bf.size(), tf.data(), bf.data()); !r.ok())
            return r;
        return sg_bool1_end(tool, body, graph);
    }
    std::vector<FACE*> faces() const
    {
        std::vector<FACE*> f;
        for (ENTITY* e : body->entities(GK_FACE)) f.push_back(static_cast<FACE*>(e));
        return f;
    }
    FACE* sideAtX0() const
    {
        // Face boxes are in body coordinates: the face with the least x.
        FACE* best = nullptr;
        for (FACE* f : faces())
            if (!best || f->bound().high().x() < best->bound().high().x())
                best = f;
        return best;
    }
};

TEST(StagedBoolean, GraphNamesFacesEdgesAndVertices)
{
    Staged s;
    ASSERT_TRUE(s.run(s.faces()).ok());
    ASSERT_NE(s.graph, nullptr);
    EXPECT_EQ(bool_context_graph(), s.graph);
    ASSERT_EQ(s.graph->entities(GK_EDGE).size(), 4u);
    std::set<FACE*> named;
    for (ENTITY* e : s.graph->entities(GK_EDGE)) {
        auto* a = static_cast<ATTRIB_INTEDGE*>(find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_INTEDGE_TYPE));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->HasAncestorFaceOn1(static_cast<FACE*>(s.tool->entities(GK_FACE)[0])));
        ASSERT_NE(a->body_face, nullptr);
        EXPECT_EQ(a->body_face->body(), s.body);
        // The side face it lies on spans z = 0..20 and holds the edge's middle.
        EXPECT_NEAR(a->body_face->bound().high().z() - a->body_face->bound().low().z(), 20, 1e-6);
        named.insert(a->body_face);
    }
    EXPECT_EQ(named.size(), 4u);
    // Each graph vertex stands on one of the box's vertical edges; no open end.
    for (ENTITY* v : s.graph->entities(GK_VERTEX)) {
        auto* a = static_cast<ATTRIB_INTVERT*>(find_attrib(v, ATTRIB_SYS_TYPE, ATTRIB_INTVERT_TYPE));
        ASSERT_NE(a, nullptr);
        auto* on = dynamic_cast<EDGE*>(a->on);
        ASSERT_NE(on, nullptr);
        EXPECT_NEAR(on->length(), 20, 1e-6);
    }
    for (ENTITY* c : s.graph->entities(GK_COEDGE)) {
        auto* a = static_cast<ATTRIB_INTCOED*>(find_attrib(c, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE));
        ASSERT_NE(a, nullptr);
        EXPECT_NE(a->value, 2);
    }
    // The imprint splits the four sides: ten faces, the solid whole.
    ASSERT_TRUE(api_imprint_complete(s.tool, s.body).ok());
    EXPECT_EQ(s.body->entities(GK_FACE).size(), 10u);
    EXPECT_EQ(s.body->entities(GK_LUMP).size(), 1u);
    EXPECT_NEAR(volume(s.body), 24000, 1e-6);
    EXPECT_EQ(bool_context_graph(), nullptr);
}

TEST(StagedBoolean, AnImprintOfListedWiresLeavesTheOthers)
{
    {
        // No wire listed: nothing imprinted, the context closed all the same.
        Staged s;
        ASSERT_TRUE(s.run(s.faces()).ok());
        ASSERT_NE(s.graph->wire(), nullptr);
        WIRE* none[] = {nullptr};
        EXPECT_EQ(api_imprint_complete(s.tool, s.body, std::vector<WIRE*>(none, none + 1)).error_number(),
                  GKR_NULL_ARGUMENT);
        BODY* other = nullptr;
        const position pts[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        ASSERT_TRUE(api_make_wire(nullptr, 3, pts, other).ok());
        EXPECT_EQ(api_imprint_complete(s.tool, s.body, {other->wire()}).error_number(), GKR_NOT_IN_BODY);
        api_del_entity(other);
        ASSERT_TRUE(api_imprint_complete(s.tool, s.body, {}).ok());
        EXPECT_EQ(s.body->entities(GK_FACE).size(), 6u);
        EXPECT_EQ(bool_context_graph(), nullptr);
    }
    // The graph's one wire listed: the four sides split as by the whole imprint.
    Staged s;
    ASSERT_TRUE(s.run(s.faces()).ok());
    ASSERT_TRUE(api_imprint_complete(s.tool, s.body, {s.graph->wire()}).ok());
    EXPECT_EQ(s.body->entities(GK_FACE).size(), 10u);
    EXPECT_NEAR(volume(s.body), 24000, 1e-6);
}

TEST(StagedBoolean, OnlyListedFacesAreCutAndSplitPiecesAreTold)
{
    Staged s;
    FACE* side = s.sideAtX0();
    ASSERT_NE(side, nullptr);
    FACE* untouched = nullptr;
    for (FACE* f : s.faces())
        if (f != side && f->bound().low().z() > 0)
            untouched = f;  // the top
    ASSERT_NE(untouched, nullptr);
    // A marker that copies itself onto split pieces, on the face to split.
    new ATTRIB_GEN_INTEGER(side, nullptr, 7, 2, 4, 1, 2);
    ASSERT_TRUE(s.run({side}).ok());
    EXPECT_EQ(s.graph->entities(GK_EDGE).size(), 1u);
    ASSERT_TRUE(api_imprint_complete(s.tool, s.body).ok());
    EXPECT_EQ(s.body->entities(GK_FACE).size(), 7u);
    int marked = 0;
    for (ENTITY* f : s.body->entities(GK_FACE))
        if (find_gen_integer(f, 7))
            ++marked;
    EXPECT_EQ(marked, 2);  // both pieces of the side
    // The top was not touched: the same entity is still a face of the body.
    bool still = false;
    for (ENTITY* f : s.body->entities(GK_FACE)) still |= f == untouched;
    EXPECT_TRUE(still);
}

TEST(StagedBoolean, OpenEndInsideAFaceIsMarkedAndStagesCheckTheirContext)
{
    Staged s;
    api_del_entity(s.tool);
    // Stops at x = 20, inside the front (y = 0) and back faces and crossing the top: open ends.
    s.tool = sheet(position(-5, -5, 5), position(-5, 35, 5), position(20, -5, 5));
    ASSERT_TRUE(s.run(s.faces()).ok());
    int open = 0;
    for (ENTITY* c : s.graph->entities(GK_COEDGE)) {
        auto* a = static_cast<ATTRIB_INTCOED*>(find_attrib(c, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE));
        ASSERT_NE(a, nullptr);
        open += a->value == 2 ? 1 : 0;
    }
    EXPECT_GE(open, 1);
    // A stage for other bodies than the open context is refused; clear drops the graph.
    BODY* other = box(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(api_imprint_complete(s.tool, other).error_number(), GKR_BAD_ARGUMENT);
    ASSERT_TRUE(api_boolean_clear().ok());
    EXPECT_EQ(bool_context_graph(), nullptr);
    EXPECT_EQ(api_imprint_complete(s.tool, s.body).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(s.body->entities(GK_FACE).size(), 6u);
    api_del_entity(other);
}

TEST(StagedBoolean, ImprintOfWholeBodies)
{
    BODY* b = box(0, 0, 0, 40, 30, 20);
    BODY* at5 = planeZ(5);
    BODY* at50 = planeZ(50);
    ASSERT_TRUE(api_imprint(at5, b).ok());
    EXPECT_EQ(b->entities(GK_FACE).size(), 10u);
    EXPECT_NEAR(volume(b), 24000, 1e-6);
    ASSERT_TRUE(api_imprint(at50, b).ok());
    EXPECT_EQ(b->entities(GK_FACE).size(), 10u);
    api_del_entity(at5);
    api_del_entity(at50);
    api_del_entity(b);
}

TEST(WireSweep, SweepsALineIntoASheetCarryingTheCoedgeMarker)
{
    BODY* w = lineWire(position(0, 0, -1), position(40, 30, -1));
    new ATTRIB_GEN_INTEGER(w->entities(GK_COEDGE)[0], nullptr, -999, 2, 4, 1, 2);
    BODY* s = nullptr;
    ASSERT_TRUE(api_rsw_wire_vec(w, vector(0, 0, 22), s).ok());
    ASSERT_EQ(s->entities(GK_FACE).size(), 1u);
    double area = 0, accy = 0;
    ASSERT_TRUE(api_ent_area(s, 1e-6, area, accy).ok());
    EXPECT_NEAR(area, 50 * 22, 1e-6);
    int marked = 0;
    for (ENTITY* c : s->entities(GK_COEDGE))
        if (find_gen_integer(c, -999)) {
            ++marked;
            EXPECT_NEAR(edge_mid_pos(static_cast<COEDGE*>(c)->edge()).z(), -1, 1e-9);
            const unit_vector d = edge_mid_dir(static_cast<COEDGE*>(c)->edge());
            EXPECT_NEAR(std::abs(d.x()), 0.8, 1e-9);
        }
    EXPECT_EQ(marked, 1);
    // The diagonal sheet halves the box.
    BODY* b = box(0, 0, 0, 40, 30, 20);
    ASSERT_TRUE(api_subtract(s, b).ok());
    EXPECT_NEAR(volume(b), 12000, 1e-6);
    api_del_entity(b);
    api_del_entity(w);

    BODY* none = nullptr;
    BODY* shortWire = lineWire(position(0, 0, 0), position(1, 0, 0));
    BODY* solid = box(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(api_rsw_wire_vec(shortWire, vector(0, 0, 0), none).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_rsw_wire_vec(solid, vector(0, 0, 1), none).error_number(), GKR_WRONG_TYPE);
    api_del_entity(shortWire);
    api_del_entity(solid);
}

}  // namespace
