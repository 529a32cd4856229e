/*
 * Keeps one set of callbacks per line kind and answers null for a kind until it is installed.
 */
#include "app/FwSectionLines.h"

namespace FwSectionLines {

namespace {
Hooks gHooks[3];
bool gInstalled[3] = {false, false, false};
} // namespace

void install(Kind kind, const Hooks& h)
{
    gHooks[kind] = h;
    gInstalled[kind] = true;
}

const Hooks* hooks(Kind kind) { return gInstalled[kind] ? &gHooks[kind] : nullptr; }

} // namespace FwSectionLines
