// Cones cut across their axis, faces given surfaces of their own, face isolines.
#include <gkr/api.h>
#include <gkr/face_split.h>
#include <gkr/primitives.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

double volume(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}

// The faces of the body lying on cones.
std::vector<FACE*> coneFaces(BODY* b)
{
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    std::vector<FACE*> out;
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        if (f->geometry() && f->geometry()->equation().type() == cone_type)
            out.push_back(f);
    }
    return out;
}

int count(BODY* b, bool surfaces)
{
    ENTITY_LIST l;
    if (surfaces)
        get_all_surfaces(b, l);
    else
        api_get_faces(b, l);
    return l.count();
}

// The axial parameter of height z on the wall of a cylinder about z.
double axialAt(FACE* wall, double z)
{
    const auto& c = static_cast<const cone&>(wall->geometry()->equation());
    return gkr_cone_axial_param(c, position(0, 0, z));
}

TEST(FaceSplit, CylinderWallCutAcrossKeepsVolumeAndAddsFace)
{
    BODY* b = nullptr;
    ASSERT_TRUE(make_cylinder(30, 5, 5, b).ok());
    const double before = volume(b);
    ASSERT_EQ(coneFaces(b).size(), 1u);
    FACE* wall = coneFaces(b)[0];
    ASSERT_TRUE(api_split_face(wall, axialAt(wall, 0)).ok());
    EXPECT_EQ(count(b, false), 4);
    EXPECT_EQ(coneFaces(b).size(), 2u);
    EXPECT_NEAR(volume(b), before, 1e-6 * before);
    // The pieces share the surface until one is given its own.
    EXPECT_EQ(count(b, true), 3);
    ASSERT_TRUE(api_face_own_surface(coneFaces(b)[0]).ok());
    EXPECT_EQ(count(b, true), 4);
    EXPECT_NE(coneFaces(b)[0]->geometry(), coneFaces(b)[1]->geometry());
    EXPECT_NEAR(volume(b), before, 1e-6 * before);
    ENTITY_LIST bad;
    EXPECT_TRUE(api_check_entity(b, bad, nullptr).ok());
    EXPECT_EQ(bad.count(), 0);
    api_del_entity(b);
}

TEST(FaceSplit, PlaneMissingTheFaceChangesNothingAndBadInputRefused)
{
    BODY* b = nullptr;
    ASSERT_TRUE(make_cylinder(30, 5, 5, b).ok());
    FACE* wall = coneFaces(b)[0];
    EXPECT_TRUE(api_split_face(wall, axialAt(wall, 40)).ok());
    EXPECT_EQ(count(b, false), 3);
    EXPECT_EQ(api_split_face(wall, NAN).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_split_face(nullptr, 0).error_number(), GKR_NULL_ARGUMENT);
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i)
        if (static_cast<FACE*>(faces[i]) != wall)
            EXPECT_EQ(api_split_face(static_cast<FACE*>(faces[i]), 0).error_number(), GKR_WRONG_TYPE);
    std::vector<gkr_isoline> lines;
    EXPECT_EQ(api_face_nu_nv_isolines(wall, 0, -1, nullptr, lines).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_face_nu_nv_isolines(wall, 0, 1000000, nullptr, lines).error_number(), GKR_BAD_ARGUMENT);
    api_del_entity(b);
}

TEST(FaceSplit, IsolinesOfAFullWallAreCirclesOfItsRadius)
{
    BODY* b = nullptr;
    ASSERT_TRUE(make_cylinder(30, 5, 5, b).ok());
    FACE* wall = coneFaces(b)[0];
    std::vector<gkr_isoline> lines;
    ASSERT_TRUE(api_face_nu_nv_isolines(wall, 0, 10, nullptr, lines).ok());
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].curve.major_axis.len(), 5.0, 1e-9);
        EXPECT_NEAR(lines[i].range.length(), 2 * M_PI, 1e-9);
        // Evenly spaced over the height, the first half a step in.
        EXPECT_NEAR(std::fabs(lines[i].curve.centre.z() - (-15 + 3 * (i + 0.5))), 0, 1e-6);
    }
    api_del_entity(b);
}

TEST(FaceSplit, IsolinesOfAWallCutOpenAreArcs)
{
    // A cylinder minus a block over x > 3 leaves the wall an arc on each level.
    BODY* b = nullptr;
    ASSERT_TRUE(make_cylinder(30, 5, 5, b).ok());
    BODY* cut = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 20, 40, cut).ok());
    ASSERT_TRUE(api_apply_transf(cut, translate_transf(vector(8, 0, 0))).ok());
    ASSERT_TRUE(api_subtract(cut, b).ok());
    std::vector<FACE*> walls = coneFaces(b);
    ASSERT_EQ(walls.size(), 1u);
    std::vector<gkr_isoline> lines;
    ASSERT_TRUE(api_face_nu_nv_isolines(walls[0], 0, 3, nullptr, lines).ok());
    ASSERT_EQ(lines.size(), 3u);
    // The arc leaves out the part beyond x = 3: 2 acos(3/5) of the turn.
    const double missing = 2 * std::acos(3.0 / 5.0);
    for (const gkr_isoline& l : lines)
        EXPECT_NEAR(l.range.length(), 2 * M_PI - missing, 1e-6);
    api_del_entity(b);
}

}  // namespace
