/*
 * Registers the abstract edge class below TsMeDGrEdgeNode, which lets class tests recognise the
 * whole family of typed edges.
 */
#include "TsFwDepEdge.h"

FW_DEFINE_RUNTIME(TsFwDepEdge, TsMeDGrEdgeNode);

TsFwDepEdge::TsFwDepEdge() = default;
TsFwDepEdge::~TsFwDepEdge() = default;
