// Sweeps of faces in place with options and end-cap annotations; sheets from faces and
// wires; face reversal and merging; copies and moves of entities; edge crossings.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/intersect.h>

#include <cmath>

#include "test_bodies.h"

namespace {
// Runs sweeps, covers, merges, copies and edge crossings on small shapes whose volume, area and
// face count can be worked out by hand, and compares the results with those figures. Helpers build
// the wires and sheets, and others measure a body or collect its end-cap annotations. Several
// operations work in place, so a sheet passed to a sweep is the solid measured afterwards. The
// tests that need annotations switch the option on with a scope object, and clear between two
// sweeps of one body so that only the latest sweep's annotations are found.
double volume(BODY* b) {
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}
// Takes one of the api_get_ functions as f, so one helper counts faces, edges or lumps. The
// outcome of f is dropped, so a failed query shows up only as an unexpected count.
int count(ENTITY* e, outcome (*f)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    f(e, l);
    return l.iteration_count();
}
FACE* first_face(BODY* b) {
    ENTITY_LIST l;
    api_get_faces(b, l);
    return static_cast<FACE*>(l.first());
}
// Closed polygon at z = 0 covered as a one-face sheet.
BODY* polygon_sheet(std::vector<position> pts) {
    // Repeating the first corner closes the outline, so four corners are passed on as five points.
    // The vector came by value, and the caller's list is not changed.
    pts.push_back(pts.front());
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, (int)pts.size(), pts.data(), w).ok());
    EXPECT_TRUE(api_cover_wires(w).ok());
    return w;
}
BODY* rect_sheet(double x0, double y0, double x1, double y1) {
    // With x0 < x1 and y0 < y1 the corners run counter-clockwise seen from +z.
    return polygon_sheet({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
}
// A 4x2 rectangle with a round hole of radius 0.5 at (2, 1).
BODY* holed_sheet() {
    position p[5] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, p, w).ok());
    EDGE* c = nullptr;
    EXPECT_TRUE(api_curve_arc(position(2, 1, 0), 0.5, 0, 2 * M_PI, c).ok());
    BODY* cw = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &c, cw).ok());
    // The wire body goes on being used after the edge is gone, so it must not depend on this edge.
    api_del_entity(c);
    // Both outlines have to be in one body before covering, so that the circle becomes a hole in
    // the rectangle and not a second face. The area is then 8 - 0.25 pi.
    EXPECT_TRUE(api_combine_body(cw, w).ok());
    EXPECT_TRUE(api_cover_wires(w).ok());
    return w;
}
// z of the normal of a planar face, turned with the face's sense.
double face_normal_z(FACE* f) {
    // The cast is unchecked, so the caller must pass a face whose surface is a plane.
    const auto& p = static_cast<const plane&>(f->geometry()->equation());
    return f->sense() == REVERSED ? -p.normal.z() : p.normal.z();
}
// The same outline as rect_sheet but left uncovered, for the tests that need a wire body without
// faces.
BODY* rect(double x0, double y0, double x1, double y1) {
    position p[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, p, w).ok());
    return w;
}
// Walks the faces and gathers what hangs on each, so an annotation attached to two faces would be
// listed twice. The tests rely on getting one entry for each swept region.
std::vector<SWEEP_ANNO_END_CAPS*> end_caps(BODY* b) {
    std::vector<SWEEP_ANNO_END_CAPS*> out;
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (ENTITY* f = faces.first(); f; f = faces.next()) {
        ENTITY_LIST l;
        find_annotations(f, SWEEP_ANNO_END_CAPS_TYPE, l);
        for (ENTITY* a = l.first(); a; a = l.next()) out.push_back(static_cast<SWEEP_ANNO_END_CAPS*>(a));
    }
    return out;
}
// The destructor also runs when an ASSERT returns early from a test, so a failure does not leave
// the option on for the tests after it. It pops the option first and then clears what was
// recorded.
struct Annotating {
    Annotating() { find_option("annotations")->push(1); }
    ~Annotating() {
        find_option("annotations")->pop();
        api_clear_annotations();
    }
};
}  // namespace

