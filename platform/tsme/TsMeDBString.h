/*
 * A value wrapper over std::string that turns a null C string into empty text, so c_str() never
 * gives null. Its constructors convert implicitly, which lets += and == take literals. Lengths
 * count bytes, not characters.
 */
#pragma once
#include <string>

// The engine library's string value (texts handed between modules).
class TsMeDBString {
public:
    TsMeDBString() = default;
    TsMeDBString(const char* s) : mText(s != nullptr ? s : "") {}
    TsMeDBString(std::string s) : mText(std::move(s)) {}

    const char* c_str() const { return mText.c_str(); }
    const std::string& str() const { return mText; }
    bool isEmpty() const { return mText.empty(); }
    int length() const { return static_cast<int>(mText.size()); }
    TsMeDBString& operator+=(const TsMeDBString& o)
    {
        mText += o.mText;
        return *this;
    }
    bool operator==(const TsMeDBString& o) const { return mText == o.mText; }

private:
    std::string mText;
};
