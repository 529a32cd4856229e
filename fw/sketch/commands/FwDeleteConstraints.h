#pragma once
// The delete-constraints command (front end KVDELCON): the user picks the
// glyphs of constraints of a sketch of the active part (or All shown) and each
// is erased from the sketch, which is solved again; Size sets the glyph size
// "KVCONDSPSZ" (1 to 19) in a dialog, or on the command line with CMDDIA 0.
#include <tsdb/TsDbObjectId.h>

#include <vector>

// Runs deleteConstraint and ends the command (aborted on 0).
void onDelCon();
// 1 at a normal end, 0 when abandoned before the first prompt.
int deleteConstraint(std::vector<TsDbObjectId>& entities);

// Asks for the glyph size on the command line (message 70 with the current
// value) until an integer from 1 to 19 is given; Enter or a cancel keeps the
// current value. The answer is the value to write.
int askConstraintDisplaySize(int current);
// A message of the file when it has exactly the printf directives of the
// default text, else the default: a localised text is never trusted as a format.
std::string messageWithPlaceholders(const char* defaultText, int module, int number);