// One way, both ways (the start cap swept back), with and without draft and hole.
TEST(GkrSweepWithOptions, VolumesOfOneWayAndBothWaySweeps) {
    // A wall drafted by 30 degrees moves inward by tan 30, about 0.577, for each unit of height.
    const double t30 = std::tan(M_PI / 6);
    const double hole = M_PI * 0.25;
    // For the drafted one-way case the sections are 8 at the bottom, about 4.869 in the middle and
    // 2.405 at the top, so the volume is (8 + 19.477 + 2.405) / 6, about 4.980. Straight sweeps
    // both ways still give 6 faces because the walls run through the profile plane, while drafted
    // ones change slope there and give 4 + 4 walls and 2 caps. A hole adds one wall.
    struct Case {
        const char* name;
        bool with_hole;
        double draft, forward, back;  // depths along +z and -z
        double volume;
        int faces;
    } cases[] = {
        {"rectangle one way", false, 0, 3, 0, 8 * 3, 6},
        {"rectangle with hole one way", true, 0, 3, 0, (8 - hole) * 3, 7},
        {"rectangle both ways", false, 0, 2, 1, 8 * 3, 6},
        {"rectangle with hole both ways", true, 0, 1.5, 1.5, (8 - hole) * 3, 7},
        // a 4x2 rectangle tapered inward by 30 degrees over 1: the top is (4-2t)x(2-2t),
        // the middle (4-t)x(2-t) (prismoid: h/6 (bottom + 4 middle + top))
        {"drafted one way", false, M_PI / 6, 1, 0,
         (8 + 4 * (4 - t30) * (2 - t30) + (4 - 2 * t30) * (2 - 2 * t30)) / 6, 6},
        // both ways the taper narrows away from the profile on either side
        {"drafted both ways", false, M_PI / 6, 1, 1,
         2 * (8 + 4 * (4 - t30) * (2 - t30) + (4 - 2 * t30) * (2 - 2 * t30)) / 6, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so the option is popped and the annotations are cleared at the
        // end of each case.
        Annotating on;
        BODY* sheet = c.with_hole ? holed_sheet() : rect_sheet(0, 0, 4, 2);
        sweep_options opts;
        opts.set_draft_angle(c.draft);
        BODY* made = nullptr;
        ASSERT_TRUE(api_sweep_with_options(first_face(sheet), vector(0, 0, c.forward), &opts, made).ok());
        EXPECT_EQ(made, sheet);  // the sheet became the solid
        auto caps = end_caps(sheet);
        // One annotation names both caps, hence a single entry for a sweep with two cap faces.
        ASSERT_EQ(caps.size(), 1u);
        auto* start = static_cast<FACE*>(caps[0]->start_face());
        auto* end = static_cast<FACE*>(caps[0]->end_face());
        ASSERT_TRUE(start && end);
        // The lowest point of the end cap is at the full depth and the highest point of the start
        // cap is at 0, so neither cap can reach into the space between them.
        EXPECT_NEAR(end->bound().low().z(), c.forward, 1e-9);
        EXPECT_NEAR(start->bound().high().z(), 0, 1e-9);
        if (c.back > 0) {
            // Without this the first sweep's annotation could be found again and the count below
            // would not be 1.
            api_clear_annotations();
            // The start cap is now a face of the solid and looks down, so a path along -z leads
            // outward. The same options apply, so the draft narrows this half too.
            ASSERT_TRUE(api_sweep_with_options(start, vector(0, 0, -c.back), &opts, made).ok());
            EXPECT_EQ(made, sheet);
            caps = end_caps(sheet);
            ASSERT_EQ(caps.size(), 1u);
            EXPECT_EQ(caps[0]->start_face(), nullptr);  // went into the solid
            EXPECT_NEAR(static_cast<FACE*>(caps[0]->end_face())->bound().high().z(), -c.back, 1e-9);
            // A single lump shows that the second sweep grew the solid and did not leave another
            // one beside it.
            EXPECT_EQ(count(sheet, api_get_lumps), 1);
        }
        EXPECT_NEAR(volume(sheet), c.volume, 1e-6);
        EXPECT_EQ(count(sheet, api_get_faces), c.faces);
        api_del_entity(sheet);
    }
}

// Drafted walls that meet before the path's end close the solid in a ridge: the caps
// have no end face, and the ridge's edge is annotated as the sweep's top (either way).
TEST(GkrSweepWithOptions, WallsMeetingEndInAnAnnotatedRidge) {
    Annotating on;
    BODY* sheet = rect_sheet(0, 0, 4, 2);
    sweep_options opts;
    opts.set_draft_angle(M_PI / 6);  // inward: the 2 wide walls meet 1 / tan 30 up
    // About 1.732, well short of the path length of 3, so the walls meet before the path ends.
    const double ridge = 1 / std::tan(M_PI / 6);
    // Collects the edges annotated as a sweep's top and checks that both ends lie at height z, so
    // the ridge has to be level. It looks at the sheet's edges at the time of the call and can
    // therefore be used again after the second sweep.
    auto tops = [&](double z) {
        std::vector<EDGE*> out;
        ENTITY_LIST edges;
        api_get_edges(sheet, edges);
        for (ENTITY* e = edges.first(); e; e = edges.next()) {
            ENTITY_LIST l;
            find_annotations(e, SWEEP_ANNO_EDGE_TOP_TYPE, l);
            if (l.count() == 0) continue;
            auto* edge = static_cast<EDGE*>(e);
            EXPECT_NEAR(edge->start_pos().z(), z, 1e-9);
            EXPECT_NEAR(edge->end_pos().z(), z, 1e-9);
            out.push_back(edge);
        }
        return out;
    };
    BODY* made = nullptr;
    ASSERT_TRUE(api_sweep_with_options(first_face(sheet), vector(0, 0, 3), &opts, made).ok());
    auto caps = end_caps(sheet);
    ASSERT_EQ(caps.size(), 1u);
    auto* start = static_cast<FACE*>(caps[0]->start_face());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(caps[0]->end_face(), nullptr);
    auto up = tops(ridge);
    ASSERT_EQ(up.size(), 1u);
    // The end walls lean in by 1 each by the time the side walls meet, so the 4 long rectangle
    // leaves a ridge of 4 - 2 = 2.
    EXPECT_NEAR(up[0]->length(), 2, 1e-4);  // the kernel closes the taper a hair early

    // The upper ridge is still an edge of the solid, and its annotation would otherwise be checked
    // against the lower height.
    api_clear_annotations();
    ASSERT_TRUE(api_sweep_with_options(start, vector(0, 0, -3), &opts, made).ok());
    EXPECT_EQ(tops(-ridge).size(), 1u);
    // 2 * (prism of the 2 x ridge triangle, 2 long, plus the two end pyramids)
    const double half = 2 * ridge + 2 * (4.0 / 3) * ridge / 2;
    // Each half is 2 x 1.732 for the prism plus 2.309 for the two ends, about 5.774, so the whole
    // is about 11.547.
    EXPECT_NEAR(volume(sheet), 2 * half, 1e-4);
    api_del_entity(sheet);
}

// A sheet of several regions sweeps each; of a region covered from both sides only the
// face facing the path is swept (one pair of caps per region).
TEST(GkrSweepWithOptions, SheetsOfSeveralFacesAndTwoSidedSheets) {
    Annotating on;
    BODY* a = rect_sheet(0, 0, 1, 1);
    BODY* b = rect_sheet(3, 0, 5, 1);
    FACE* two[2] = {first_face(a), first_face(b)};
    BODY* regions = nullptr;
    // The sheet gets copies of the faces: the face of a is used again further down, after this
    // sheet has been swept into solids.
    ASSERT_TRUE(api_sheet_from_ff(2, two, regions).ok());
    BODY* made = nullptr;
    // The whole body is passed here and not one face, so both regions are swept by a single call.
    // Null options mean no draft, and the areas 1 and 2 swept by 2 give a volume of 6.
    ASSERT_TRUE(api_sweep_with_options(regions, vector(0, 0, 2), nullptr, made).ok());
    EXPECT_NEAR(volume(regions), (1 + 2) * 2, 1e-9);
    EXPECT_EQ(count(regions, api_get_lumps), 2);
    EXPECT_EQ(end_caps(regions).size(), 2u);
    api_clear_annotations();

    // the same region from both sides: a up, its reversed copy down
    BODY* down = rect_sheet(0, 0, 1, 1);
    ASSERT_TRUE(api_reverse_face(first_face(down)).ok());
    FACE* pair[2] = {first_face(a), first_face(down)};
    BODY* sided = nullptr;
    ASSERT_TRUE(api_sheet_from_ff(2, pair, sided).ok());
    // The path runs along -z, so the reversed copy is the face that looks along it. Volume 1 and
    // one annotation show that the upward face was not swept as well.
    ASSERT_TRUE(api_sweep_with_options(sided, vector(0, 0, -1), nullptr, made).ok());
    EXPECT_NEAR(volume(sided), 1, 1e-9);
    auto caps = end_caps(sided);
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_NEAR(static_cast<FACE*>(caps[0]->end_face())->bound().high().z(), -1, 1e-9);
    for (BODY* x : {a, b, regions, down, sided}) api_del_entity(x);
}

TEST(GkrSweepWithOptions, AnnotationsOnlyWhenAskedAndClearedAfter) {
    BODY* sheet = rect_sheet(0, 0, 1, 1);
    BODY* made = nullptr;
    ASSERT_TRUE(api_sweep_with_options(sheet, vector(0, 0, 1), nullptr, made).ok());
    EXPECT_TRUE(end_caps(sheet).empty());
    api_del_entity(sheet);
    sheet = rect_sheet(0, 0, 1, 1);
    find_option("annotations")->push(1);
    ASSERT_TRUE(api_sweep_with_options(sheet, vector(0, 0, 1), nullptr, made).ok());
    // Popping before the check shows that annotations already recorded stay until they are
    // cleared.
    find_option("annotations")->pop();
    EXPECT_EQ(end_caps(sheet).size(), 1u);
    ASSERT_TRUE(api_clear_annotations().ok());
    EXPECT_TRUE(end_caps(sheet).empty());
    api_del_entity(sheet);
}

TEST(GkrSweepWithOptions, RefusalsChangeNothing) {
    BODY* sheet = rect_sheet(0, 0, 1, 1);
    FACE* f = first_face(sheet);
    BODY* made = nullptr;
    sweep_options sheet_sweep;
    sheet_sweep.set_solid(0);
    sweep_options drafted;
    drafted.set_draft_angle(0.2);
    // Building this array runs all six sweeps in order on the same face. A refusal that altered
    // the sheet would therefore upset the calls after it, and the loop below only compares
    // outcomes already stored. The path (1, 0, 0) lies in the sheet's own plane, so it would sweep
    // no volume.
    struct Case {
        const char* name;
        outcome result;
        int error;
    } cases[] = {
        {"null", api_sweep_with_options(nullptr, vector(0, 0, 1), nullptr, made), GKR_NULL_ARGUMENT},
        {"NaN path", api_sweep_with_options(f, vector(0, NAN, 1), nullptr, made), GKR_BAD_ARGUMENT},
        {"zero path", api_sweep_with_options(f, vector(0, 0, 0), nullptr, made), GKR_BAD_ARGUMENT},
        {"path in the plane", api_sweep_with_options(f, vector(1, 0, 0), nullptr, made), GKR_EMPTY_RESULT},
        {"draft off the normal", api_sweep_with_options(f, vector(1, 0, 1), &drafted, made), GKR_SWEEP_FAILED},
        {"sheet sweep", api_sweep_with_options(f, vector(0, 0, 1), &sheet_sweep, made), GKR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.error_number(), c.error) << c.name;
        EXPECT_EQ(made, nullptr) << c.name;
    }
    EXPECT_EQ(count(sheet, api_get_faces), 1);
    EXPECT_EQ(count(sheet, api_get_lumps), 1);
    // a wire is no profile, nor is a solid; a solid grows only outward
    BODY* wire = rect(0, 0, 1, 1);
    EXPECT_EQ(api_sweep_with_options(wire, vector(0, 0, 1), nullptr, made).error_number(), GKR_WRONG_TYPE);
    BODY* cube = block(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(api_sweep_with_options(cube, vector(0, 0, 1), nullptr, made).error_number(), GKR_WRONG_TYPE);
    FACE* top = nullptr;
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    // In a unit cube the sides and the bottom have their lowest point at 0, so only the top passes
    // the 0.5 threshold.
    for (ENTITY* e = faces.first(); e; e = faces.next())
        if (static_cast<FACE*>(e)->bound().low().z() > 0.5) top = static_cast<FACE*>(e);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(api_sweep_with_options(top, vector(0, 0, -0.5), nullptr, made).error_number(), GKR_BAD_ARGUMENT);
    // The same face and distance are refused inward and accepted outward, and the cube grows in
    // place from height 1 to 1.5.
    ASSERT_TRUE(api_sweep_with_options(top, vector(0, 0, 0.5), nullptr, made).ok());
    EXPECT_EQ(made, cube);
    EXPECT_NEAR(volume(cube), 1.5, 1e-9);
    for (BODY* x : {sheet, wire, cube}) api_del_entity(x);
}

TEST(GkrSweepWithOptions, AWireSweptWithSolidOffBecomesAnOpenSheet) {
    // An open L of lengths 3 and 4, swept 2 up: two faces, area 2 x 7.
    const position p[] = {position(0, 0, 0), position(3, 0, 0), position(3, 4, 0)};
    BODY* w = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, p, w).ok());
    sweep_options open_sheet;
    // With solid off a wire is accepted as the profile, whereas the default options refuse one.
    open_sheet.set_solid(0);
    BODY* made = nullptr;
    ASSERT_TRUE(api_sweep_with_options(w, vector(0, 0, 2), &open_sheet, made).ok());
    EXPECT_EQ(made, w);
    // One face for each leg of the L, with areas 3 x 2 and 4 x 2, which add up to 14.
    EXPECT_EQ(count(w, api_get_faces), 2);
    double area = 0;
    ENTITY_LIST faces;
    api_get_faces(w, faces);
    for (ENTITY* f = faces.first(); f; f = faces.next()) {
        double a = 0, accuracy = 0;
        ASSERT_TRUE(api_ent_area(f, 1e-9, a, accuracy).ok());
        area += a;
    }
    EXPECT_NEAR(area, 14.0, 1e-9);
    // a body with faces is no wire to sweep open; a draft is not offered
    BODY* sheet = rect_sheet(0, 0, 1, 1);
    EXPECT_EQ(api_sweep_with_options(sheet, vector(0, 0, 1), &open_sheet, made).error_number(), GKR_WRONG_TYPE);
    BODY* w2 = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, p, w2).ok());
    // The options object is shared, so the draft has to be set after the calls that expect an
    // undrafted sweep. A fresh wire is needed because the first one already has faces.
    open_sheet.set_draft_angle(0.1);
    EXPECT_EQ(api_sweep_with_options(w2, vector(0, 0, 1), &open_sheet, made).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_EQ(count(w2, api_get_faces), 0);
    for (BODY* x : {w, sheet, w2}) api_del_entity(x);
}

