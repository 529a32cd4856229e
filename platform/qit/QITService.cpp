#include "QITService.h"

namespace {
int gUiContextTag = 0;
}

void* QITService::mUiContext = &gUiContextTag;
