#include "profile/TsFwOffsetSection.h"

FW_DEFINE_DATABASE(TsFwOffsetSection, TsKdSection, "KV_OFFSETSECTION")
