#pragma once
// The extended data that marks a host dimension as a sketch dimension: the
// part that owns the sketch and the name of the driving parameter.
#include "depmgr/FwStatus.h"

#include <tsdb/ResBufList.h>
#include <tsdb/TdsName.h>
#include <tsme/DbRef.h>

#include <string>

class TsDbDatabase;
class TsDbObject;
class TsFwParam;
class TsFwPart;

inline constexpr const char* kSketchDimApp = "FW_SKETCHDIM";

// Builds the group in `list` (replacing what follows an existing application
// item): the part's handle (1005) and the parameter's name (1000). 5000 when
// the part has no handle.
Fw::Status setSketchDimXdata(const TsDbObjectId& part, const std::string& paramName, TsDbDatabase* dimensionDb,
                             ResBufList& list);
// Records on a host object which parameter of which part drives it. 5000 for
// no object or a part without a handle.
Fw::Status addParameterData(const TsDbObjectId& part, const DbRef<TsFwParam>& param, TsDbObject* object);
// The part a "FW_SKETCHDIM" group names: its first 1005 item is the part's
// handle, in `db` or, when a second 1005 item names an external-reference
// block record of `db`, in that reference's drawing. 0 with `part` set when
// the handle names a live part there; 5000 otherwise, `part` unchanged.
Fw::Status getPartFromXData(const ResBufList& data, DbRef<TsFwPart>& part, TsDbDatabase* db);
// The parameter name a host object's extended data names; empty without one.
std::string sketchDimParamName(const TsDbObject* object);
// The part and the parameter a host object's extended data names (the
// parameter looked up in the part's scope, then the global one): 5000 when
// the object has no such data or the part is not found.
Fw::Status getParameterFromDimension(const TsDbObject* object, TsDbObjectId& part, TsDbObjectId& parameter);
// Rewrites the group of an existing host dimension to name another part and
// parameter (an empty name keeps the stored one). 5000 on any failure.
Fw::Status retargetSketchDimXdata(const TdsName& name, const TsDbObjectId& part, const std::string& paramName);
// Tells the engine's parametric-dimension service, when one is loaded, of a
// host dimension made for the owning constraint; nothing otherwise.
void notifyPardimServiceOfDimension(const TsDbObjectId& dimension, const TsDbObjectId& owningConstraint);
