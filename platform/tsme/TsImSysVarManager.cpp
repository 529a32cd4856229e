#include "TsImSysVarManager.h"
#include "TsMeStatus.h"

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

TsImSysVarManager::~TsImSysVarManager() = default;

void TsImSysVarManager::initialize()
{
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
    const Value* v = find(name);
    if (!v || v->type != kInt)
        return TsMe::eFail;
    value = v->i;
    return TsMe::eOk;
}

int TsImSysVarManager::readRealSysVar(const char* name, double& value) const
{
    const Value* v = find(name);
    if (!v || v->type != kReal)
        return TsMe::eFail;
    value = v->r;
    return TsMe::eOk;
}

int TsImSysVarManager::readStrSysVar(const char* name, std::string& value) const
{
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
    v->i = value;
    return TsMe::eOk;
}

int TsImSysVarManager::writeRealSysVar(const char* name, double value)
{
    Value* v = find(name);
    if (!v || v->type != kReal)
        return TsMe::eFail;
    v->r = value;
    return TsMe::eOk;
}

int TsImSysVarManager::writeStrSysVar(const char* name, const char* value)
{
    Value* v = find(name);
    if (!v || v->type != kStr)
        return TsMe::eFail;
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
