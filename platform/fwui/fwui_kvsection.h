#pragma once
// Section views from KVDWGVIEW's "Section" keyword, and the commands that make the
// cut lines and break lines they are cut along (KVCUTLINE, KVBREAKLINE).
#include <tsdb/TsDbObjectId.h>

#include <functional>
#include <string>

class TsDbDatabase;
class TsGeVector3d;
class TsEdCommandStack;

// Asks for the section's kind (Full, Half, Offset, Breakout, Radial), then the parent view
// through `askParent` (for a breakout, the view broken out) and what the kind needs;
// `made` is the section view (the view itself for a breakout). False after a refusal
// (told) or a cancel.
bool kvDwgViewSection(TsDbDatabase* db, const std::function<bool(TsDbObjectId&)>& askParent, TsDbObjectId& made);
// Shared with the files of the other section kinds: the profile of a picked curve
// (null after a cancel, told apart by `cancelled`), the next free label, and the
// line that tells what was made.
TsDbObjectId kvPickSectionProfile(const char* prompt, bool& cancelled);
std::string kvNextSectionLabel(TsDbDatabase* db);
void kvTellSection(const TsDbObjectId& section, const TsDbObjectId& view);
// The made section's label and side vector (looking along `d`), its view projected
// cut, its symbol and the line that tells it; false (told) when the view cannot be
// projected.
bool kvFinishSectionView(TsDbDatabase* db, const TsDbObjectId& view, const TsDbObjectId& section,
                         const TsGeVector3d& d, bool half, TsDbObjectId& made);
// A radial section of the parent view (fwui_kvradial.cpp).
bool kvRadialSection(TsDbDatabase* db, const TsDbObjectId& parent, TsDbObjectId& made);
void registerKvSection(TsEdCommandStack* stack, const char* group);
