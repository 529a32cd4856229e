// Booleans merge same-domain neighbours; after a boolean that merged them, only what the
// next one makes or changes is looked at, and that must still merge where it can.
#include <gtest/gtest.h>

#include <gkr/api.h>

#include "test_bodies.h"

TEST(GkrBooleanMerge, WhatACutMakesMergesWithTheNeighboursItMeets)
{
    struct Case {
        const char* name;
        BODY* (*tool)();
        size_t faces;
        double volume;
    };
    // The blank: a 20 x 10 x 10 block with a pocket 2..8 x 2..8, 5 deep (11 faces, 1820).
    const Case cases[] = {
        // The new floor lies on the pocket's floor and the walls on y = 2 and 8 run on:
        // the pocket becomes one 2..14 pocket, 11 faces.
        {"the pocket lengthened", [] { return block(8, 2, 5, 14, 8, 11); }, 11, 1640},
        // Nothing the cut makes meets a face on its surface: a hole of four new faces.
        {"a square hole beside it", [] { return block(15, 4, -1, 17, 6, 11); }, 15, 1780},
        // The pocket runs out through the side at y = 10: its floor and the walls at x = 2
        // and 8 run on, the wall at y = 8 goes (10 faces).
        {"the pocket opened to the side", [] { return block(2, 8, 5, 8, 11, 11); }, 10, 1760},
    };
    for (const Case& c : cases) {
        BODY* b = block(0, 0, 0, 20, 10, 10);
        ASSERT_TRUE(api_subtract(block(2, 2, 5, 8, 8, 11), b).ok());
        ASSERT_EQ(b->entities(GK_FACE).size(), 11u);
        ASSERT_TRUE(api_subtract(c.tool(), b).ok()) << c.name;
        EXPECT_EQ(b->entities(GK_FACE).size(), c.faces) << c.name;
        mass_props m;
        ASSERT_TRUE(api_body_mass_pr(b, m).ok());
        EXPECT_NEAR(m.volume, c.volume, 1e-6) << c.name;
        api_del_entity(b);
    }
}
