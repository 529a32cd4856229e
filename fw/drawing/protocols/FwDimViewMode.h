#pragma once
// The text a sketch dimension shows in drawing views by its display mode: 0 the
// dimension's own text (kept under "FW_DIMVIEWTEXT" while another mode shows, else
// the measurement "<>"), 1 the driving parameter's name, 2 name=expression.
class TsDbDimension;

inline constexpr const char* kDimViewDispApp = "FW_DIMVIEWDISP";
inline constexpr const char* kDimViewTextApp = "FW_DIMVIEWTEXT";

namespace FwDrawing {
// Sets the text for the mode and redraws the dimension; another mode, a dimension
// that is not open for write or whose parameter is not found is left as it is.
void applyDimViewMode(TsDbDimension* dimension, int mode);
} // namespace FwDrawing
