#pragma once
// Writing the bodies of parts to a kernel file ("KVACISOUT" of the front end).
// Each body is written as a copy: the command's kernel save takes the
// modeller's attributes off what it writes, never off the parts.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>

#include <string>
#include <vector>

namespace FwApp {
// Writes a copy of the body of each part to the file (a regular file or a new
// one). 0 with the number of bodies written; 5000 when an id is no part with
// a body or there are none, the file is a folder, device or pipe, or the
// kernel cannot write it. The file is replaced whole or left as it was.
Fw::Status writePartBodies(const std::vector<TsDbObjectId>& parts, const std::string& file, int& written);
} // namespace FwApp
