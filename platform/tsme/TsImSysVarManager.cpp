/*
 * Keeps named, typed variables in two containers that must always hold the same upper-case keys: a
 * map for lookup and a vector for the order of adding. The public add, read and write calls are
 * thin wrappers that pick a type tag and a Value field, then go through add, readTyped or
 * writeTyped. Filing writes the variables in order, and reading rebuilds both containers together.
 */
#include "TsImSysVarManager.h"
#include "TsMeStatus.h"

#include <algorithm>

#include <tsdb/TsDbDwgFiler.h>
#include <win/WinFile.h>

namespace {
// Names are kept upper-case; a null name is an empty one.
std::string upper(const char* name) { return winUpper(name ? name : ""); }
} // namespace

TSRX_DXF_DEFINE_MEMBERS(TsImSysVarManager, TsMeObject, 25, 0, 0, "TSIMSYSVARMANAGER", "TSME_MODULE_NAME");

TsImSysVarManager::~TsImSysVarManager() = default;

namespace {
// Far more than any module defines; a larger count is a damaged record.
constexpr std::int32_t kMaxFiledVars = 4096;
} // namespace

// The record is a count, then name, type tag and value for each variable. One integer variable A
// with value 5 gives 1, "A", 0, 5.
Tsrn::ErrorStatus TsImSysVarManager::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(static_cast<std::int32_t>(mOrder.size()));
    for (const std::string& name : mOrder) {
        // at() throws for a name missing from the map, so each entry of mOrder needs its partner
        // in mVars.
        const Value& v = mVars.at(name);
        filer->writeString(name);
        // The enum's number goes into the drawing (kInt 0, kReal 1, kStr 2), so reordering Type
        // would change the meaning of drawings already saved.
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
    // Checked before the loop, so a damaged count cannot drive a huge read.
    if (count < 0 || count > kMaxFiledVars)
        return Tsrn::eInvalidInput;
    // Everything is read into locals first; a failure halfway leaves the current variables as they
    // were.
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
            // The size of a value with an unknown tag is not known, so the rest of the record
            // could not be read in step.
            return Tsrn::eInvalidInput;
        }
        if (es != Tsrn::eOk)
            return es;
        const std::string key = upper(name.c_str());
        // Names are folded again before the test, so "Abc" and "ABC" in one record count as
        // duplicates and reject it.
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
    assertWriteEnabled();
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
    // Refusals come before assertWriteEnabled, so adding an existing name does not need the object
    // open for write.
    if (!name || !*name || find(name))
        return TsMe::eFail;
    assertWriteEnabled();
    std::string key = upper(name);
    // The map copies the key first, because the next line moves it away.
    mVars[key] = v;
    mOrder.push_back(std::move(key));
    return TsMe::eOk;
}

int TsImSysVarManager::addIntSysVar(const char* name, int value, TsMeDatabaseContext*)
{
    return add(name, Value{kInt, value, 0.0, {}});
}

int TsImSysVarManager::addRealSysVar(const char* name, double value, TsMeDatabaseContext*)
{
    return add(name, Value{kReal, 0, value, {}});
}

int TsImSysVarManager::addStrSysVar(const char* name, const char* value, TsMeDatabaseContext*)
{
    return add(name, Value{kStr, 0, 0.0, value ? value : ""});
}

// The member pointer selects the Value field that goes with `type`: &Value::i for kInt, &Value::r
// for kReal, &Value::s for kStr. Callers must pass a matching pair. On failure `out` keeps its old
// value.
template <class T>
int TsImSysVarManager::readTyped(const char* name, Type type, T Value::*field, T& out) const
{
    assertReadEnabled();
    const Value* v = find(name);
    if (!v || v->type != type)
        return TsMe::eFail;
    out = v->*field;
    return TsMe::eOk;
}

template <class T>
int TsImSysVarManager::writeTyped(const char* name, Type type, T Value::*field, T value)
{
    Value* v = find(name);
    if (!v || v->type != type)
        return TsMe::eFail;
    // Reached only once name and type match, so a refused write leaves the object untouched. The
    // stored type never changes here; turning an integer into a real takes removeSysVar and a new
    // add.
    assertWriteEnabled();
    v->*field = std::move(value);
    return TsMe::eOk;
}

int TsImSysVarManager::readIntSysVar(const char* name, int& value) const
{
    return readTyped(name, kInt, &Value::i, value);
}

int TsImSysVarManager::readRealSysVar(const char* name, double& value) const
{
    return readTyped(name, kReal, &Value::r, value);
}

int TsImSysVarManager::readStrSysVar(const char* name, std::string& value) const
{
    return readTyped(name, kStr, &Value::s, value);
}

int TsImSysVarManager::writeIntSysVar(const char* name, int value) { return writeTyped(name, kInt, &Value::i, value); }

int TsImSysVarManager::writeRealSysVar(const char* name, double value)
{
    return writeTyped(name, kReal, &Value::r, value);
}

int TsImSysVarManager::writeStrSysVar(const char* name, const char* value)
{
    return writeTyped(name, kStr, &Value::s, std::string(value ? value : ""));
}

bool TsImSysVarManager::hasSysVar(const char* name) const { return find(name) != nullptr; }

int TsImSysVarManager::removeSysVar(const char* name)
{
    if (!name || !find(name))
        return TsMe::eFail;
    assertWriteEnabled();
    const std::string key = upper(name);
    mVars.erase(key);
    // Erasing from the map alone would leave a name in mOrder that makes dwgOutFields throw. A
    // variable added again later goes to the end of the order.
    mOrder.erase(std::remove(mOrder.begin(), mOrder.end(), key), mOrder.end());
    return TsMe::eOk;
}

bool TsImSysVarManager::sysVarType(const char* name, Type& type) const
{
    const Value* v = find(name);
    if (!v)
        return false;
    type = v->type;
    return true;
}

std::vector<std::string> TsImSysVarManager::sysVarNames() const { return mOrder; }
