#pragma once
// The drawing's dictionary of views ("TSKD_VIEWS" in the named-object dictionary).
class TsDbDatabase;

#include "TsKdSchema.h"

#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbObjectId.h>

#include <cstdint>

// The views dictionary files the schema of the drawing manager that made it (an older
// drawing's is a plain dictionary).
class TsKdViewsDictionary : public TsDbDictionary {
    TSRX_DECLARE_MEMBERS(TsKdViewsDictionary);

    TsKdViewsDictionary() = default;
    explicit TsKdViewsDictionary(int schema) : mSchema(schema) {}
    int schema() const { return mSchema; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::int32_t mSchema = kTskdSchemaVersion;
};

// Open for write, made on first use; null when the drawing's dictionaries do not open.
TsDbDictionary* tskdOpenViewsDictionary(TsDbDatabase* database);
// The dictionary's id; null when the drawing has none yet (nothing is made).
TsDbObjectId tskdFindViewsDictionary(TsDbDatabase* database);
