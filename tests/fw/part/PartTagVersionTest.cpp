// The object references of a part body's tags as drawings of older modeller
// versions filed them in the part's record: a face tag's leaf and parent
// features, the surface-modification tag's reference array and the owner tags.
//
// The body itself is filed in today's kernel layout. Up to 3.0.0.1 the kernel
// records of face tags were shorter; the cases below give the tags numbers
// whose records read the same in the older layout, so only the part record's
// layout differs between the cases.
#include "OldDrawing.h"

#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "part/FwPartTags.h"

#include <gkr/api.h>
#include <gkr/topology.h>

#include <array>

namespace {

struct TagGate {
    const char* name;
    TsFwVersion version;
    OldRecordHead head;
    // Face tags carry parent features (2.0.0.0 and later): a count, the
    // parents and the leaf; before, the leaf and one parent reference.
    bool parentArrays;
    // The surface-modification tag's reference was an array (up to 3.0.0.5).
    bool smodArray;
};

// Per tag in filing order: its leaf or only feature, then its parents.
using TagRefs = std::vector<std::vector<TsDbObjectId>>;

TagRefs refsOf(BODY* body)
{
    TagRefs out;
    const FwPartTags tags(body, nullptr, 0);
    for (ENTITY* e : tags.faceTags()) {
        const TsFwFeatureId& id = static_cast<ATTRIB_STAG*>(e)->featureId();
        std::vector<TsDbObjectId> refs{id.leafFeature().id()};
        for (const TsFwParentFeatureId* p = id.parentFeatures().start(); p; p = p->next())
            refs.push_back(p->feature().id());
        out.push_back(refs);
    }
    for (ENTITY* e : tags.smodTags())
        out.push_back({static_cast<ATTRIB_SMODTAG*>(e)->feature().id()});
    for (ENTITY* e : tags.ownerTags())
        out.push_back({static_cast<ATTRIB_OWNTAG*>(e)->feature().id()});
    return out;
}

} // namespace

TEST_F(PartFixture, FaceTagReferencesOfOlderPartRecordsReadByTheirOrder)
{
    const TagGate cases[] = {
        {"1.2.0.20", {1, 2, 0, 20}, {false, false, false, false, true}, false, true},
        {"2.0.0.30", {2, 0, 0, 30}, {true, false, false, false, false}, true, true},
        {"3.0.0.5", {3, 0, 0, 5}, {true, false, false, false, false}, true, true},
        {"3.0.0.6", {3, 0, 0, 6}, {true, false, false, false, false}, true, false},
    };
    for (const TagGate& c : cases) {
        SCOPED_TRACE(c.name);
        OldDrawing d(c.version);
        std::array<DbRef__TsFwFeature, 4> f;
        for (auto& ref : f) {
            auto* feature = new FwPartTestFeature;
            TsDbObjectId id;
            ASSERT_EQ(feature->TsMeObject::addToDatabase(TsMeDatabaseContext(d.db.get(), TsDbObjectId()), id),
                      Tsrn::eOk);
            feature->close();
            ref = DbRef__TsFwFeature(id);
        }

        TsDbDwgFiler filer(TsDb::kFileFiler, d.db.get());
        TagRefs written;
        {
            TsFwPart* source = nullptr;
            ASSERT_EQ(tsdbOpenObject(source, d.source, TsDb::kForWrite), Tsrn::eOk);
            BODY* body = nullptr;
            ASSERT_TRUE(api_make_cuboid(1, 1, 1, body).ok());
            ENTITY_LIST faces, edges;
            api_get_faces(body, faces);
            api_get_edges(body, edges);
            ASSERT_EQ(faces.count(), 6);
            for (int i = 0; i < faces.count(); ++i) {
                SURFACE* s = static_cast<FACE*>(faces[i])->geometry();
                // Zero to two parents; without parent arrays the oldest
                // kernel record holds the surface number and an instance.
                TsFwParentFeatureIdList parents;
                for (int p = 0; c.parentArrays && p < i % 3; ++p)
                    parents.push(TsFwParentFeatureId(f[2 + p]));
                new ATTRIB_STAG(s, parents, f[i % 2], c.parentArrays ? 10 + i : 0);
                if (i == 3)
                    new ATTRIB_SMODTAG(s, f[1]);
            }
            new ATTRIB_OWNTAG(static_cast<EDGE*>(edges[2])->geometry(), f[0]);
            new ATTRIB_OWNTAG(static_cast<EDGE*>(edges[5])->geometry(), f[3]);
            ASSERT_EQ(source->setBody(body), Tsrn::eOk);
            written = refsOf(body);
            ASSERT_EQ(written.size(), 9u);
            source->TsDbBody::dwgOutFields(&filer);

            d.writeHead(filer, c.head, 0);
            const FwPartTags tags(body, nullptr, 0);
            for (ENTITY* e : tags.faceTags()) {
                const TsFwFeatureId& id = static_cast<ATTRIB_STAG*>(e)->featureId();
                if (c.parentArrays) {
                    filer.writeInt32(id.parentFeatures().nbrParents());
                    for (const TsFwParentFeatureId* p = id.parentFeatures().start(); p; p = p->next())
                        p->feature().dwgOutFields(&filer);
                    id.leafFeature().dwgOutFields(&filer);
                } else {
                    id.leafFeature().dwgOutFields(&filer);
                    DbRef__TsFwFeature().dwgOutFields(&filer);
                }
            }
            for (ENTITY* e : tags.smodTags()) {
                const DbRef__TsFwFeature& ref = static_cast<ATTRIB_SMODTAG*>(e)->feature();
                if (c.smodArray) {
                    // Only the first of the array counts.
                    filer.writeUInt32(2);
                    ref.dwgOutFields(&filer);
                    f[3].dwgOutFields(&filer);
                } else {
                    ref.dwgOutFields(&filer);
                }
            }
            for (ENTITY* e : tags.ownerTags())
                static_cast<ATTRIB_OWNTAG*>(e)->feature().dwgOutFields(&filer);
            source->close();
        }

        filer.seek(0);
        TsFwPart* part = nullptr;
        ASSERT_EQ(tsdbOpenObject(part, d.target, TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(part->dwgInFields(&filer), Tsrn::eOk);
        EXPECT_TRUE(filer.atEnd()) << "read " << filer.tell() << " of " << filer.size();
        EXPECT_FALSE(part->isErased());
        EXPECT_EQ(refsOf(part->getBody()), written);
        part->close();
    }
}
