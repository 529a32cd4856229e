#include "profile/TsFwAlignedSection.h"

FW_DEFINE_DATABASE(TsFwAlignedSection, TsKdSection, "KV_ALIGNSECTION")
