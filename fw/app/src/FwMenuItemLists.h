#pragma once
// The product's menu items each menu-state rule governs. A list is lines
// "Popup: Item, Item" (items of a popup) and "Popup / Item: Item, Item"
// (items of the submenu of a popup's item).
#include <string>
#include <vector>

namespace FwMenuItemLists {

enum Rule { ActivePart = 1, SketchPlane, FeatureEdit, SketchEdit, XrefEdit, UpdateFailure };

struct Line {
    std::string popup;
    std::string item; // empty: the items are the popup's own
    std::vector<std::string> items;
};

// The lines of a rule's list, in order; empty for an unknown rule.
const std::vector<Line>& lines(Rule rule);
// The text the lines were read from.
const char* text(Rule rule);

} // namespace FwMenuItemLists
