/*
 * Registers the class; its header adds only constructors and assignment.
 */
#include "TsFwWorkPtRefId.h"

FW_DEFINE_RUNTIME(TsFwWorkPtRefId, TsFwGeometryID);
