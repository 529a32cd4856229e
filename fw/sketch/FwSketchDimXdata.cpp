/*
 * Writes and reads the extended data that ties a host dimension to its part and parameter.
 * setSketchDimXdata composes the list for addParameterData and retargetSketchDimXdata, which store
 * it on the object; getPartFromXData and sketchDimParamName take it apart for
 * getParameterFromDimension and for the owner callback installed at start-up. Writer and readers
 * must agree on the item order: application name, part handle, parameter name, then a block handle
 * when the part lives in an external reference.
 */
#include "sketch/FwSketchDimXdata.h"

#include "app/TsFwAppl.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "select/FwAssociateToPrompt.h"

#include <tsme/TsMePardimService.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObject.h>
#include <tsme/DbUtil.h>

Fw::Status setSketchDimXdata(const TsDbObjectId& part, const std::string& paramName, TsDbDatabase* dimensionDb,
                             ResBufList& list)
{
    // The drawing that holds the dimension comes first, because the stored handles are later
    // looked up from there; the part's drawing stands in when none is given.
    TsDbDatabase* db = dimensionDb != nullptr ? dimensionDb : part.database();
    if (db == nullptr || DbUtil::validateAppId(db, kSketchDimApp) != Tsrn::eOk)
        return Fw::eGenericError;
    auto& items = list.items();
    // The list's size stands for "not found". Otherwise everything after the item goes, so that no
    // old part handle is left in front of the new one.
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
    // "0" is the null handle and could not be looked up again. The list is already trimmed here,
    // so a caller must not store it after a failure.
    const std::string handle = part.isNull() ? std::string() : part.handle().toString();
    if (handle.empty() || handle == "0")
        return Fw::eGenericError;
    // The part's handle must come before the block's: both have code 1005, and getPartFromXData
    // tells them apart by position alone.
    list.append(TsResBufItem(1005, handle));
    list.append(TsResBufItem(1000, paramName));
    // A part of an external reference is reached through the reference's block
    // record in the dimension's drawing.
    TsDbDatabase* partDb = part.database();
    if (partDb != nullptr && partDb != db) {
        const TsDbObjectId block = partDb->xrefBlockId();
        const std::string blockHandle = block.isNull() ? std::string() : block.handle().toString();
        // The block handle is resolved in the dimension's own drawing, so a block of another
        // drawing is left out. For instance 1001 FW_SKETCHDIM, 1005 2F, 1000 d1, 1005 1A names
        // part 2F in the drawing behind reference block 1A.
        if (!block.isNull() && block.database() == db && !blockHandle.empty() && blockHandle != "0")
            list.append(TsResBufItem(1005, blockHandle));
    }
    return Fw::eOk;
}

Fw::Status addParameterData(const TsDbObjectId& part, const DbRef<TsFwParam>& param, TsDbObject* object)
{
    if (object == nullptr)
        return Fw::eGenericError;
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    ResBufList data = object->xData(kSketchDimApp);
    // A parameter that cannot be opened is recorded with an empty name.
    const Fw::Status r = setSketchDimXdata(part, p.isOpen() ? p->name() : std::string(), object->database(), data);
    if (r != Fw::eOk)
        return r;
    return object->setXData(data) == Tsrn::eOk ? Fw::eOk : Fw::eGenericError;
}

std::string sketchDimParamName(const TsDbObject* object)
{
    if (object == nullptr)
        return std::string();
    const ResBufList data = object->xData(kSketchDimApp);
    for (const TsResBufItem& item : data.items())
        if (item.code == 1000 && item.isString())
            return std::get<std::string>(item.value);
    return std::string();
}

