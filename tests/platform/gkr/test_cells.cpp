// The selective boolean: cells of a blank and a tool, their graph, and the body
// made of chosen cells.
#include <gkr/api.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

BODY* box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x1 - x0, y1 - y0, z1 - z0, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))).ok());
    return b;
}

BODY* cylinder(double x, double y, double z0, double z1, double r)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_frustum(z1 - z0, r, r, r, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector(x, y, z0))).ok());
    return b;
}

double volume(BODY* b)
{
    double v = 0, acc = 0;
    position c;
    tensor inertia;
    double pm[3];
    unit_vector pa[3];
    EXPECT_TRUE(api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), MASS_PROPS_VOLUME, 1e-6, v, c, inertia,
                                 pm, pa, acc)
                    .ok());
    return v;
}

// Volume of the i-th cell: a copy keeps only that cell (the copy lists its lumps
// in the same order).
double cellVolume(BODY* cellular, size_t i)
{
    BODY* copy = nullptr;
    EXPECT_TRUE(api_copy_body(cellular, copy).ok());
    ENTITY_LIST keep;
    keep.add(copy->entities(GK_LUMP).at(i));
    EXPECT_TRUE(api_selective_boolean_stage2(copy, keep).ok());
    const double v = volume(copy);
    api_del_entity(copy);
    return v;
}

struct CellSummary {
    unsigned kind;
    double volume;
};

std::vector<CellSummary> summarise(BODY* cellular, const generic_graph& g)
{
    std::vector<CellSummary> out;
    const auto& lumps = cellular->entities(GK_LUMP);
    for (size_t i = 0; i < lumps.size(); ++i)
        out.push_back({g.kind_of(lumps[i]), cellVolume(cellular, i)});
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.kind < b.kind; });
    return out;
}

TEST(SelectiveBoolean, ABoxThroughABoxGivesThreeCellsByWhereTheyLie)
{
    BODY* blank = box(0, 0, 0, 10, 10, 10);
    BODY* tool = box(5, 2, 2, 15, 8, 8);
    generic_graph* g = nullptr;
    ASSERT_TRUE(api_selective_boolean_stage1(blank, tool, g).ok());
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(tool->is_deleted());
    ASSERT_EQ(blank->entities(GK_LUMP).size(), 3u);
    EXPECT_EQ(g->number_of_vertices(), 3);
    // Blank-only and tool-only pieces touch only through the common piece.
    EXPECT_EQ(g->number_of_edges(), 2);
    const auto cells = summarise(blank, *g);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].kind, 1u);  // tool only
    EXPECT_NEAR(cells[0].volume, 180, 1e-6);
    EXPECT_EQ(cells[1].kind, 2u);  // blank only
    EXPECT_NEAR(cells[1].volume, 820, 1e-6);
    EXPECT_EQ(cells[2].kind, 3u);  // both
    EXPECT_NEAR(cells[2].volume, 180, 1e-6);

    // The common piece's faces: the one it shares with the tool-only piece has a
    // cell on each side, its outer faces one.
    ENTITY* common = nullptr;
    for (ENTITY* l : blank->entities(GK_LUMP))
        if (g->kind_of(l) == 3u) common = l;
    ENTITY_LIST faces;
    ASSERT_TRUE(api_cell_faces(common, faces).ok());
    EXPECT_EQ(faces.iteration_count(), 6);
    int twoSided = 0;
    for (ENTITY* f = (faces.init(), faces.next()); f; f = faces.next()) {
        ENTITY *out = nullptr, *in = nullptr;
        ASSERT_TRUE(api_face_cells(static_cast<FACE*>(f), out, in).ok());
        EXPECT_TRUE(out == common || in == common);
        twoSided += out && in;
    }
    // One face towards the tool-only piece, five towards the blank-only one.
    EXPECT_EQ(twoSided, 6);

    // Keeping the blank-only and the common piece gives the blank back as one lump.
    ENTITY_LIST keep;
    for (ENTITY* l : blank->entities(GK_LUMP))
        if (g->has_kind(l, 1)) keep.add(l);
    ASSERT_TRUE(api_selective_boolean_stage2(blank, keep).ok());
    EXPECT_EQ(blank->entities(GK_LUMP).size(), 1u);
    EXPECT_NEAR(volume(blank), 1000, 1e-6);
    EXPECT_EQ(blank->entities(GK_FACE).size(), 6u);
    g->remove();
    api_del_entity(blank);
}

