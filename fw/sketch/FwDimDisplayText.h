#pragma once
// The text a feature dimension shows on the model for its parameter, by the
// drawing's dimension display mode (KVDIMDISPMODE): 0 the value, 1 the
// parameter's name, 2 name=expression, 3 the expression.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>

#include <string>

class TsFwParam;

// Dimension types: 7 angular, 5 radius, 6 diameter, anything else linear. The
// value is written with the decimals of the drawing's current dimension style
// (angular: its angular decimals); with scaleLinear set a linear value is
// multiplied by DIMLFAC first. 5000 (text empty) when the parameter cannot be
// read or its value is not finite.
Fw::Status computeDimDisplayText(int dimensionType, const DbRef<TsFwParam>& param, std::string& text,
                                 bool scaleLinear);
