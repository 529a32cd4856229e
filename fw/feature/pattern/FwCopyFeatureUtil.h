#pragma once
// Whether a feature can be copied on its own: it ends on exactly one sketch
// profile (or is a hole) and its termination does not stand on other geometry
// of the part. The reasons a copy is refused come back as message texts.
#include <string>
#include <vector>

class TsDbObjectId;
class TsFwFeature;
template <class T>
class DbRef;

namespace FwCopyFeatureUtil {
// True with the text of message 900 (an extrusion, revolution or sweep to a
// face or plane, or mid-plane constrained) or 901 (a hole to a plane or face);
// otherwise false and the message untouched.
bool wrongTerminationType(const TsFwFeature& feature, std::string& message);
// 1: the feature can be copied; 0: it cannot (a reason appended, or none when
// it does not end on exactly one terminal); -1: no feature, or its terminal is
// missing or neither a profile nor a hole (message 903 appended then).
int displayCopyMenu(const TsDbObjectId& id, std::vector<std::string>& reasons);
bool displayCopyMenu(const TsDbObjectId& id);
bool isCopyPossible(const TsDbObjectId& id);
} // namespace FwCopyFeatureUtil
