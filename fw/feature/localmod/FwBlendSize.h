#pragma once
// The checks every fillet or chamfer size passes where it enters (a typed text,
// a dialog's answer): a length must be a number above 0 and no larger than the
// modeller's largest length; a chamfer angle lies strictly between 0 and 90
// degrees (0 cuts nothing, 90 and beyond have no second side).
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>

#include <string>

namespace FwLocalMod {

enum class SizeKind {
    kLength,
    kAngle
};

// Lengths above this are refused as bad input.
inline constexpr double kMaxLength = 1e6;

// 0, or 5032 after printing why the value is refused.
Fw::Status checkBlendSize(double value, SizeKind kind);
// The text evaluated in the part's parameter scope and checked: its evaluation
// failure, 5032 for a value refused, else 0 with the value.
Fw::Status checkBlendSizeText(const std::string& text, const TsDbObjectId& scope, SizeKind kind,
                              double* value = nullptr);

} // namespace FwLocalMod
