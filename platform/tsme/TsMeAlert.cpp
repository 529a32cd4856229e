#include "TsMeAlert.h"

#include <tsrn/TsEdInput.h>

#include <string>

int TsMe::vmekAlert(const char* text) { return tsedAlert(text != nullptr ? text : ""); }

int TsMe::assertDlg(const char* source, int line, const char* text)
{
    const std::string shown =
        std::string(source != nullptr ? source : "") + "(" + std::to_string(line) + "): " + (text != nullptr ? text : "");
    return tsedAlert(shown.c_str());
}
