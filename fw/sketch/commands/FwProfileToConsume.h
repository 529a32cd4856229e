#pragma once
// The sketch of a part that a sketch command works on: the only candidate
// without asking, else the one the user picks an object of.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsme/DbRef.h>

class TsFwPart;
class TsRxClass;

// Candidates: the part's sketches of interest (of the class only, when one is
// given). 0 with the sketch; 5034 when there is no candidate; 5021 when the
// user enters nothing or cancels at the pick. A pick on nothing of a candidate
// says message 52 of module 153 and asks again. The prompt defaults to message
// 1 of module 153; flag is kept for the candidate query.
Fw::Status getProfileToConsume(const DbRef<TsFwPart>& part, TsDbObjectId& profile, const char* prompt,
                               const TsRxClass* cls, int flag);
