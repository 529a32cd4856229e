/*
 * Registers the feature-ordering edge as a database class below TsFwDepEdge; it adds no data to
 * file.
 */
#include "TsFwDepEdgeFeatureOrdering.h"

FW_DEFINE_DATABASE(TsFwDepEdgeFeatureOrdering, TsFwDepEdge, "DEPEDGEFEATUREORDERING");

TsFwDepEdgeFeatureOrdering::TsFwDepEdgeFeatureOrdering() = default;
TsFwDepEdgeFeatureOrdering::~TsFwDepEdgeFeatureOrdering() = default;
