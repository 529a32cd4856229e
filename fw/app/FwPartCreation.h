#pragma once
#include "part/TsFwPartInstance.h"
// What the product's command front end calls to make a part ("KVNEW") and to
// make one active ("KVACTIVATE"), and their helpers.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>

class BODY;

// Makes a new part from the host 3D solid `objectId` (an empty part when the id
// is null or not a 3D solid) and answers its id through `partId`. componentize
// hands the part to the assembly service and activates it; noCentring keeps the
// part from being centred. Answers the status of the creation: a failure leaves
// the solid where it was (once the caller aborts its transaction).
Fw::Status makeNewPartFromObject(const TsDbObjectId& objectId, TsDbObjectId& partId, int componentize, int noCentring);

// Makes the instance of the picked part (a part placed in model space) the
// active part of the current drawing. 0, or 5000 when the pick is no part or
// the part cannot be made active.
Fw::Status activatePickedPart(const TsDbObjectId& picked);
// Makes the instance (a part in model space or reached through block
// references) the active part instance of the part's drawing: 0, or 5000.
Fw::Status activatePartInstance(const TsFwPartInstance& instance);

namespace FwApp {
// Loses every modeller attribute of the body and of everything in it.
void stripAttributes(BODY* body);
// Deletes a body nobody took (null: nothing).
void deleteBody(BODY* body);
} // namespace FwApp
