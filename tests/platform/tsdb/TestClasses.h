#pragma once
#include <functional>
#include <string>
#include "support/TempDir.h"
#include <tsdb/TsDbObject.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsge/TsGePoint3d.h>

// A database object with a field of every filed kind.
class TestRecord : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TestRecord);

    std::int32_t value = 0;
    double real = 0.0;
    std::string name;
    TsGePoint3d point;
    TsDbObjectId hardRef; // hard pointer
    TsDbObjectId softRef; // soft pointer
    TsDbObjectId child;   // hard ownership
    bool vetoErase = false;

    void setValue(std::int32_t v) { assertWriteEnabled(); value = v; }
    void setName(const std::string& n) { assertWriteEnabled(); name = n; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    int subEraseCalls = 0;
    bool lastSubEraseUndoing = false;
    int reallyClosingSeen = 0;
    // While set, reading from a drawing file answers "keep me as in the file".
    static bool s_askForProxy;
    // While set, called at the end of every read from a drawing file.
    static std::function<void(TestRecord*)> s_onFileRead;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    Tsrn::ErrorStatus subClose() override;
};

// A record whose own clone overrides mark their clones (value 42), so a test can tell
// whether the database ran them.
class TestSelfCloningRecord : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TestSelfCloningRecord);

    static constexpr std::int32_t kMark = 42;
    std::int32_t value = 0;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary = 1) const override;
};

// A small entity: a position and a tag.
class TestMarker : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TestMarker);

    TsGePoint3d position;
    std::int32_t tag = 0;
    TsDbObjectId target; // hard pointer

    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
};

// Helpers for tests: add an object to the named-object dictionary under a name.
TsDbObjectId addNamed(TsDbDatabase* db, const char* name, TsDbObject* obj);
TsDbObjectId addMarker(TsDbDatabase* db, int tag, const TsDbObjectId& block = TsDbObjectId());
using fwtest::tempPath;
