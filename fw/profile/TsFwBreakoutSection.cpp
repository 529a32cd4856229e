#include "profile/TsFwBreakoutSection.h"

FW_DEFINE_DATABASE(TsFwBreakoutSection, TsKdSection, "KV_BREAKOUTSECTION")