TEST(SelectiveBoolean, ACylinderThroughAPlateWithAHole)
{
    const double pi = std::acos(-1.0);
    BODY* plate = box(0, 0, 0, 20, 20, 2);
    ASSERT_TRUE(api_subtract(cylinder(10, 10, -1, 3, 3), plate).ok());
    BODY* tool = cylinder(10, 10, -5, 7, 5);
    generic_graph* g = nullptr;
    ASSERT_TRUE(api_selective_boolean_stage1(plate, tool, g).ok());
    // The tool's pieces below, inside and above the hole are one cell.
    const auto cells = summarise(plate, *g);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].kind, 1u);
    EXPECT_NEAR(cells[0].volume, pi * 25 * 12 - pi * 16 * 2, 1e-3);
    EXPECT_EQ(cells[1].kind, 2u);
    EXPECT_NEAR(cells[1].volume, 800 - pi * 25 * 2, 1e-3);
    EXPECT_EQ(cells[2].kind, 3u);
    EXPECT_NEAR(cells[2].volume, pi * 16 * 2, 1e-3);
    EXPECT_EQ(g->number_of_edges(), 2);

    // The tool cells as a graph of their own; the plane z = 1 keeps those above it.
    generic_graph* toolCells = g->kind(0, true);
    EXPECT_EQ(toolCells->number_of_vertices(), 2);
    EXPECT_EQ(toolCells->number_of_edges(), 1);
    ENTITY_LIST list;
    toolCells->get_entities(list);
    generic_graph* made = nullptr;
    ASSERT_TRUE(api_create_graph_from_cells(list, made).ok());
    EXPECT_EQ(made->number_of_vertices(), 2);
    EXPECT_EQ(made->number_of_edges(), 1);
    generic_graph* above = nullptr;
    ASSERT_TRUE(api_subset_graph_with_plane(g, position(0, 0, 1.5), unit_vector(0, 0, 1), above).ok());
    // Only the tool-only cell's centre (z = 1 by symmetry) ... lies below 1.5: none above.
    EXPECT_EQ(above->number_of_vertices(), 0);
    above->remove();
    ASSERT_TRUE(api_subset_graph_with_plane(g, position(0, 0, 0.5), unit_vector(0, 0, 1), above).ok());
    EXPECT_EQ(above->number_of_vertices(), 3);
    above->remove();

    // Keeping the plate and the tool cells: the plate with the cylinder joined.
    ENTITY_LIST all;
    g->get_entities(all);
    ASSERT_TRUE(api_selective_boolean_stage2(plate, all).ok());
    EXPECT_EQ(plate->entities(GK_LUMP).size(), 1u);
    EXPECT_NEAR(volume(plate), 800 - pi * 25 * 2 + pi * 25 * 12, 1e-3);
    made->remove();
    toolCells->remove();
    g->remove();
    api_del_entity(plate);
}

TEST(SelectiveBoolean, AToolThatMissesGivesAGraphWithoutEdges)
{
    BODY* blank = box(0, 0, 0, 10, 10, 10);
    generic_graph* g = nullptr;
    ASSERT_TRUE(api_selective_boolean_stage1(blank, box(20, 0, 0, 30, 10, 10), g).ok());
    EXPECT_EQ(g->number_of_vertices(), 2);
    EXPECT_EQ(g->number_of_edges(), 0);
    g->remove();
    api_del_entity(blank);
}

