#pragma once
// Section views from KVDWGVIEW's "Section" keyword, and the commands that make the
// cut lines and break lines they are cut along (KVCUTLINE, KVBREAKLINE).
#include <tsdb/TsDbObjectId.h>

#include <functional>

class TsDbDatabase;
class TsEdCommandStack;

// Asks for the section's kind (Full, Half, Offset, Breakout), then the parent view
// through `askParent` (for a breakout, the view broken out) and what the kind needs;
// `made` is the section view (the view itself for a breakout). False after a refusal
// (told) or a cancel.
bool kvDwgViewSection(TsDbDatabase* db, const std::function<bool(TsDbObjectId&)>& askParent, TsDbObjectId& made);
void registerKvSection(TsEdCommandStack* stack, const char* group);
