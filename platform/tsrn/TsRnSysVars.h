#pragma once
// System variables of the host with their defaults, read and set through
// tsedGetVar/tsedSetVar. Modules can add variables of their own through a provider.
#include <tsrn/TsRnCodes.h>

#include <map>
#include <string>
#include <vector>

// Reads a variable into rb (one buffer, no list). TSRT_NORM, or TSRT_ERROR for an
// unknown name. A string value is allocated and freed by the caller (free).
int tsedGetVar(const char* name, resbuf* rb);
// Sets a variable. TSRT_NORM, or TSRT_ERROR for an unknown or read-only variable, a
// value of the wrong type or one out of range.
int tsedSetVar(const char* name, const resbuf* rb);

// A value of a system variable.
struct TsRnVarValue {
    short type = TSRT_SHORT;   // TSRT_SHORT, TSRT_LONG, TSRT_REAL, TSRT_STR, TSRT_POINT, TSRT_3DPOINT
    int integer = 0;
    double real = 0.0;
    double point[3] = {0.0, 0.0, 0.0};
    std::string text;

    static TsRnVarValue ofShort(int v);
    static TsRnVarValue ofLong(int v);
    static TsRnVarValue ofReal(double v);
    static TsRnVarValue ofString(const std::string& v);
    static TsRnVarValue ofPoint(double x, double y, double z, bool is3d = true);
    // The value as the command line shows it ("1", "4.0000", "\"CONT*\"", "0,0,0").
    std::string display() const;
    void toResbuf(resbuf* rb) const;
};

// Variables a module supplies (per-drawing settings held elsewhere). The host asks the
// providers, in registration order, for names it does not know itself.
class TsRnSysVarProvider {
public:
    virtual ~TsRnSysVarProvider() = default;
    virtual bool hasVar(const char* name) const = 0;
    // TSRT_NORM or TSRT_ERROR, as tsedGetVar and tsedSetVar.
    virtual int getVar(const char* name, resbuf* rb) const = 0;
    virtual int setVar(const char* name, const resbuf* rb) = 0;
};

class TsRnSysVars {
public:
    static TsRnSysVars& instance();

    struct Var {
        TsRnVarValue value;
        TsRnVarValue defaultValue;
        bool readOnly = false;
        int minInt = -32768, maxInt = 32767;   // accepted range of integer variables
    };

    bool has(const std::string& name) const;
    const Var* find(const std::string& name) const;
    // All names, sorted.
    std::vector<std::string> names() const;

    int get(const std::string& name, resbuf* rb) const;
    // Set from outside: honours read-only, types and ranges, and notifies the editor
    // reactors (sysVarWillChange, sysVarChanged).
    int set(const std::string& name, const resbuf* rb);
    // Set by the host itself (read-only variables included); no type coercion beyond
    // the value's own. Notifies the reactors when the value changes.
    void setInternal(const std::string& name, const TsRnVarValue& value);

    // Shortcuts for host code.
    int getInt(const std::string& name, int fallback = 0) const;
    double getReal(const std::string& name, double fallback = 0.0) const;
    std::string getString(const std::string& name) const;

    // Back to the defaults (a new session).
    void reset();

    void addProvider(TsRnSysVarProvider* provider);
    void removeProvider(TsRnSysVarProvider* provider);
    TsRnSysVarProvider* providerFor(const std::string& name) const;

private:
    TsRnSysVars();
    void define(const std::string& name, const TsRnVarValue& v, bool readOnly = false,
                int minInt = -32768, int maxInt = 32767);
    std::map<std::string, Var> mVars;   // upper-case names
    std::vector<TsRnSysVarProvider*> mProviders;
};
