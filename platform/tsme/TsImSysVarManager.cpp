#include "TsImSysVarManager.h"
#include "TsMeStatus.h"

#include <tsdb/TsDbDwgFiler.h>

#include <algorithm>
#include <cctype>

namespace {
std::string upper(const char* name)
{
    std::string s = name ? name : "";
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
} // namespace

TSRX_DXF_DEFINE_MEMBERS(TsImSysVarManager, TsMeObject, 25, 0, 0, "TSIMSYSVARMANAGER", "TSME_MODULE_NAME");

TsImSysVarManager::~TsImSysVarManager() = default;

void TsImSysVarManager::readAccess() const
{
    if (!isNotInDatabase())
        assertReadEnabled();
}

void TsImSysVarManager::writeAccess()
{
    if (!isNotInDatabase())
        assertWriteEnabled();
}

namespace {
// Far more than any module defines; a larger count is a damaged record.
constexpr std::int32_t kMaxFiledVars = 4096;
} // namespace

Tsrn::ErrorStatus TsImSysVarManager::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(static_cast<std::int32_t>(mOrder.size()));
    for (const std::string& name : mOrder) {
        const Value& v = mVars.at(name);
        filer->writeString(name);
        filer->writeInt16(static_cast<std::int16_t>(v.type));
        switch (v.type) {
        case kInt:
            filer->writeInt32(v.i);
            break;
        case kReal:
            filer->writeDouble(v.r);
            break;
        case kStr:
            filer->writeString(v.s);
            break;
        }
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsImSysVarManager::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t count = 0;
    if ((es = filer->readInt32(&count)) != Tsrn::eOk)
        return es;
    if (count < 0 || count > kMaxFiledVars)
        return Tsrn::eInvalidInput;
    std::vector<std::string> order;
    std::map<std::string, Value> vars;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        std::int16_t type = 0;
        Value v;
        if ((es = filer->readString(&name)) != Tsrn::eOk || (es = filer->readInt16(&type)) != Tsrn::eOk)
            return es;
        if (type == kInt) {
            v.type = kInt;
            es = filer->readInt32(&v.i);
        } else if (type == kReal) {
            v.type = kReal;
            es = filer->readDouble(&v.r);
        } else if (type == kStr) {
            v.type = kStr;
            es = filer->readString(&v.s);
        } else {
            return Tsrn::eInvalidInput;
        }
        if (es != Tsrn::eOk)
            return es;
        const std::string key = upper(name.c_str());
        if (key.empty() || vars.count(key))
            return Tsrn::eInvalidInput;
        vars[key] = v;
        order.push_back(key);
    }
    mOrder = std::move(order);
    mVars = std::move(vars);
    return Tsrn::eOk;
}

void TsImSysVarManager::initialize()
{
    writeAccess();
    mOrder.clear();
    mVars.clear();
}

const TsImSysVarManager::Value* TsImSysVarManager::find(const char* name) const
{
    auto it = mVars.find(upper(name));
    return it == mVars.end() ? nullptr : &it->second;
}

TsImSysVarManager::Value* TsImSysVarManager::find(const char* name)
{
    auto it = mVars.find(upper(name));
    return it == mVars.end() ? nullptr : &it->second;
}

int TsImSysVarManager::add(const char* name, const Value& v)
{
    if (!name || !*name || find(name))
        return TsMe::eFail;
    writeAccess();
    mVars[upper(name)] = v;
    mOrder.emplace_back(upper(name));
    return TsMe::eOk;
}

int TsImSysVarManager::addIntSysVar(const char* name, int value, TsMeDatabaseContext*)
{
    Value v;
    v.type = kInt;
    v.i = value;
    return add(name, v);
}

int TsImSysVarManager::addRealSysVar(const char* name, double value, TsMeDatabaseContext*)
{
    Value v;
    v.type = kReal;
    v.r = value;
    return add(name, v);
}

int TsImSysVarManager::addStrSysVar(const char* name, const char* value, TsMeDatabaseContext*)
{
    Value v;
    v.type = kStr;
    v.s = value ? value : "";
    return add(name, v);
}

int TsImSysVarManager::readIntSysVar(const char* name, int& value) const
{
    readAccess();
    const Value* v = find(name);
    if (!v || v->type != kInt)
        return TsMe::eFail;
    value = v->i;
    return TsMe::eOk;
}

int TsImSysVarManager::readRealSysVar(const char* name, double& value) const
{
    readAccess();
    const Value* v = find(name);
    if (!v || v->type != kReal)
        return TsMe::eFail;
    value = v->r;
    return TsMe::eOk;
}

int TsImSysVarManager::readStrSysVar(const char* name, std::string& value) const
{
    readAccess();
    const Value* v = find(name);
    if (!v || v->type != kStr)
        return TsMe::eFail;
    value = v->s;
    return TsMe::eOk;
}

int TsImSysVarManager::writeIntSysVar(const char* name, int value)
{
    Value* v = find(name);
    if (!v || v->type != kInt)
        return TsMe::eFail;
    writeAccess();
    v->i = value;
    return TsMe::eOk;
}

int TsImSysVarManager::writeRealSysVar(const char* name, double value)
{
    Value* v = find(name);
    if (!v || v->type != kReal)
        return TsMe::eFail;
    writeAccess();
    v->r = value;
    return TsMe::eOk;
}

int TsImSysVarManager::writeStrSysVar(const char* name, const char* value)
{
    Value* v = find(name);
    if (!v || v->type != kStr)
        return TsMe::eFail;
    writeAccess();
    v->s = value ? value : "";
    return TsMe::eOk;
}

bool TsImSysVarManager::hasSysVar(const char* name) const { return find(name) != nullptr; }

bool TsImSysVarManager::sysVarType(const char* name, Type& type) const
{
    const Value* v = find(name);
    if (!v)
        return false;
    type = v->type;
    return true;
}

std::vector<std::string> TsImSysVarManager::sysVarNames() const { return mOrder; }
