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
// A display mode of 1 to 3 writes the parameter's text as buildParamDimensionText
// does; a mode outside 0 to 3 leaves the text as it was.
Fw::Status computeDimDisplayText(int dimensionType, const DbRef<TsFwParam>& param, std::string& text,
                                 bool scaleLinear);

// The text of a dimension by display mode: 0 "<>" (the host's measured value), 1 the
// name, 2 name=expression (one "=" whether or not the expression starts with it), 3 the
// expression without its leading "=" and blanks; parenthesised puts the text in
// parentheses. Any other mode, or a parameter that cannot be read for modes 1 to 3,
// leaves the text as it was.
void buildParamDimensionText(const DbRef<TsFwParam>& param, int mode, bool parenthesised, std::string& text);
// The same from a parameter's name and expression.
void buildParamDimensionText(const std::string& name, const std::string& expression, int mode, bool parenthesised,
                             std::string& text);