TEST(SelectiveBoolean, BadInputChangesNothing)
{
    BODY* blank = box(0, 0, 0, 10, 10, 10);
    BODY* other = box(0, 0, 0, 1, 1, 1);
    generic_graph* g = nullptr;
    EXPECT_EQ(api_selective_boolean_stage1(blank, blank, g).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_selective_boolean_stage1(nullptr, blank, g).error_number(), GKR_NULL_ARGUMENT);
    EXPECT_EQ(g, nullptr);
    ENTITY_LIST none;
    EXPECT_EQ(api_selective_boolean_stage2(blank, none).error_number(), GKR_BAD_ARGUMENT);
    ENTITY_LIST foreign;
    foreign.add(other->entities(GK_LUMP)[0]);
    EXPECT_EQ(api_selective_boolean_stage2(blank, foreign).error_number(), GKR_BAD_ARGUMENT);
    ENTITY_LIST notCells;
    notCells.add(blank->entities(GK_FACE)[0]);
    EXPECT_EQ(api_create_graph_from_cells(notCells, g).error_number(), GKR_WRONG_TYPE);
    EXPECT_EQ(api_subset_graph_with_plane(nullptr, position(0, 0, 0), unit_vector(0, 0, 1), g).error_number(),
              GKR_NULL_ARGUMENT);
    EXPECT_NEAR(volume(blank), 1000, 1e-6);
    api_del_entity(blank);
    api_del_entity(other);
}

// A two-sided disc joined into a tool by the non-regularised union divides it:
// the first stage then gives a tool cell on each side of the disc, and the
// disc's part outside the tool becomes no 3D cell.
TEST(SelectiveBoolean, ADiscJoinedIntoTheToolDividesItIntoCells)
{
    BODY* blank = box(0, 0, 0, 10, 10, 10);
    BODY* tool = box(2, 2, -5, 8, 8, 15);
    FACE* disc = nullptr;
    ASSERT_TRUE(api_make_planar_disk(position(5, 5, 12), unit_vector(0, 0, 1), 8, disc).ok());
    BODY* sheet = disc->body();
    ASSERT_TRUE(api_body_to_2d(sheet).ok());
    ASSERT_TRUE(api_boolean(sheet, tool, NONREG_UNION).ok());
    generic_graph* g = nullptr;
    ASSERT_TRUE(api_selective_boolean_stage1(blank, tool, g).ok());
    int toolOnly = 0, common = 0;
    std::vector<double> toolVolumes;
    const auto& lumps = blank->entities(GK_LUMP);
    for (size_t i = 0; i < lumps.size(); ++i) {
        if (!is_cell3d(lumps[i]))
            continue;
        if (g->kind_of(lumps[i]) == 1u) {
            ++toolOnly;
            toolVolumes.push_back(cellVolume(blank, i));
        }
        common += g->kind_of(lumps[i]) == 3u;
    }
    EXPECT_EQ(common, 1);
    ASSERT_EQ(toolOnly, 3);  // below the blank, above it up to the disc, beyond the disc
    std::sort(toolVolumes.begin(), toolVolumes.end());
    EXPECT_NEAR(toolVolumes[0], 72, 1e-6);
    EXPECT_NEAR(toolVolumes[1], 108, 1e-6);
    EXPECT_NEAR(toolVolumes[2], 180, 1e-6);
    g->remove();
    api_del_entity(blank);
}

