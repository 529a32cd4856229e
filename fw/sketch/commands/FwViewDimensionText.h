#pragma once
// The text of a sketch or feature dimension shown in a drawing view: the view may
// show the parameter (name=expression, or the expression) in place of the value, and
// gives back the text the dimension had before when it returns to showing values.
// The text held meanwhile lives in the dimension's "FW_DIMVIEWTEXT" extended data.
#include <tsdb/TsrnErrorStatus.h>

#include <string>

class ResBufList;
class TsDbDimension;

// viewMode 0: the saved text back (nothing when none was saved); 1: name=expression;
// 2: the expression. Any other mode, or a dimension without a parameter behind it,
// leaves the dimension as it is. The dimension is open for write.
void setViewDimensionText(TsDbDimension* dimension, int viewMode);
// Keeps the dimension's text override unless a text is kept already (the first one
// stays).
Tsrn::ErrorStatus saveViewDimensionText(TsDbDimension* dimension);
// The kept text (else the override when it holds "<>", else "<>"); the kept text is
// removed from the dimension.
Tsrn::ErrorStatus restoreViewDimensionText(TsDbDimension* dimension, std::string& text);
// Replaces (or adds) group 1, the text override, in a dimension's entity data and
// writes the list back; the host's status of the write.
Tsrn::ErrorStatus changeDimDisplayText(const std::string& text, ResBufList& entityData);
