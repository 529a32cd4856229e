/*
 * Registers the edge that orders parametric booleans as a database class below TsFwDepEdge; its
 * class alone carries the meaning.
 */
#include "TsFwDepEdgeParametricBooleanOrdering.h"

FW_DEFINE_DATABASE(TsFwDepEdgeParametricBooleanOrdering, TsFwDepEdge, "DEPEDGEPARAMETRCBOOLORDERING");

TsFwDepEdgeParametricBooleanOrdering::TsFwDepEdgeParametricBooleanOrdering() = default;
TsFwDepEdgeParametricBooleanOrdering::~TsFwDepEdgeParametricBooleanOrdering() = default;
