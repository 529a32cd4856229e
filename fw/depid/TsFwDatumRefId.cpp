/*
 * Registers the runtime class of an id with inline members only.
 */
#include "TsFwDatumRefId.h"

FW_DEFINE_RUNTIME(TsFwDatumRefId, TsFwGeometryID);
