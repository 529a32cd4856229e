/*
 * Registers the composite-feature edge as a database class below TsFwDepEdge; it adds no data to
 * file.
 */
#include "TsFwDepEdgeCompositeFeature.h"

FW_DEFINE_DATABASE(TsFwDepEdgeCompositeFeature, TsFwDepEdge, "DEPEDGECOMPOSITEFEATURE");

TsFwDepEdgeCompositeFeature::TsFwDepEdgeCompositeFeature() = default;
TsFwDepEdgeCompositeFeature::~TsFwDepEdgeCompositeFeature() = default;
