#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"

#include <tsdb/TsRxClass.h>

TSRX_DXF_DEFINE_MEMBERS(FwTestPartObject, TsDbObject, 25, 0, 0, "FWTESTPARTOBJECT", "FwFeaturePartTests");
TSRX_DXF_DEFINE_MEMBERS(FwTestNamedFeature, TsFwFeature, 25, 0, 0, "FWTESTNAMEDFEATURE", "FwFeaturePartTests");

void FwRecordingReactor::note(const char* kind, const Id& f)
{
    std::size_t i = 0;
    while (i < features.size() && features[i] != f)
        ++i;
    heard.push_back(std::string(kind) + ":" + std::to_string(i));
}

PartFixture::PartFixture()
{
    static const bool registered = (FwTestPartObject::desc(), FwTestNamedFeature::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    auto* p = new FwTestPartObject;
    EXPECT_EQ(db->addTsDbObject(part, p), Tsrn::eOk);
    p->close();
    TsFwPartStopGap::mParts[part] = TsFwPartStopGap::Part();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
    appl->attachAppReactor(&reactor);
}

PartFixture::~PartFixture()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (appl.open(TsDb::kForWrite) == Tsrn::eOk)
        appl->removeAppReactor(&reactor);
    TsFwPartStopGap::mParts.erase(part);
}

TsDbObjectId PartFixture::addFeature(TsFwFeature* f, const char* name)
{
    TsFwDepNodeDbContext ctx(db, nullptr, 1, DbRef__TsFwDepMgr(mgr), 1);
    EXPECT_NE(f->addToDatabase(&ctx), nullptr);
    if (name)
        EXPECT_EQ(f->setName(name), 0);
    const TsDbObjectId id = f->objectId();
    f->close();
    reactor.features.push_back(id);
    return id;
}

TsDbObjectId PartFixture::addNamed(const char* name, int userCreated)
{
    return addFeature(new FwTestNamedFeature(DbRef__TsFwPart(part), userCreated), name);
}
