#include "VmekComUtil.h"

const char* VmekComUtil::helpFile() { return "fwhelp.chm"; }
