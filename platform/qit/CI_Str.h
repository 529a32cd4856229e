#pragma once
// The toolkit's text: what a field holds or a command prints.
#include <string>

class CI_Str {
public:
    CI_Str() = default;
    CI_Str(const char* text) : mText(text != nullptr ? text : "") {}
    CI_Str(std::string text) : mText(std::move(text)) {}

    const char* c_str() const { return mText.c_str(); }
    const std::string& str() const { return mText; }
    int length() const { return static_cast<int>(mText.size()); }
    // True for an empty text and for one of blanks only (spaces, tabs, line ends).
    bool isBlank() const;

private:
    std::string mText;
};
