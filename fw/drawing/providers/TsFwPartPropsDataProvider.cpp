#include "drawing/providers/TsFwPartPropsDataProvider.h"
#include "drawing/providers/TsFwFeatDataProvider.h"

#include "params/TsFwMetaTable.h"
#include "part/TsFwPart.h"

#include <tsme/TsMeXMassProps.h>

#include <cmath>

using FwDataProviders::sameKey;

TsFwPartPropsDataProvider::TsFwPartPropsDataProvider(const TsDbObjectId& part, const std::vector<TsDbObjectId>& path)
    : TsMeDataProvider(part, path)
{
    if (const TsFwPart* p = this->part())
        mHasDesignTable = !p->table().id().isNull();
}

const TsFwPart* TsFwPartPropsDataProvider::part() const
{
    const auto* p = dataId().isNull() ? nullptr : TsFwPart::cast(tsmePeekObject(dataId()));
    return p != nullptr && !p->isErased() ? p : nullptr;
}

bool TsFwPartPropsDataProvider::hasAttribute(const std::string& key) const
{
    return sameKey(key, kSurfaceAreaKey) || (mHasDesignTable && sameKey(key, kTableVersionKey));
}

std::string TsFwPartPropsDataProvider::getData(const std::string& key) const
{
    const TsFwPart* p = part();
    if (p == nullptr)
        return std::string();
    if (sameKey(key, kSurfaceAreaKey)) {
        const TsMeXMassProps* x = TsMeXMassProps::x(p);
        TsDbBodyMassProps props;
        if (x == nullptr || x->getMassProps(p, 1.0, props) != Tsrn::eOk || !std::isfinite(props.area))
            return std::string();
        return FwDataProviders::format("%f", props.area);
    }
    if (mHasDesignTable && sameKey(key, kTableVersionKey)) {
        const auto* table = TsFwMetaTable::cast(tsmePeekObject(p->table().id()));
        std::string name;
        if (table == nullptr || table->isErased() || table->getActiveVersion(name) != Fw::eOk)
            return std::string();
        return name;
    }
    return std::string();
}

void TsFwPartPropsDataProvider::listAttributes(std::vector<std::string>& out) const
{
    out.push_back(kSurfaceAreaKey);
    if (mHasDesignTable)
        out.push_back(kTableVersionKey);
}
