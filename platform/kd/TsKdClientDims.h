#pragma once
// Drawing views of model objects and the dimensions they show. A view is made
// of one object looking along a direction (kept in the drawing's dictionary
// "TSKD_VIEWS"); retrieving its client dimensions asks the object's class for
// them (TsKdDrawAppXProtocol), builds each in the view's drawing, records it
// with its parameter and keeps the host dimensions shown in the view. Views
// placed on a sheet are made through TsKdViews.h.
#include "TsKdClientDimDef.h"

#include <tsdb/TsDbObjectId.h>

#include <memory>
#include <vector>

class TsDbDatabase;
class TsGeVector3d;

// A new view of `object` looking along `direction` (a finite, non-zero
// vector): its paper x is the direction's perpendicular (TsGeVector3d::perpVector),
// paper y completes the frame; an object with a body is projected into it (a view
// of another object holds no curves). TsMe::eOk; eFail for a bad direction or no
// database, eWrongObject for an object that does not open.
int tskdCreateView(TsDbDatabase* database, const TsDbObjectId& object, const TsGeVector3d& direction,
                   TsDbObjectId& view);

// Builds the dimensions the viewed object offers the view and hands their
// definitions to the caller; the view keeps the host dimensions (replacing
// those of an earlier retrieval). TsMe::eOk (also when none is offered),
// eNotSupported when the object's class offers no client dimensions,
// eWrongObject when the view or its object does not open or the class refuses
// the object.
int tskdRetrieveClientDimensions(const TsDbObjectId& view, std::vector<std::unique_ptr<TsKdClientDimDef>>& out);
