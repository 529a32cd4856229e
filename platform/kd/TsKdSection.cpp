#include "TsKdSection.h"

#include <tsdb/TsDbDwgFiler.h>

#include <map>
#include <set>

TSRX_DXF_DEFINE_MEMBERS(TsKdSection, TsDbObject, 25, 0, 0, "TSKDSECTION", "KD");

namespace {
std::set<const TsDbDatabase*>& noCloneDatabases()
{
    static std::set<const TsDbDatabase*> dbs;
    return dbs;
}
} // namespace

TsKdSection::~TsKdSection() = default;

void TsKdSection::setSectionSymbol(const TsDbObjectId& symbol)
{
    assertWriteEnabled();
    mSymbol = symbol;
}

Tsrn::ErrorStatus TsKdSection::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mView);
    filer->writeInt32(mFlag);
    filer->writeSoftPointerId(mSymbol);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdSection::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId view, symbol;
    std::int32_t flag = 0;
    filer->readSoftPointerId(&view);
    filer->readInt32(&flag);
    filer->readSoftPointerId(&symbol);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mView = TsDbObjectId(view);
    mFlag = flag;
    mSymbol = TsDbObjectId(symbol);
    return Tsrn::eOk;
}

bool tskdDeepCloneIsValid(const TsDbDatabase* database)
{
    return database != nullptr && noCloneDatabases().count(database) == 0;
}

void tskdSetDeepCloneValid(const TsDbDatabase* database, bool valid)
{
    if (valid)
        noCloneDatabases().erase(database);
    else
        noCloneDatabases().insert(database);
}

namespace {
std::map<const TsDbDatabase*, int>& sectionCopyValues()
{
    static std::map<const TsDbDatabase*, int> values;
    return values;
}
} // namespace

int tskdSectionCopy(const TsDbDatabase* database)
{
    const auto it = sectionCopyValues().find(database);
    return it == sectionCopyValues().end() ? 1 : it->second;
}

void tskdSetSectionCopy(const TsDbDatabase* database, int value)
{
    if (value == 1)
        sectionCopyValues().erase(database);
    else
        sectionCopyValues()[database] = value;
}
