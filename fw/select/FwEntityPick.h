#pragma once
// Part and entity picks beside pickEntity: the entity of an existing pick
// list, a part instance picked directly, inside block references, or through
// one of its work features' displays or an unconsumed sketch's curve; host
// solids and bodies; the process-wide null feature id.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeatureId.h"
#include "part/FwPartPick.h"
#include "part/TsFwPartInstance.h"

#include <tsme/DbRef.h>

class TsDb3dSolid;
class TsDbBody;
class TsDbEntity;
class TsRxClass;

// The first record of the list whose entity opens and is of the class (any
// class without one): 0 with it (and the pick point when asked), 5000 for an
// empty list or no match.
Fw::Status getEntityFromPick(DbRef<TsDbEntity>& entity, const TsFwPickList& picks, const TsRxClass* classFilter,
                             TsGePoint3d* pickPoint);
// The part instance of one pick from the resolved record (no prompt): a part,
// a part inside block references, a work feature's display or a curve of an
// unconsumed sketch (the path then names the part in the display's place); a
// block reference picked at a point over it without a nested hit gives the
// part under the point. 0; 5032 the pick names no part; 5076 external.
Fw::Status getPartInstanceFromPick(const DbRef<TsDbEntity>& entity, const TsFwPickInfo& pick,
                                   TsFwPartInstance& instance, int allowExternal);
// Asks until a part is picked ("\nSelect part: " without a prompt; message 40
// after a pick of anything else, asked again once per answer): 0 with the
// instance, 5021 Enter, 5014 cancelled or no answer left, 5076 external.
Fw::Status pickPart(TsFwPartInstance& instance, const char* prompt, int allowNone, int allowExternal);
// A host 3D solid or body: 0 with it (null with allowNone and Enter), 5021
// Enter otherwise, 5014 cancelled; another object is refused and asked again.
Fw::Status pickSolid(DbRef<TsDb3dSolid>& solid, const char* prompt, int allowNone);
Fw::Status pickBody(DbRef<TsDbBody>& body, const char* prompt);
// The one empty feature id every caller shares, made on first use.
TsFwFeatureId* nullFeatureId();
