#pragma once
#include "TsMeObject.h"

#include <map>
#include <string>
#include <vector>

// A module's own system variables of one drawing: typed values by name, in
// the order they were added. Names are compared without regard to case. In a
// drawing the manager is filed with it, and reads and writes need it open.
class TsImSysVarManager : public TsMeObject {
    TSRX_DECLARE_MEMBERS(TsImSysVarManager);

    enum Type { kInt, kReal, kStr };

    TsImSysVarManager() = default;
    ~TsImSysVarManager() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // Empties the manager.
    void initialize();

    // Adds a variable with its default. An existing name keeps its value and
    // answers TsMe::eFail.
    int addIntSysVar(const char* name, int value, TsMeDatabaseContext* ctx = nullptr);
    int addRealSysVar(const char* name, double value, TsMeDatabaseContext* ctx = nullptr);
    int addStrSysVar(const char* name, const char* value, TsMeDatabaseContext* ctx = nullptr);

    // Read and write a variable of that type; TsMe::eFail for an unknown name or
    // a variable of another type.
    int readIntSysVar(const char* name, int& value) const;
    int readRealSysVar(const char* name, double& value) const;
    int readStrSysVar(const char* name, std::string& value) const;
    int writeIntSysVar(const char* name, int value);
    int writeRealSysVar(const char* name, double value);
    int writeStrSysVar(const char* name, const char* value);

    bool hasSysVar(const char* name) const;
    // Takes a variable out of the set; eFail for an unknown name.
    int removeSysVar(const char* name);
    // False for an unknown name.
    bool sysVarType(const char* name, Type& type) const;
    // Names in the order they were added.
    std::vector<std::string> sysVarNames() const;

private:
    struct Value {
        Type type = kInt;
        int i = 0;
        double r = 0.0;
        std::string s;
    };
    const Value* find(const char* name) const;
    Value* find(const char* name);
    int add(const char* name, const Value& v);
    // Reads or writes the field of a variable of the given type; eFail for a missing name
    // or another type.
    template <class T>
    int readTyped(const char* name, Type type, T Value::*field, T& out) const;
    template <class T>
    int writeTyped(const char* name, Type type, T Value::*field, T value);

    std::vector<std::string> mOrder;     // names as added
    std::map<std::string, Value> mVars;  // upper-case names
};
