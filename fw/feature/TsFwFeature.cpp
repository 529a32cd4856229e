#include "feature/TsFwFeature.h"

FW_DEFINE_RUNTIME(TsFwFeature, TsFwDepNode)

void TsFwFeature::setName(const char* name)
{
    assertWriteEnabled();
    mName = name ? name : "";
}
