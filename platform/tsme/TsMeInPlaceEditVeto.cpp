// The vetoes the modules put on in-place edits of parts of reference drawings.
#include <tsme/TsMeQueues.h>

#include <map>

namespace {
std::map<int, TsMeInternalEditorReactor::InPlaceEditVeto>& vetoes()
{
    // Built at first use, so a veto can be added even during static initialisation.
    static std::map<int, TsMeInternalEditorReactor::InPlaceEditVeto> v;
    return v;
}
// Handles count upwards and are not reused, so the map asks vetoes in the order they were added.
int gNextHandle = 1;
} // namespace

void TsMeInternalEditorReactor::queryInPlaceEdit(TsDbDatabase* db, const TsDbObjectIdArray& path, bool& refused)
{
    refused = false;
    // The first refusal ends the round. A veto must not remove itself here, as that would
    // invalidate the loop's iterator.
    for (const auto& [handle, veto] : vetoes())
        if (veto && veto(db, path)) {
            refused = true;
            return;
        }
}

int TsMeInternalEditorReactor::addInPlaceEditVeto(InPlaceEditVeto veto)
{
    const int handle = gNextHandle++;
    vetoes()[handle] = std::move(veto);
    return handle;
}

void TsMeInternalEditorReactor::removeInPlaceEditVeto(int handle) { vetoes().erase(handle); }
