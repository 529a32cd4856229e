#pragma once
// The text command: a text written in a TrueType font becomes a text profile of the
// active part, fitted into a box on the drawing's XY plane.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>

#include <string>

class KlvxTextProfile;

// A new text profile of the active part: the text in the font's face, its baseline
// from p0 to p1, height h (the box's other corners to the left of the baseline).
// 5033 without an active part; 5000 for an empty text, a baseline or height that is
// not finite and positive, or a text that gives no outline (nothing is made).
Fw::Status makeTextProfile(const std::string& text, const std::string& face, const TsGePoint3d& p0,
                           const TsGePoint3d& p1, double height, TsDbObjectId* made = nullptr);

// KVTEXT: asks for the text, the font, the baseline's two points and the height.
int onTextProfileTDS();
