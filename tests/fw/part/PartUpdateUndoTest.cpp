// Undoing an update gives the part back as it was, body and face ids, whether
// the update changed its body or left it as it was.
#include "../feature/PartTestSupport.h"

#include "depid/ATTRIB_STAG.h"

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The part's body as its volume and, face by face, the face's area and the ids
// its surface carries (leaf feature handle and surface id).
std::string partState(const PartFixture& f)
{
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    BODY* body = p->getBody();
    mass_props m;
    if (body == nullptr || !api_body_mass_pr(body, m).ok())
        return "no body";
    char buf[64];
    std::snprintf(buf, sizeof buf, "volume %.6f;", m.volume);
    std::string out = buf;
    ENTITY_LIST faces;
    EXPECT_TRUE(api_get_faces(body, faces).ok());
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        double area = 0, accuracy = 0;
        EXPECT_TRUE(api_ent_area(face, 1e-6, area, accuracy).ok());
        std::snprintf(buf, sizeof buf, " face %.6f", area);
        out += buf;
        for (ATTRIB* a = find_attrib(face->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE())) {
            const TsFwFeatureId& id = static_cast<ATTRIB_STAG*>(a)->featureId();
            out += " " + id.leafFeature().id().handle().toString() + "/" + std::to_string(id.surfaceId());
        }
        out += ";";
    }
    return out;
}

TEST(PartUpdateUndo, EachUndoneUpdateRestoresThePartWhetherItsBodyChangedOrNot)
{
    PartFixture f;
    const TsDbObjectId block = f.addFeature(new FwTestSolidFeature(DbRef__TsFwPart(f.part), false, 5, 5, 20), "Block1");
    f.withMgr([](TsFwDepMgr* m) { ASSERT_EQ(m->updateModel(1, 0, nullptr), Fw::eOk); });
    f.db->clearUndo();
    const struct {
        const char* what;
        double size;
        bool changes;
    } steps[] = {{"same size", 20, false}, {"smaller", 12, true}, {"same again", 12, false}, {"back", 20, true}};
    std::vector<std::string> states{partState(f)};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        f.db->beginUndoStep();
        f.with<FwTestSolidFeature>(block, [&](FwTestSolidFeature* b) { b->setSize(s.size); });
        f.withMgr([&](TsFwDepMgr* m) {
            ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(block)), Fw::eOk);
            ASSERT_EQ(m->updateModel(1, 0, nullptr), Fw::eOk);
        });
        f.db->endUndoStep();
        states.push_back(partState(f));
        EXPECT_EQ(states.back() != states[states.size() - 2], s.changes) << states.back();
    }
    for (std::size_t i = std::size(steps); i > 0; --i) {
        SCOPED_TRACE(steps[i - 1].what);
        ASSERT_EQ(f.db->undo(1), Tsrn::eOk);
        EXPECT_EQ(partState(f), states[i - 1]);
    }
}

} // namespace
