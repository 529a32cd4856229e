// The check that a split's intersection curves part the faces to split cleanly, over the
// graphs the kernel's staged boolean makes for a 40 x 30 x 20 box and the same box with a
// 10 x 10 square hole through it.
#include "feature/toolbody/FwSplitPartialFaces.h"

#include <gkr/api.h>
#include <gkr/sheets.h>
#include <gkr/stages.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

BODY* makeBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x1 - x0, y1 - y0, z1 - z0, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))).ok());
    return b;
}
BODY* sheet(const position& origin, const position& left, const position& right)
{
    FACE* f = nullptr;
    EXPECT_TRUE(api_make_plface(origin, left, right, f).ok());
    return f != nullptr ? f->body() : nullptr;
}
// A closed square tube about (x0..x1, y0..y1) from z = -5 to 25.
BODY* tube(double x0, double y0, double x1, double y1)
{
    const position p[5] = {{x0, y0, -5}, {x1, y0, -5}, {x1, y1, -5}, {x0, y1, -5}, {x0, y0, -5}};
    std::vector<std::unique_ptr<straight>> lines;
    std::vector<curve*> raw;
    for (int i = 0; i < 4; ++i) {
        lines.push_back(std::make_unique<straight>(p[i], normalise(p[i + 1] - p[i])));
        raw.push_back(lines.back().get());
    }
    BODY* w = nullptr;
    EXPECT_TRUE(api_build_wire(nullptr, true, 4, p, raw.data(), w).ok());
    BODY* s = nullptr;
    EXPECT_TRUE(api_rsw_wire_vec(w, vector(0, 0, 30), s).ok());
    api_del_entity(w);
    return s;
}

// The faces of the body chosen by a test on their boxes (body coordinates: the box is
// centred on its own origin, so the top is the face whose lowest z is above 0).
std::vector<FACE*> facesWhere(BODY* b, const std::function<bool(const box&)>& pick)
{
    std::vector<FACE*> out;
    for (ENTITY* f : b->entities(GK_FACE))
        if (pick(static_cast<FACE*>(f)->bound()))
            out.push_back(static_cast<FACE*>(f));
    return out;
}
bool isTop(const box& b) { return b.low().z() > 0; }
bool isOuterSideX0(const box& b) { return b.high().x() < -19; }

// The check over the graph of the tool with the target faces (every tool face paired
// with every target).
int check(BODY* tool, BODY* body, const std::vector<FACE*>& targets)
{
    EXPECT_TRUE(api_boolean_start(tool, body).ok());
    std::vector<FACE*> tf, bf;
    for (ENTITY* t : tool->entities(GK_FACE))
        for (FACE* f : targets) {
            tf.push_back(static_cast<FACE*>(t));
            bf.push_back(f);
        }
    EXPECT_TRUE(api_selectively_intersect((int)tf.size(), tf.data(), bf.data()).ok());
    BODY* graph = nullptr;
    EXPECT_TRUE(sg_bool1_end(tool, body, graph).ok());
    ENTITY_LIST list;
    for (FACE* f : targets)
        list.add(f);
    const int result = FwSplit::applySplitPartialFaces(graph, list);
    EXPECT_TRUE(api_boolean_clear().ok());
    return result;
}

BODY* holedBox()
{
    BODY* b = makeBox(0, 0, 0, 40, 30, 20);
    EXPECT_TRUE(api_subtract(makeBox(10, 10, -1, 20, 20, 21), b).ok());
    return b;
}

TEST(SplitPartialFaces, GraphsOverTheBoxAndTheHoledBox)
{
    struct Case {
        const char* name;
        std::function<BODY*()> body;
        std::function<BODY*()> tool;
        std::function<std::vector<FACE*>(BODY*)> targets;
        int expected;
    };
    auto all = [](BODY* b) { return facesWhere(b, [](const box&) { return true; }); };
    auto top = [](BODY* b) { return facesWhere(b, isTop); };
    auto plain = [] { return makeBox(0, 0, 0, 40, 30, 20); };
    const Case cases[] = {
        {"plane across every face: loop to loop on each side", plain,
         [] { return sheet(position(-5, -5, 5), position(-5, 35, 5), position(45, -5, 5)); }, all, 1},
        {"plane that misses: no wires", plain,
         [] { return sheet(position(-5, -5, 50), position(-5, 35, 50), position(45, -5, 50)); }, all, 1},
        {"sheet ending inside the faces: open ends", plain,
         [] { return sheet(position(-5, -5, 5), position(-5, 35, 5), position(20, -5, 5)); }, all, 0},
        {"closed curve inside the top", plain, [] { return tube(5, 5, 15, 15); }, top, 1},
        {"one curve from the outer loop to the hole", holedBox,
         [] { return sheet(position(-5, 15, -5), position(-5, 15, 25), position(15, 15, -5)); }, top, 0},
        {"two curves between the outer loop and the hole", holedBox,
         [] { return sheet(position(-5, 15, -5), position(-5, 15, 25), position(45, 15, -5)); }, top, 1},
        {"a good face first, then the face tied to the hole once", holedBox,
         [] { return sheet(position(-5, 15, -5), position(-5, 15, 25), position(15, 15, -5)); },
         [](BODY* b) {
             std::vector<FACE*> f = facesWhere(b, isOuterSideX0);
             for (FACE* t : facesWhere(b, isTop))
                 f.push_back(t);
             return f;
         },
         0},
        {"the good face alone", holedBox,
         [] { return sheet(position(-5, 15, -5), position(-5, 15, 25), position(15, 15, -5)); },
         [](BODY* b) { return facesWhere(b, isOuterSideX0); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* b = c.body();
        BODY* t = c.tool();
        const std::vector<FACE*> targets = c.targets(b);
        ASSERT_FALSE(targets.empty());
        EXPECT_EQ(check(t, b, targets), c.expected);
        api_del_entity(t);
        api_del_entity(b);
    }
}

TEST(SplitPartialFaces, NoGraphPasses)
{
    ENTITY_LIST none;
    EXPECT_EQ(FwSplit::applySplitPartialFaces(nullptr, none), 1);
}

}  // namespace
