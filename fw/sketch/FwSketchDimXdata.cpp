#include "sketch/FwSketchDimXdata.h"

#include "params/TsFwParam.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObject.h>
#include <tsme/DbUtil.h>

Fw::Status setSketchDimXdata(const TsDbObjectId& part, const std::string& paramName, TsDbDatabase* dimensionDb,
                             ResBufList& list)
{
    TsDbDatabase* db = dimensionDb != nullptr ? dimensionDb : part.database();
    if (db == nullptr || DbUtil::validateAppId(db, kSketchDimApp) != Tsrn::eOk)
        return Fw::eGenericError;
    auto& items = list.items();
    std::size_t app = items.size();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].code == 1001) {
            app = i;
            break;
        }
    if (app == items.size())
        list.append(TsResBufItem(1001, std::string(kSketchDimApp)));
    else
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(app) + 1, items.end());
    const std::string handle = part.isNull() ? std::string() : part.handle().toString();
    if (handle.empty() || handle == "0")
        return Fw::eGenericError;
    list.append(TsResBufItem(1005, handle));
    list.append(TsResBufItem(1000, paramName));
    return Fw::eOk;
}

Fw::Status addParameterData(const TsDbObjectId& part, const DbRef<TsFwParam>& param, TsDbObject* object)
{
    if (object == nullptr)
        return Fw::eGenericError;
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    ResBufList data = object->xData(kSketchDimApp);
    const Fw::Status r = setSketchDimXdata(part, p.isOpen() ? p->name() : std::string(), object->database(), data);
    if (r != Fw::eOk)
        return r;
    return object->setXData(data) == Tsrn::eOk ? Fw::eOk : Fw::eGenericError;
}

std::string sketchDimParamName(const TsDbObject* object)
{
    if (object == nullptr)
        return std::string();
    for (const TsResBufItem& item : object->xData(kSketchDimApp).items())
        if (item.code == 1000 && item.isString())
            return std::get<std::string>(item.value);
    return std::string();
}