Fw::Status getPartFromXData(const ResBufList& data, DbRef<TsFwPart>& part, TsDbDatabase* db)
{
    if (db == nullptr)
        return Fw::eGenericError;
    // The group that follows the application item of "FW_SKETCHDIM" (the
    // whole list when it carries none, as a group read for that application).
    const auto& items = data.items();
    std::size_t from = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].code == 1001 && items[i].isString() && items[i].asString() == kSketchDimApp) {
            from = i + 1;
            break;
        }
    std::string handle, blockHandle;
    bool seenFirst = false;
    for (std::size_t i = from; i < items.size(); ++i) {
        const TsResBufItem& item = items[i];
        if (item.code == 1001)
            break; // the next application's group
        if (item.code != 1005)
            continue;
        const std::string text = item.isString() ? item.asString() : std::string();
        if (!seenFirst) {
            handle = text;
            seenFirst = true;
        } else {
            blockHandle = text;
            break;
        }
    }
    if (handle.empty())
        return Fw::eGenericError;
    // A second handle names the external reference's block through which the part's drawing is reached.
    TsDbDatabase* partDb = db;
    if (!blockHandle.empty()) {
        TsDbObjectId blockId;
        if (db->getTsDbObjectId(blockId, false, TsDbHandle::fromString(blockHandle.c_str())) != Tsrn::eOk)
            return Fw::eGenericError;
        DbRef<TsDbBlockTableRecord> block(blockId, TsDb::kForRead);
        // A block that cannot be opened or has no drawing behind it ends the search. Handles are
        // unique just within one drawing, so falling back to db could find an unrelated object.
        partDb = block.isOpen() ? block->xrefDatabase() : nullptr;
        if (partDb == nullptr)
            return Fw::eGenericError;
    }
    TsDbObjectId partId;
    if (partDb->getTsDbObjectId(partId, false, TsDbHandle::fromString(handle.c_str())) != Tsrn::eOk ||
        partId.isNull() || partId.isErased())
        return Fw::eGenericError;
    if (!DbRef<TsFwPart>(partId, TsDb::kForRead).isOpen())
        return Fw::eGenericError; // the handle names something else
    part = DbRef<TsFwPart>(partId);
    return Fw::eOk;
}

Fw::Status getParameterFromDimension(const TsDbObject* object, TsDbObjectId& part, TsDbObjectId& parameter)
{
    if (object == nullptr || object->database() == nullptr)
        return Fw::eGenericError;
    const ResBufList data = object->xData(kSketchDimApp);
    DbRef<TsFwPart> found;
    if (getPartFromXData(data, found, object->database()) != Fw::eOk)
        return Fw::eGenericError;
    const std::string name = sketchDimParamName(object);
    part = found.id();
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    DbRef<TsFwParam> param;
    if (p.isOpen()) {
        // The part's own scope is asked first, so its parameter hides a global one of the same
        // name.
        DbRef<TsFwParamScope> scope(p->paramScope().id(), TsDb::kForRead);
        if (scope.isOpen())
            param = scope->lookup(name);
    }
    p.release();
    if (param.isNull()) {
        DbRef<TsFwParamMgr> mgr(TsFwAppl::getParamMgr(part.database()).id(), TsDb::kForRead);
        if (mgr.isOpen())
            param = mgr->lookup(name);
    }
    // May be null although the result is eOk: the part was found but neither lookup gave a
    // parameter. Callers have to test it.
    parameter = param.id();
    return Fw::eOk;
}

Fw::Status retargetSketchDimXdata(const TdsName& name, const TsDbObjectId& part, const std::string& paramName)
{
    TsDbObjectId id;
    if (tdsNameNull(name) || tsdbGetObjectId(id, name) != Tsrn::eOk || id.isNull())
        return Fw::eGenericError;
    DbRef<TsDbObject> object(id, TsDb::kForWrite);
    if (!object.isOpen())
        return Fw::eGenericError;
    ResBufList data = object->xData(kSketchDimApp);
    // An empty argument falls back to the stored name, read before the data is rewritten; with
    // neither, the object's data stays unchanged.
    std::string param = paramName;
    if (param.empty())
        param = sketchDimParamName(object.get());
    if (param.empty())
        return Fw::eGenericError;
    if (setSketchDimXdata(part, param, object->database(), data) != Fw::eOk)
        return Fw::eGenericError;
    return object->setXData(data) == Tsrn::eOk ? Fw::eOk : Fw::eGenericError;
}

void notifyPardimServiceOfDimension(const TsDbObjectId& dimension, const TsDbObjectId& owningConstraint)
{
    if (ptrPardimService != nullptr)
        ptrPardimService->dimensionCreated(dimension, owningConstraint);
}

namespace {
// The association prompt of the selections reads sketch dimensions through this.
bool sketchDimensionOwner(const TsDbObject* dimension, std::string& name, TsDbObjectId& part)
{
    if (dimension == nullptr || dimension->database() == nullptr)
        return false;
    DbRef<TsFwPart> found;
    // The name is filled in before the part is looked up, so it may be set even when the result is
    // false.
    name = sketchDimParamName(dimension);
    if (name.empty() || getPartFromXData(dimension->xData(kSketchDimApp), found, dimension->database()) != Fw::eOk)
        return false;
    part = found.id();
    return true;
}

// The comma expression makes the call run while the program's statics are initialised; the value
// true itself carries nothing.
const bool gOwnerInstalled = (setSketchDimensionOwner(&sketchDimensionOwner), true);
} // namespace
