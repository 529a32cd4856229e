// A drawing saved while a part's base was edited as a host solid, read as the
// modeller versions that filed the edit state wrote it: the edited feature's
// id came with 2.0.0.23, the instance active before the edit with 2.0.0.32.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgrStateBaseEdited.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbDwgFiler.h>

// Builds the byte stream of a base edit state by hand, as three modeller versions laid it out, and
// reads it back with dwgInFields told that version. Fields a version did not file must come back
// as defaults, and those it did file must match the objects they were written from.
TEST_F(PartFixture, TheBaseEditStateReadsWhatEachVersionFiled)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart other = boxPart("5,0,0", "6,1,1");
    const DbRef__TsFwFeature base(DbRef__TsFwPart(part.id(), TsDb::kForRead)->base().id());
    const DbRef__TsFwFeature otherBase(DbRef__TsFwPart(other.id(), TsDb::kForRead)->base().id());
    TsFwParentFeatureIdList parents;
    parents.push(TsFwParentFeatureId(otherBase));
    // Parent, leaf and surface number are all set, so a field that is skipped or read out of order
    // shows up below.
    TsFwFeatureId id(parents, base, 4);
    const TsFwDepMgrStateBaseEdited written(DbRef__TsFwDepMgr(TsFwAppl::getDepMgr(db()).id()), id, base,
                                            TsFwPartInstance(other));

    const struct {
        const char* name;
        TsFwVersion version;
        bool featureId, savedInstance;
    } cases[] = {
        {"2.0.0.22", {2, 0, 0, 22}, false, false},
        {"2.0.0.31", {2, 0, 0, 31}, true, false},
        {"2.0.0.32", {2, 0, 0, 32}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler filer(TsDb::kFileFiler, db());
        // The qualified call writes just the part the base class files, which begins with the type
        // byte read back below.
        written.TsFwDepMgrState::dwgOutFields(&filer);
        if (c.featureId) {
            // Before 3.0.0.2 a feature id ended with its surface number.
            id.parentFeatures().dwgOutFields(&filer);
            id.leafFeature().dwgOutFields(&filer);
            filer.writeInt32(static_cast<std::int32_t>(id.surfaceId()));
        }
        base.dwgOutFields(&filer);
        if (c.savedInstance)
            TsFwPartInstance(other).dwgOutFields(&filer);

        filer.seek(0);
        std::uint8_t type = 0;
        // The type byte is taken off first; dwgInFields starts behind it.
        filer.readUInt8(&type);
        EXPECT_EQ(type, FwModelState::BaseEdited);
        TsFwDepMgrStateBaseEdited read;
        ASSERT_EQ(read.dwgInFields(&filer, c.version), Tsrn::eOk);
        // Reading to the exact end shows that no filed field was passed over for this version.
        EXPECT_TRUE(filer.atEnd()) << "read " << filer.tell() << " of " << filer.size();
        EXPECT_EQ(read.editedFeature().id(), base.id());
        EXPECT_EQ(read.featureId().leafFeature().id(), c.featureId ? base.id() : TsDbObjectId());
        EXPECT_EQ(read.featureId().surfaceId(), c.featureId ? 4 : TsFwFeatureId().surfaceId());
        // Fatal, because the first parent is dereferenced next.
        ASSERT_EQ(read.featureId().parentFeatures().nbrParents(), c.featureId ? 1 : 0);
        if (c.featureId)
            EXPECT_EQ(read.featureId().parentFeatures().start()->feature().id(), otherBase.id());
        EXPECT_EQ(read.savedInstance().part().id(), c.savedInstance ? other.id() : TsDbObjectId());
    }
}
