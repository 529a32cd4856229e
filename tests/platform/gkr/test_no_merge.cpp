// Edges marked NO_MERGE_ATTRIB survive the merges of faces on one surface: the merge
// commands, a boolean's merge of co-surface neighbours, copies and saves.
#include <gkr/api.h>
#include <gkr/edge_faces.h>
#include <gkr/face_split.h>
#include <gkr/no_merge.h>
#include <gkr/primitives.h>
#include <gkr/savres.h>
#include <gkr/sheets.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The cylinder's side wall reports its surface as cone_type, so this filter picks out the wall
// faces and drops the flat caps. A face without geometry is skipped before its equation is asked
// for.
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

// The edges two wall faces share.
std::vector<EDGE*> wallSeams(BODY* b)
{
    std::vector<EDGE*> out;
    for (ENTITY* e : b->entities(GK_EDGE)) {
        ENTITY_LIST faces;
        api_edge_faces(static_cast<EDGE*>(e), faces);
        int walls = 0;
        for (int i = 0; i < faces.count(); ++i) {
            auto* f = static_cast<FACE*>(faces[i]);
            walls += f->geometry() && f->geometry()->equation().type() == cone_type ? 1 : 0;
        }
        // A rim edge lies between one wall face and one cap, giving walls == 1, so it is passed
        // over; only an edge with a wall face on both sides counts.
        if (walls == 2 && faces.count() == 2)
            out.push_back(static_cast<EDGE*>(e));
    }
    return out;
}

// A cylinder of radius 5, 30 high, its wall cut across at mid height: two wall faces.
BODY* splitCylinder(bool mark)
{
    BODY* b = nullptr;
    EXPECT_TRUE(make_cylinder(30, 5, 5, b).ok());
    FACE* wall = coneFaces(b).at(0);
    const auto& c = static_cast<const cone&>(wall->geometry()->equation());
    // The split wants a parameter on the wall's own surface, so the origin, level with mid height,
    // is converted first.
    EXPECT_TRUE(api_split_face(wall, gkr_cone_axial_param(c, position(0, 0, 0))).ok());
    EXPECT_EQ(coneFaces(b).size(), 2u);
    // The seam exists only once the split is done, so marking has to come after it.
    if (mark)
        for (EDGE* e : wallSeams(b))
            EXPECT_TRUE(api_set_no_merge(e));
    return b;
}

} // namespace

TEST(NoMerge, MergeCommandsKeepAMarkedSplit)
{
    // The unmarked pass is the control: its count drops from 2 to 1, which shows that the mark is
    // what keeps 2 in the other pass.
    for (bool mark : {false, true}) {
        BODY* b = splitCylinder(mark);
        ASSERT_TRUE(api_merge_faces(b, cone_type).ok());
        EXPECT_EQ(coneFaces(b).size(), mark ? 2u : 1u) << mark;
        ASSERT_TRUE(api_clean_body(b).ok());
        EXPECT_EQ(coneFaces(b).size(), mark ? 2u : 1u) << mark;
        api_del_entity(b);
    }
}

TEST(NoMerge, ABooleanAcrossTheSplitKeepsItAndMarksThePieces)
{
    for (bool mark : {false, true}) {
        BODY* b = splitCylinder(mark);
        // A notch across the seam: the boolean changes both wall faces and the seam.
        BODY* tool = nullptr;
        ASSERT_TRUE(api_make_cuboid(4, 2, 6, tool).ok());
        // Moved by 5 in x, the 4 wide cuboid spans x = 3 to 7 and so straddles the wall at x = 5;
        // its height of 6 reaches 3 to either side of the seam.
        ASSERT_TRUE(api_apply_transf(tool, translate_transf(vector(5, 0, 0))).ok());
        ASSERT_TRUE(api_subtract(tool, b).ok());
        if (mark) {
            EXPECT_EQ(coneFaces(b).size(), 2u);
            const std::vector<EDGE*> seams = wallSeams(b);
            // Without this check the loop below would pass on an empty list, having tested
            // nothing.
            ASSERT_FALSE(seams.empty());
            for (EDGE* e : seams)
                EXPECT_TRUE(is_no_merge(e));
        } else {
            EXPECT_EQ(coneFaces(b).size(), 1u) << "unmarked, the boolean merges the split away";
        }
        // Only the blank is left to delete, as the subtraction uses up the tool.
        api_del_entity(b);
    }
}

TEST(NoMerge, CopiesAndSavesKeepTheMark)
{
    BODY* b = splitCylinder(true);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    ASSERT_FALSE(wallSeams(copy).empty());
    for (EDGE* e : wallSeams(copy))
        EXPECT_TRUE(is_no_merge(e));
    ENTITY_LIST out;
    out.add(b);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, out).ok());
    ENTITY_LIST in;
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), in).ok());
    auto* back = static_cast<BODY*>(in[0]);
    ASSERT_FALSE(wallSeams(back).empty());
    for (EDGE* e : wallSeams(back))
        EXPECT_TRUE(is_no_merge(e));
    // Beyond reading back as set, the restored mark must still hold off a real merge.
    ASSERT_TRUE(api_merge_faces(back, cone_type).ok());
    EXPECT_EQ(coneFaces(back).size(), 2u);
    EXPECT_FALSE(api_set_no_merge(nullptr));
    api_del_entity(b);
    api_del_entity(copy);
    api_del_entity(back);
}
