#pragma once
// Work the modeller itself does after a part's update (thread lines), before the
// application reactors hear of it (TsFwAppl::onUpdatePart).
#include <tsdb/TsDbObjectId.h>

namespace FwPartUpdatedWork {
using Fn = void (*)(const TsDbObjectId& part);
// A function added twice runs once.
void add(Fn fn);
void run(const TsDbObjectId& part);
} // namespace FwPartUpdatedWork
