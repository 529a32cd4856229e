/*
 * Supplies what a section along a cut line adds to the linked section: its filing layout by
 * drawing version and its symbol. The symbol is drawn by one maker function shared by every
 * section of the process, which must be installed before a symbol can be created.
 */
#include "profile/TsFwOffsetSection.h"

FW_DEFINE_DATABASE(TsFwOffsetSection, TsKdSection, "KV_OFFSETSECTION")

namespace {
TsFwOffsetSection::SymbolMaker gSymbolMaker = nullptr;
constexpr int kSymbolDone = 5100;
} // namespace

FwProfile::LinkLayout TsFwOffsetSection::filedLayout() const
{
    FwProfile::LinkLayout l;
    l.instanceFrom = TsFwVersion(2, 0, 0, 28);
    l.psCutlineFrom = TsFwVersion(7, 0, 0, 1);
    l.droppedMatrix = true;
    l.matrixFrom = TsFwVersion(2, 0, 0, 25);
    l.matrixTo = TsFwVersion(2, 0, 0, 27);
    return l;
}

void TsFwOffsetSection::setSymbolMaker(SymbolMaker maker) { gSymbolMaker = maker; }

Tsrn::ErrorStatus TsFwOffsetSection::createSectionSymbol()
{
    if (gSymbolMaker == nullptr)
        return Tsrn::eNotApplicable;
    // An erased symbol counts as none, so the maker is told to make a new one instead of following
    // it.
    const bool exists = !sectionSymbol().isNull() && !sectionSymbol().isErased();
    return gSymbolMaker(*this, exists) == kSymbolDone ? Tsrn::eOk : Tsrn::eInvalidInput;
}

Tsrn::ErrorStatus TsFwOffsetSection::updateSectionSymbol()
{
    // Nothing to follow without a live symbol.
    if (gSymbolMaker == nullptr || sectionSymbol().isNull() || sectionSymbol().isErased())
        return Tsrn::eOk;
    return gSymbolMaker(*this, true) == kSymbolDone ? Tsrn::eOk : Tsrn::eInvalidInput;
}

bool TsFwOffsetSection::editSectionSymbol()
{
    link().showForEditing(objectId());
    return true;
}
