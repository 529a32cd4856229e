#pragma once
// A control with a context menu the script can choose from ("@dialog popup ID ITEM").
#include <string>

class CScriptPopup {
public:
    virtual ~CScriptPopup() = default;
    // The item chosen; false with the reason when the menu has no such item.
    virtual bool scriptPopup(const std::string& item, std::string& why) = 0;
};
