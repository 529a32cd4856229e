// Scope records as older modeller versions filed them.
#include "ParamFixture.h"

#include "app/TsFwNamedAppl.h"

#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Builds an empty drawing whose named objects dictionary holds one TsFwNamedAppl record carrying
// the given version. The caller owns the database. Record and dictionary are both closed before it
// is handed over, since they were open for writing.
std::unique_ptr<TsDbDatabase> drawingOfVersion(const TsFwVersion& version)
{
    auto db = std::make_unique<TsDbDatabase>();
    TsDbDictionary* nod = nullptr;
    EXPECT_EQ(db->getNamedObjectsDictionary(nod, TsDb::kForWrite), Tsrn::eOk);
    auto* record = new TsFwNamedAppl;
    record->version = version;
    TsDbObjectId id;
    EXPECT_EQ(nod->setAt(TsFwNamedAppl::kKey, record, id), Tsrn::eOk);
    record->close();
    nod->close();
    return db;
}

TEST(ParamScopeLayout, OlderDrawingsKeptPairsAndSometimesNoPart)
{
    ParamFixture f; // the module is loaded
    struct Case {
        TsFwVersion version;
        bool partStored;
        bool pairs;
    };
    for (const Case& c : {Case{{1, 0, 0, 9}, false, true}, Case{{3, 0, 0, 0}, true, true},
                          Case{{4, 0, 0, 13}, true, true}, Case{{4, 0, 0, 14}, true, false}}) {
        auto db = drawingOfVersion(c.version);
        TsDbObjectId scopeId, p1, p2;
        for (TsDbObjectId* id : {&scopeId, &p1, &p2}) {
            auto* s = new TsFwParamScope;
            ASSERT_EQ(db->addTsDbObject(*id, s), Tsrn::eOk);
            s->close();
        }
        TsFwParamScope* scope = nullptr;
        ASSERT_EQ(tsdbOpenObject(scope, scopeId, TsDb::kForWrite), Tsrn::eOk);
        TsDbDwgFiler filer(TsDb::kFileFiler, db.get());
        scope->TsMeObject::dwgOutFields(&filer);
        if (c.partStored)
            DbRef<TsFwPart>().dwgOutFields(&filer);
        // The D counter (5) and the C counter (2), in this order; both are checked after reading.
        filer.writeInt32(5);
        filer.writeInt32(2);
        if (c.pairs) {
            filer.writeInt32(3);
            // "lost" has a null id, so the count of three must still be read in full while only
            // two names enter the scope.
            for (auto [name, id] : {std::pair{"width", p1}, std::pair{"lost", TsDbObjectId()}, std::pair{"d4", p2}}) {
                MeUtil::writeTsMeString(&filer, name);
                filer.writeSoftPointerId(id);
            }
        } else {
            // Names and ids each have their own count here and belong together by position.
            filer.writeInt32(2);
            MeUtil::writeTsMeString(&filer, "width");
            MeUtil::writeTsMeString(&filer, "d4");
            filer.writeInt32(2);
            filer.writeSoftPointerId(p1);
            filer.writeSoftPointerId(p2);
        }
        filer.seek(0);
        EXPECT_EQ(scope->dwgInFields(&filer), Tsrn::eOk);
        // Reading with the wrong layout would leave data over or shift the fields, so the end must
        // be reached exactly.
        EXPECT_TRUE(filer.atEnd());
        EXPECT_EQ(scope->lookup("WIDTH").id(), p1);
        EXPECT_EQ(scope->lookup("d4").id(), p2);
        EXPECT_TRUE(scope->lookup("lost").isNull());
        EXPECT_EQ(scope->getDCounter(), 5);
        EXPECT_EQ(scope->getCCounter(), 2);
        scope->close();
    }
}

} // namespace
