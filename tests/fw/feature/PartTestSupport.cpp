#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"

#include <gkr/api.h>
#include <tsdb/TsRxClass.h>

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
    static const bool registered = (FwTestNamedFeature::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    BODY* body = nullptr;
    EXPECT_TRUE(api_make_cuboid(40, 40, 10, body).ok());
    TsFwDepNodeDbContext ctx(db, nullptr, 1);
    part = TsFwPart::make(&ctx, body, db->modelSpaceId()).id();
    EXPECT_FALSE(part.isNull());
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
    appl->attachAppReactor(&reactor);
}

PartFixture::~PartFixture()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (appl.open(TsDb::kForWrite) == Tsrn::eOk)
        appl->removeAppReactor(&reactor);
}

std::vector<TsDbObjectId> PartFixture::features() const
{
    std::vector<TsDbObjectId> out;
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    for (int i = 0; p.isOpen() && i < p->getAllFeatures().length(); ++i)
        out.push_back(p->getAllFeatures()[i].id());
    return out;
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
