/*
 * Registers the secondary-source edge as a database class below TsFwDepEdge; it adds no data to
 * file.
 */
#include "TsFwDepEdgeSecondaryDepId.h"

FW_DEFINE_DATABASE(TsFwDepEdgeSecondaryDepId, TsFwDepEdge, "DEPEDGESECONDARYDEPID");

TsFwDepEdgeSecondaryDepId::TsFwDepEdgeSecondaryDepId() = default;
TsFwDepEdgeSecondaryDepId::~TsFwDepEdgeSecondaryDepId() = default;
