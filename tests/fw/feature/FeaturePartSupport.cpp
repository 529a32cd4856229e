/*
 * Builds a part in model space, fills it with the given features and optional body, then points
 * each feature back at the part so that the link holds both ways.
 */
#include "FeaturePartSupport.h"

#include "part/TsFwPart.h"

#include <tsdb/TsDbBlockTableRecord.h>

TsDbObjectId FeaturePartTest::makePart(std::initializer_list<DbRef__TsFwFeature> members, BODY* body)
{
    // Stays null when model space cannot be opened, and the caller then gets that null id.
    TsDbObjectId partId;
    TsDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(tsdbOpenObject(ms, mDb->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    if (!ms)
        return partId;
    auto* part = new TsFwPart;
    EXPECT_EQ(ms->appendTsDbEntity(partId, part), Tsrn::eOk);
    ms->close();
    TsFwFeatureTsMeDbRefArray features;
    for (const DbRef__TsFwFeature& f : members)
        features.append(f);
    part->installAtFeatureIdx(0, features);
    if (body)
        part->setBody(body);
    part->close();
    for (const DbRef__TsFwFeature& f : members) {
        DbRef<FwTestFeature> w(f.id(), TsDb::kForWrite);
        EXPECT_TRUE(w.isOpen());
        if (w.isOpen())
            w->mPart = DbRef__TsFwPart(partId);
    }
    return partId;
}
