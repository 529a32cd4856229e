#pragma once
// A drawing with its parameter manager, and short forms for making, reading and
// changing parameters by id.
#include "../depmgr/GraphTestSupport.h"

#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"

#include <tsme/TsMeWriteAccess.h>

#include <string>

struct ParamFixture {
    GraphFixture g;

    ParamFixture() = default;
    explicit ParamFixture(const std::string& file) : g(file) {}

    DbRef<TsFwParamScope> global() const;
    // A new local scope (of no real part), for lookup order.
    DbRef<TsFwParamScope> newLocalScope();
    Fw::Status make(const std::string& name, const std::string& text, TsDbObjectId* out = nullptr,
                    const DbRef<TsFwParamScope>* scope = nullptr);
    TsDbObjectId id(const std::string& name) const;
    const TsFwParam* param(const std::string& name) const;
    double value(const std::string& name) const;
    std::string text(const std::string& name) const;
    Fw::Status setText(const std::string& name, const std::string& text);
    Fw::Status rename(const std::string& name, const std::string& to);
    void recompute(const std::string& name);
};
