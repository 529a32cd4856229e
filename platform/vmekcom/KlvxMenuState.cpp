#include "KlvxMenuState.h"

TSRX_DXF_DEFINE_MEMBERS(KlvxMenuState, TsMeObject, 25, 0, 0, "KLVXMENUSTATE", "VMEKCOM");

KlvxMenuState::KlvxMenuState() = default;
KlvxMenuState::~KlvxMenuState() = default;
// The database identity of an object is never copied: only what derived
// classes add.
KlvxMenuState::KlvxMenuState(const KlvxMenuState&) : TsMeObject() {}
KlvxMenuState& KlvxMenuState::operator=(const KlvxMenuState&) { return *this; }

void KlvxMenuState::disableItems() {}
void KlvxMenuState::InitializeUI() {}
void KlvxMenuState::DocumentActivated() {}
