/*
 * Registers the cell class that carries a feature reference.
 */
#include "feature/path3d/pointgraph/TsFwFeatPntCell.h"

FW_DEFINE_DATABASE(TsFwFeatPntCell, TsFwCell, "FWFEATPNTCELL")
