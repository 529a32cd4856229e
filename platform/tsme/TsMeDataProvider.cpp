/*
 * Gives the defaults of a provider that serves no key and stores nothing. getAttribute is put
 * together from hasAttribute, getData and isEditable, so a derived class that overrides those
 * three gets a matching getAttribute with them.
 */
#include "TsMeDataProvider.h"

TsMeDataProvider::~TsMeDataProvider() = default;
bool TsMeDataProvider::hasAttribute(const std::string&) const { return false; }
bool TsMeDataProvider::isEditable(const std::string&) const { return false; }
bool TsMeDataProvider::setData(const std::string&, const std::string&) { return false; }
std::string TsMeDataProvider::getData(const std::string&) const { return std::string(); }
bool TsMeDataProvider::getAttribute(const std::string& key, std::string& text, int& flag) const
{
    // Reset first, so a key not served leaves 0 and empty text rather than the caller's old
    // values.
    flag = 0;
    text.clear();
    if (!hasAttribute(key))
        return false;
    text = getData(key);
    flag = isEditable(key) ? 1 : 0;
    return true;
}
void TsMeDataProvider::listAttributes(std::vector<std::string>&) const {}
bool TsMeDataProvider::acceptNewData(const std::string&) { return false; }
bool TsMeDataProvider::getDefaultEquation(const std::string&, std::string& text) const
{
    text.clear();
    return false;
}