TEST(GkrSheets, CoverWireAndSheetFromFaces) {
    BODY* w = rect(0, 0, 4, 2);
    ENTITY_LIST wires;
    api_get_wires(w, wires);
    auto* wire = static_cast<WIRE*>(wires.first());
    FACE* face = nullptr;
    // a plane the wire is not in is refused, the wire body unchanged
    plane off(position(0, 0, 1), unit_vector(0, 0, 1));
    // The wire lies at z = 0 and this plane at z = 1. The refusal leaves the wire usable, and the
    // next cover takes the same one.
    EXPECT_EQ(api_cover_wire(wire, &off, face).error_number(), GKR_COVER_FAILED);
    EXPECT_EQ(count(w, api_get_faces), 0);
    plane down(position(0, 0, 0), unit_vector(0, 0, -1));
    // The outline runs counter-clockwise seen from +z, yet the face looks along -z, so its
    // direction comes from the plane passed in.
    ASSERT_TRUE(api_cover_wire(wire, &down, face).ok());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->body(), w);
    EXPECT_NEAR(face_normal_z(face), -1, 1e-12);
    double area = 0, acc = 0;
    ASSERT_TRUE(api_ent_area(w, 1e-6, area, acc).ok());
    EXPECT_NEAR(area, 8, 1e-9);

    // a face of a moved block comes out where the block is, the block keeps its faces
    BODY* cube = block(0, 0, 0, 1, 1, 1);
    ASSERT_TRUE(api_apply_transf(cube, translate_transf(vector(10, 0, 0))).ok());
    FACE* f = first_face(cube);
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_sheet_from_ff(1, &f, sheet).ok());
    EXPECT_EQ(count(sheet, api_get_faces), 1);
    EXPECT_EQ(count(cube, api_get_faces), 6);
    // The block's placement has to carry over to the new sheet, because a copy that left it out
    // would lie near x = 0.
    EXPECT_GE(get_body_box(sheet).low().x(), 10 - 1e-9);
    FACE* none[1] = {nullptr};
    BODY* no_sheet = nullptr;
    EXPECT_EQ(api_sheet_from_ff(1, none, no_sheet).error_number(), GKR_NULL_ARGUMENT);
    for (BODY* x : {w, cube, sheet}) api_del_entity(x);
}

