/*
 * Records tooltips and cursor shapes in process-wide variables, with constructors and destructors
 * keeping the open count and current cursor in step.
 */
#include <qit/CToolTip.h>

namespace {
std::string gLastShown;
int gOpen = 0;
int gCursor = 0;
} // namespace

CToolTip::CToolTip(const double anchor[3], int, void*, bool) : mAnchor{anchor[0], anchor[1], anchor[2]} { ++gOpen; }
CToolTip::~CToolTip() { --gOpen; }
void CToolTip::show(const char* text)
{
    mText = text != nullptr ? text : "";
    gLastShown = mText;
}
const std::string& CToolTip::lastShown() { return gLastShown; }
int CToolTip::openCount() { return gOpen; }

// Saves the outer cursor for the destructor to restore, so nested cursors must end in reverse
// order of creation.
CI_Cursor::CI_Cursor(int type) : mType(type), mPrevious(gCursor) { gCursor = type; }
CI_Cursor::~CI_Cursor() { gCursor = mPrevious; }
int CI_Cursor::current() { return gCursor; }
