// Reading part records as drawings of older modeller versions wrote them.
#include "PartFixture.h"

#include "app/TsFwNamedAppl.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>

#include <memory>

namespace {

struct Layout {
    const char* name;
    TsFwVersion version;
    bool table, threads, wideFlags, threeDoubles, density;
    // What the part reads back.
    bool mirrored, erased;
};

// A drawing of that modeller version holding two parts without bodies.
struct OldDrawing {
    explicit OldDrawing(const TsFwVersion& version) : db(std::make_unique<TsDbDatabase>())
    {
        TsDbDictionary* nod = nullptr;
        EXPECT_EQ(db->getNamedObjectsDictionary(nod, TsDb::kForWrite), Tsrn::eOk);
        auto* record = new TsFwNamedAppl;
        record->version = version;
        TsDbObjectId id;
        EXPECT_EQ(nod->setAt(TsFwNamedAppl::kKey, record, id), Tsrn::eOk);
        record->close();
        nod->close();
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        for (TsDbObjectId* p : {&source, &target}) {
            auto* part = new TsFwPart;
            EXPECT_EQ(ms->appendTsDbEntity(*p, part), Tsrn::eOk);
            part->close();
        }
        ms->close();
    }
    std::unique_ptr<TsDbDatabase> db;
    TsDbObjectId source, target;
};

} // namespace

TEST_F(PartFixture, EveryVersionGateOfThePartRecordReadsWhatThatVersionWrote)
{
    const Layout cases[] = {
        {"2.0.0.18", {2, 0, 0, 18}, false, false, false, false, true, false, true},
        {"2.0.0.22", {2, 0, 0, 22}, true, false, false, false, false, false, true},
        {"3.0.0.0", {3, 0, 0, 0}, true, false, false, false, false, true, false},
        {"4.0.0.2", {4, 0, 0, 2}, true, false, true, false, false, true, false},
        {"4.0.0.5", {4, 0, 0, 5}, true, false, true, false, false, true, false},
        {"4.0.0.6", {4, 0, 0, 6}, true, false, true, true, false, true, false},
        {"4.0.0.7", {4, 0, 0, 7}, true, false, true, false, false, true, false},
        {"6.0.0.3", {6, 0, 0, 3}, true, false, true, false, false, true, false},
        {"6.0.0.4", {6, 0, 0, 4}, true, true, true, false, false, true, false},
    };
    for (const Layout& c : cases) {
        SCOPED_TRACE(c.name);
        OldDrawing d(c.version);
        TsDbDwgFiler filer(TsDb::kFileFiler, d.db.get());
        {
            TsFwPart* source = nullptr;
            ASSERT_EQ(tsdbOpenObject(source, d.source, TsDb::kForRead), Tsrn::eOk);
            source->TsDbBody::dwgOutFields(&filer);
            source->close();
        }
        // base, body id, parameter scope, [table], display manager, no features
        for (int i = 0; i < 3; ++i)
            filer.writeSoftPointerId(TsDbObjectId());
        if (c.table)
            filer.writeSoftPointerId(d.source);
        filer.writeSoftPointerId(TsDbObjectId());
        filer.writeUInt32(0);
        if (c.threads) {
            filer.writeBool(true);
            filer.writeBool(false);
        }
        MeUtil::writeTsMeString(&filer, "kept");
        if (c.wideFlags)
            filer.writeUInt16(TsFwPart::kMirrored | TsFwPart::kTableDriven);
        else
            filer.writeUInt8(TsFwPart::kMirrored);
        filer.writeUInt8(7);
        if (c.threeDoubles)
            for (double v : {1.0, 2.0, 3.0})
                filer.writeDouble(v);
        if (c.density)
            filer.writeDouble(2.5);

        filer.seek(0);
        TsFwPart* part = nullptr;
        ASSERT_EQ(tsdbOpenObject(part, d.target, TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(part->dwgInFields(&filer), Tsrn::eOk);
        EXPECT_TRUE(filer.atEnd()) << "read " << filer.tell() << " of " << filer.size();
        EXPECT_EQ(part->table().id(), c.table ? d.source : TsDbObjectId());
        EXPECT_EQ(part->hasExternalThreads(), c.threads);
        EXPECT_EQ(part->storedText(), "kept");
        EXPECT_EQ(part->isMirrored(), c.mirrored);
        // One byte of flags meant an older centring: those parts are centred.
        EXPECT_EQ(part->isCentered(), !c.wideFlags);
        EXPECT_EQ(part->isTableDriven(), c.wideFlags);
        EXPECT_DOUBLE_EQ(part->transientDensity(), c.density ? 2.5 : 1.0);
        EXPECT_EQ(part->isErased(), c.erased);
        part->close();
    }
}
