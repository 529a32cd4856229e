/*
 * Keeps one shared record of the current space and a log of calls: each switch and view update
 * appends its text in order, while setting the flag directly logs nothing and clearing the log
 * leaves the flag alone.
 */
#include "TsKdSpace.h"

namespace {

struct Space {
    bool inModel = true;
    std::vector<std::string> calls;
};

Space& space()
{
    static Space s;
    return s;
}

} // namespace

bool tskdInModelSpace() { return space().inModel; }

void tskdToModelSpace()
{
    space().inModel = true;
    space().calls.push_back("ToModelSpace");
}

void tskdUpdateViews(int flag) { space().calls.push_back("UpdateViews " + std::to_string(flag)); }

void tskdToDrawingSpaceUpdateViews()
{
    space().inModel = false;
    space().calls.push_back("ToDrawingSpaceUpdateViews");
}

void tskdSetInModelSpace(bool on) { space().inModel = on; }
const std::vector<std::string>& tskdSpaceCalls() { return space().calls; }
void tskdClearSpaceCalls() { space().calls.clear(); }
