#include "CI_Command.h"

namespace {
int gDepth = 0;
}

void CI_Command::tdsBegin() { ++gDepth; }
void CI_Command::tdsEnd()
{
    if (gDepth > 0)
        --gDepth;
}
int CI_Command::tdsDepth() { return gDepth; }
