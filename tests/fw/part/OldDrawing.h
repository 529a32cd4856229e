#pragma once
// A drawing that an older modeller version wrote, for reading part records as
// that version filed them.
#include "PartFixture.h"

#include "app/TsFwNamedAppl.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDictionary.h>

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>

#include <cstdint>
#include <memory>

// Which of the fields a version's part record holds before the body's tags.
struct OldRecordHead {
    bool table, threads, wideFlags, threeDoubles, density;
    double densityValue = 2.5;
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
    // Writes the source part's host entity fields with its body (none unless
    // the test gave it one), as a part record begins.
    Tsrn::ErrorStatus writeSourceBody(TsDbDwgFiler& filer) const
    {
        TsFwPart* part = nullptr;
        Tsrn::ErrorStatus es = tsdbOpenObject(part, source, TsDb::kForRead);
        if (es != Tsrn::eOk)
            return es;
        es = part->TsDbBody::dwgOutFields(&filer);
        part->close();
        return es;
    }

    // Writes the fields of a part record that come before the body's tags:
    // the base given, no body id, parameter scope, display manager or features, the
    // source part as the table, the text "kept", the flags, the byte 7, three
    // doubles and the density.
    void writeHead(TsDbDwgFiler& filer, const OldRecordHead& h, std::uint16_t flags,
                   const TsDbObjectId& base = TsDbObjectId(), const TsDbObjectId& table = TsDbObjectId()) const
    {
        filer.writeSoftPointerId(base);
        for (int i = 0; i < 2; ++i)
            filer.writeSoftPointerId(TsDbObjectId());
        if (h.table)
            filer.writeSoftPointerId(table.isNull() ? source : table);
        filer.writeSoftPointerId(TsDbObjectId());
        filer.writeUInt32(0);
        if (h.threads) {
            filer.writeBool(true);
            filer.writeBool(false);
        }
        MeUtil::writeTsMeString(&filer, "kept");
        if (h.wideFlags)
            filer.writeUInt16(flags);
        else
            filer.writeUInt8(static_cast<std::uint8_t>(flags));
        filer.writeUInt8(7);
        if (h.threeDoubles)
            for (double v : {1.0, 2.0, 3.0})
                filer.writeDouble(v);
        if (h.density)
            filer.writeDouble(h.densityValue);
    }

    std::unique_ptr<TsDbDatabase> db;
    TsDbObjectId source, target;
};