TEST(GkrSheets, ReverseFace) {
    BODY* s = rect_sheet(0, 0, 1, 1);
    // The direction is read first and then compared with its opposite, so the test does not depend
    // on which way covering faces the sheet.
    double before = face_normal_z(first_face(s));
    ASSERT_TRUE(api_reverse_face(first_face(s)).ok());
    EXPECT_NEAR(face_normal_z(first_face(s)), -before, 1e-12);
    BODY* cube = block(0, 0, 0, 1, 1, 1);
    // A face that belongs to a solid is refused, and the volume below confirms that the cube was
    // left as it was.
    EXPECT_EQ(api_reverse_face(first_face(cube)).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_NEAR(volume(cube), 1, 1e-9);
    for (BODY* x : {s, cube}) api_del_entity(x);
}

// A profile with a vertex in the middle of a side gives two coplanar side faces; two
// half circles give two half cylinders. Each merge takes only its kind of surface.
TEST(GkrSheets, MergeFacesByKindAndCleanBody) {
    // The vertex at (1, 0) splits one side in two, so the extrusion has 5 walls and 2 caps.
    // Joining the coplanar pair brings 7 faces down to 6.
    auto kinked = [] {
        BODY* s = polygon_sheet({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
        BODY* solid = nullptr;
        EXPECT_TRUE(api_extrude_profile(s, vector(0, 0, 1), 0, solid).ok());
        api_del_entity(s);
        return solid;
    };
    // Two half circles give 2 curved walls and 2 caps, and joining the halves brings 4 faces down
    // to 3. These walls count as cone_type when merging.
    auto round = [] {
        EDGE* h[2] = {nullptr, nullptr};
        EXPECT_TRUE(api_curve_arc(position(0, 0, 0), 1, 0, M_PI, h[0]).ok());
        EXPECT_TRUE(api_curve_arc(position(0, 0, 0), 1, M_PI, 2 * M_PI, h[1]).ok());
        BODY* w = nullptr;
        EXPECT_TRUE(api_make_ewire(2, h, w).ok());
        for (EDGE* e : h) api_del_entity(e);
        BODY* solid = nullptr;
        EXPECT_TRUE(api_extrude_profile(w, vector(0, 0, 1), 0, solid).ok());
        api_del_entity(w);
        return solid;
    };
    // The unary plus in the rows turns each capture-free lambda into a plain function pointer, so
    // builders of two different closure types fit the one member. Using 0 to select cleaning works
    // only as long as no surface type listed here has that value.
    struct Case {
        const char* name;
        BODY* (*make)();
        int kind;  // 0: clean the whole body
        int faces_before, faces_after;
    } cases[] = {
        {"planes merged", +kinked, plane_type, 7, 6},
        {"cones leave planes", +kinked, cone_type, 7, 7},
        {"clean body", +kinked, 0, 7, 6},
        {"cylinder halves merged", +round, cone_type, 4, 3},
        {"planes leave cylinders", +round, plane_type, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* b = c.make();
        ASSERT_NE(b, nullptr);
        // Measured before the merge, since joining faces on the same surface must change the face
        // count but not the shape.
        double v = volume(b);
        ASSERT_EQ(count(b, api_get_faces), c.faces_before);
        ASSERT_TRUE((c.kind ? api_merge_faces(b, c.kind) : api_clean_body(b)).ok());
        EXPECT_EQ(count(b, api_get_faces), c.faces_after);
        EXPECT_NEAR(volume(b), v, 1e-9);
        EXPECT_TRUE(api_check_entity(b).ok());
        api_del_entity(b);
    }
    EXPECT_EQ(api_merge_faces(nullptr, plane_type).error_number(), GKR_NULL_ARGUMENT);
}

TEST(GkrSheets, CopyAndTransformEntities) {
    BODY* cube = block(0, 0, 0, 1, 1, 1);
    ENTITY* copy = nullptr;
    ASSERT_TRUE(api_copy_entity(cube, copy).ok());
    EXPECT_NEAR(volume(static_cast<BODY*>(copy)), 1, 1e-9);
    api_del_entity(copy);
    // Copying a single face gives it a body of its own, which is why the clean-up further down
    // deletes through face->body().
    ASSERT_TRUE(api_copy_entity(first_face(cube), copy).ok());
    auto* face = dynamic_cast<FACE*>(copy);
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->body(), cube);
    // the face copy stands alone, so it moves alone
    box before = face->bound();
    ASSERT_TRUE(api_transform_entity(face, translate_transf(vector(0, 0, 5))).ok());
    // The new position is read from the body's box, because a face's own box is in body
    // coordinates and need not show a move held in the body's transform.
    EXPECT_NEAR(get_body_box(face->body()).low().z(), before.low().z() + 5, 1e-9);
    // A face that is part of a solid cannot be moved by itself, and the cube's lowest z stays at
    // 0.
    EXPECT_EQ(api_transform_entity(first_face(cube), translate_transf(vector(0, 0, 5))).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_NEAR(get_body_box(cube).low().z(), 0, 1e-9);
    api_del_entity(face->body());

    ENTITY_LIST edges, loops;
    api_get_edges(cube, edges);
    ASSERT_TRUE(api_copy_entity(edges.first(), copy).ok());
    EXPECT_NE(dynamic_cast<EDGE*>(copy), nullptr);
    api_del_entity(static_cast<EDGE*>(copy)->body());
    BODY* w = rect(0, 0, 2, 1);
    ENTITY_LIST wires;
    api_get_wires(w, wires);
    ASSERT_TRUE(api_copy_entity(wires.first(), copy).ok());
    ASSERT_NE(dynamic_cast<WIRE*>(copy), nullptr);
    // All four sides of the rectangle came along with the copied wire.
    EXPECT_EQ(count(static_cast<WIRE*>(copy)->body(), api_get_edges), 4);
    api_del_entity(static_cast<WIRE*>(copy)->body());
    api_get_loops(cube, loops);
    // A loop is refused, unlike the body, face, edge and wire copied above.
    EXPECT_EQ(api_copy_entity(loops.first(), copy).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_EQ(api_transform_entity(cube, translate_transf(vector(NAN, 0, 0))).error_number(), GKR_BAD_ARGUMENT);
    for (BODY* x : {cube, w}) api_del_entity(x);
}

TEST(GkrSheets, EdgeEdgeCrossings) {
    EDGE *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_TRUE(api_curve_line(position(0, 0, 0), position(2, 2, 0), a).ok());
    ASSERT_TRUE(api_curve_line(position(0, 2, 0), position(2, 0, 0), b).ok());
    // This line is y = x + 1, parallel to a, so the two have no point in common. Line b is y = 2 -
    // x and meets y = x at (1, 1).
    ASSERT_TRUE(api_curve_line(position(0, 1, 0), position(2, 3, 0), c).ok());
    std::vector<position> pts;
    ASSERT_TRUE(api_inter_ed_ed(a, b, pts).ok());
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_NEAR(pts[0].x(), 1, 1e-9);
    EXPECT_NEAR(pts[0].y(), 1, 1e-9);
    // The vector still holds the crossing from the call before, so finding it empty shows that the
    // call discards old points.
    ASSERT_TRUE(api_inter_ed_ed(a, c, pts).ok());
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(api_inter_ed_ed(a, nullptr, pts).error_number(), GKR_NULL_ARGUMENT);
    for (EDGE* e : {a, b, c}) api_del_entity(e->body());
}

namespace {
double face_area(FACE* f) {
    double area = 0, acc = 0;
    EXPECT_TRUE(api_ent_area(f, 1e-6, area, acc).ok());
    return area;
}
} // namespace

// Faces made from data stand alone, face the way asked, and sweep as sheets.
TEST(GkrSheets, PlanarDiscAndParallelogramFaces) {
    FACE *disc = nullptr, *down = nullptr, *plate = nullptr, *flipped = nullptr;
    ASSERT_TRUE(api_make_planar_disk(position(1, 2, 3), unit_vector(0, 0, 1), 2, disc, nullptr).ok());
    ASSERT_TRUE(api_make_planar_disk(position(0, 0, 0), unit_vector(0, 0, -1), 1, down).ok());
    EXPECT_NEAR(face_area(disc), 4 * M_PI, 1e-6);
    EXPECT_NEAR(face_normal_z(disc), 1, 1e-12);
    EXPECT_NEAR(face_normal_z(down), -1, 1e-12);
    EXPECT_EQ(disc->body()->entities(GK_FACE).size(), 1u);
    EXPECT_NEAR(get_face_box(disc).low().z(), 3, 1e-9);
    // origin, left along y, right along x: faces +z; the other order -z
    ASSERT_TRUE(api_make_plface(position(0, 0, 0), position(0, 2, 0), position(3, 0, 0), plate).ok());
    ASSERT_TRUE(api_make_plface(position(0, 0, 0), position(3, 0, 0), position(0, 2, 0), flipped).ok());
    EXPECT_NEAR(face_area(plate), 6, 1e-9);
    EXPECT_NEAR(face_normal_z(plate), 1, 1e-12);
    EXPECT_NEAR(face_normal_z(flipped), -1, 1e-12);
    EXPECT_NEAR(get_face_box(plate).high().x(), 3, 1e-9);
    EXPECT_NEAR(get_face_box(plate).high().y(), 2, 1e-9);
    BODY* cylinder = nullptr;
    // The extrusion makes a separate body, so the disc is still there and is deleted along with
    // the cylinder. Radius 2 and height 2 give 4 pi x 2 = 8 pi.
    ASSERT_TRUE(api_extrude_profile(disc->body(), vector(0, 0, 2), 0, cylinder).ok());
    EXPECT_NEAR(volume(cylinder), 8 * M_PI, 1e-6);
    for (BODY* b : {disc->body(), down->body(), plate->body(), flipped->body(), cylinder}) api_del_entity(b);
}

TEST(GkrSheets, FacesFromBadDataAreRefused) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing, and each case
        // runs only when the loop calls it.
        outcome (*make)(FACE*&);
    };
    const Case cases[] = {
        {"disc of radius 0", [](FACE*& f) { return api_make_planar_disk(position(0, 0, 0), unit_vector(0, 0, 1), 0, f); }},
        {"disc of negative radius", [](FACE*& f) { return api_make_planar_disk(position(0, 0, 0), unit_vector(0, 0, 1), -1, f); }},
        {"disc of NaN radius", [](FACE*& f) { return api_make_planar_disk(position(0, 0, 0), unit_vector(0, 0, 1), NAN, f); }},
        {"disc at infinity", [](FACE*& f) { return api_make_planar_disk(position(INFINITY, 0, 0), unit_vector(0, 0, 1), 1, f); }},
        {"collinear corners", [](FACE*& f) { return api_make_plface(position(0, 0, 0), position(1, 1, 0), position(2, 2, 0), f); }},
        {"coincident corners", [](FACE*& f) { return api_make_plface(position(0, 0, 0), position(0, 0, 0), position(2, 0, 0), f); }},
        {"NaN corner", [](FACE*& f) { return api_make_plface(position(0, NAN, 0), position(0, 1, 0), position(2, 0, 0), f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dummy non-null address that must not be dereferenced. Finding null afterwards proves
        // that the refused call reset the pointer and did not just leave it alone.
        FACE* f = reinterpret_cast<FACE*>(1);
        EXPECT_EQ(c.make(f).error_number(), GKR_BAD_ARGUMENT);
        EXPECT_EQ(f, nullptr);
    }
}

// The faces keep their identity in the one sheet; only faces standing alone are taken.
TEST(GkrSheets, SheetMadeOfFacesStandingAlone) {
    FACE *disc = nullptr, *plate = nullptr;
    // Centred at x = 10 with radius 1, the disc stays clear of the plate, which spans x = 0 to 3,
    // so the areas add up to pi + 6.
    ASSERT_TRUE(api_make_planar_disk(position(10, 0, 0), unit_vector(0, 0, 1), 1, disc).ok());
    ASSERT_TRUE(api_make_plface(position(0, 0, 0), position(0, 2, 0), position(3, 0, 0), plate).ok());
    FACE* both[2] = {disc, plate};
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_mk_by_faces(nullptr, 2, both, sheet).ok());
    ASSERT_NE(sheet, nullptr);
    ENTITY_LIST faces;
    api_get_faces(sheet, faces);
    EXPECT_EQ(faces.iteration_count(), 2);
    // The lookup goes by pointer, and an index of 0 or more means found. The original faces
    // themselves are in the sheet, unlike api_sheet_from_ff, which works on copies.
    EXPECT_GE(faces.lookup(disc), 0);
    EXPECT_GE(faces.lookup(plate), 0);
    double area = 0, acc = 0;
    ASSERT_TRUE(api_ent_area(sheet, 1e-6, area, acc).ok());
    EXPECT_NEAR(area, M_PI + 6, 1e-6);

    BODY* none = nullptr;
    FACE* taken[1] = {plate};  // now one face of a two-face sheet
    EXPECT_EQ(api_mk_by_faces(nullptr, 1, taken, none).error_number(), GKR_BAD_ARGUMENT);
    FACE *lone = nullptr;
    ASSERT_TRUE(api_make_planar_disk(position(0, 0, 5), unit_vector(0, 0, 1), 1, lone).ok());
    FACE* twice[2] = {lone, lone};
    // A face standing alone is acceptable, but listing it twice is not.
    EXPECT_EQ(api_mk_by_faces(nullptr, 2, twice, none).error_number(), GKR_BAD_ARGUMENT);
    FACE* one[1] = {lone};
    // The face itself qualifies here, so the refusal is due to the existing sheet passed as the
    // first argument.
    EXPECT_EQ(api_mk_by_faces(sheet, 1, one, none).error_number(), GKR_NOT_SUPPORTED);
    // A count of zero is reported as a null argument even though the array pointer is valid.
    EXPECT_EQ(api_mk_by_faces(nullptr, 0, one, none).error_number(), GKR_NULL_ARGUMENT);
    EXPECT_EQ(none, nullptr);
    // The disc and the plate now belong to the sheet and go with it. The refused calls left the
    // lone face in its own body, which needs deleting separately.
    for (BODY* b : {sheet, lone->body()}) api_del_entity(b);
}
