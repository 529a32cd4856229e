/*
 * Answers a part's own formula keys, opening the part for read anew on each request. Whether it
 * has a design table is settled once, in the constructor, and that flag then decides which keys
 * are known, listed and answered. A provider made before the part got its table therefore does not
 * offer the version key.
 */
#include "drawing/providers/TsFwPartPropsDataProvider.h"
#include "drawing/providers/TsFwFeatDataProvider.h"

#include "params/TsFwMetaTable.h"
#include "part/TsFwPart.h"

#include <tsme/TsMeXMassProps.h>

#include <cmath>
#include <utility>

using FwDataProviders::sameKey;

TsFwPartPropsDataProvider::TsFwPartPropsDataProvider(const TsDbObjectId& part, const std::vector<TsDbObjectId>& path)
    : TsMeDataProvider(part, path)
{
    DbRef<TsFwPart> p;
    if (open(p))
        mHasDesignTable = !std::as_const(*p.get()).table().id().isNull();
}

bool TsFwPartPropsDataProvider::open(DbRef<TsFwPart>& part) const
{
    part.setId(dataId());
    return !dataId().isNull() && part.open(TsDb::kForRead) == Tsrn::eOk && part.isOpen();
}

bool TsFwPartPropsDataProvider::hasAttribute(const std::string& key) const
{
    return sameKey(key, kSurfaceAreaKey) || (mHasDesignTable && sameKey(key, kTableVersionKey));
}

std::string TsFwPartPropsDataProvider::getData(const std::string& key) const
{
    DbRef<TsFwPart> p;
    if (!open(p))
        return std::string();
    if (sameKey(key, kSurfaceAreaKey)) {
        const TsMeXMassProps* x = TsMeXMassProps::x(p.get());
        TsDbBodyMassProps props;
        // An area that is infinite or not a number counts as a failed measurement, so that no
        // "inf" or "nan" gets into a note.
        if (x == nullptr || x->getMassProps(p.get(), 1.0, props) != Tsrn::eOk || !std::isfinite(props.area))
            return std::string();
        return FwDataProviders::format("%f", props.area);
    }
    if (mHasDesignTable && sameKey(key, kTableVersionKey)) {
        // The table is peeked at rather than opened, so the erased state has to be tested here.
        const auto* table = TsFwMetaTable::cast(tsmePeekObject(std::as_const(*p.get()).table().id()));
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