TEST(SelectiveBoolean, TwoFacesMeetAlongACurve)
{
    BODY* a = box(0, 0, 0, 10, 10, 10);
    BODY* b = cylinder(5, 5, -5, 5, 3);
    // Face boxes are in body coordinates: bake the placements.
    ASSERT_TRUE(api_change_body_trans(a, nullptr).ok());
    ASSERT_TRUE(api_change_body_trans(b, nullptr).ok());
    // The box's bottom face and the cylinder's side meet in a circle.
    FACE *bottom = nullptr, *side = nullptr;
    for (ENTITY* f : a->entities(GK_FACE))
        if (std::fabs(static_cast<FACE*>(f)->bound().high().z()) < 1e-6) bottom = static_cast<FACE*>(f);
    for (ENTITY* f : b->entities(GK_FACE))
        if (static_cast<FACE*>(f)->bound().high().z() - static_cast<FACE*>(f)->bound().low().z() > 1) side = static_cast<FACE*>(f);
    ASSERT_TRUE(bottom && side);
    BODY* wire = nullptr;
    ASSERT_TRUE(api_fafa_int(bottom, side, wire).ok());
    double length = 0;
    for (ENTITY* e : wire->entities(GK_EDGE)) length += static_cast<EDGE*>(e)->length();
    EXPECT_NEAR(length, 2 * std::acos(-1.0) * 3, 1e-4);
    EXPECT_NEAR(wire->bound().low().z(), 0, 1e-6);
    api_del_entity(wire);
    // The top face lies above the cylinder.
    FACE* top = nullptr;
    for (ENTITY* f : a->entities(GK_FACE))
        if (static_cast<FACE*>(f)->bound().low().z() > 9) top = static_cast<FACE*>(f);
    EXPECT_EQ(api_fafa_int(top, side, wire).error_number(), GKR_EMPTY_RESULT);
    EXPECT_EQ(wire, nullptr);
    api_del_entity(a);
    api_del_entity(b);
}

} // namespace

namespace {

// The graph operations that cell selection walks: a chain a-b-c-d with e hanging
// off b, and f alone.
TEST(CellGraph, PathsOrdersBranchesAndComponents)
{
    BODY* owner = box(0, 0, 0, 1, 1, 1);
    const auto& f = owner->entities(GK_FACE);
    ENTITY *a = f[0], *b = f[1], *c = f[2], *d = f[3], *e = f[4], *lone = f[5];
    auto* g = new generic_graph;
    g->add_edge(a, b);
    g->add_edge(b, c);
    g->add_edge(c, d);
    g->add_edge(b, e);
    g->add_edge(b, a);  // repeated: ignored
    g->add_vertex(lone, 2);
    EXPECT_EQ(g->number_of_edges(), 4);
    const std::vector<generic_graph*> parts = g->components();
    EXPECT_EQ(parts.size(), 2u);
    for (generic_graph* part : parts) part->remove();

    generic_graph* path = g->find_shortest_path(a, d);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->number_of_vertices(), 4);
    EXPECT_EQ(path->get_order(a), 0);
    EXPECT_EQ(path->get_order(c), 2);
    EXPECT_EQ(path->max_order(), 3);
    EXPECT_EQ(g->find_shortest_path(a, lone), nullptr);

    generic_graph* side = g->branch(*path, 1);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->get_vertices(), std::vector<ENTITY*>{e});
    side->remove();
    side = g->branch(*path, 2);
    EXPECT_EQ(side->number_of_vertices(), 0);
    side->remove();

    generic_graph* middle = path->subset(1, 2);
    EXPECT_EQ(middle->get_vertices(), (std::vector<ENTITY*>{b, c}));
    EXPECT_EQ(middle->number_of_edges(), 1);

    // Numbered from d, then the middle takes those numbers.
    generic_graph* start = new generic_graph;
    start->add_vertex(d);
    g->order_from(*start);
    EXPECT_EQ(g->get_order(a), 3);
    EXPECT_EQ(g->get_order(e), 3);
    EXPECT_EQ(g->get_order(lone), -1);
    middle->order_with(*g);
    EXPECT_EQ(middle->get_order(b), 2);
    EXPECT_EQ(middle->min_order(), 1);

    generic_graph* twos = g->kind(1, true);
    EXPECT_EQ(twos->get_vertices(), std::vector<ENTITY*>{lone});
    generic_graph* rest = g->subtract(*twos);
    EXPECT_EQ(rest->number_of_vertices(), 5);
    EXPECT_EQ(rest->number_of_edges(), 4);
    for (generic_graph* x : {path, middle, start, twos, rest, g}) x->remove();
    api_del_entity(owner);
}

} // namespace
