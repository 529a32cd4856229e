#include "TsMeDataProvider.h"

TsMeDataProvider::~TsMeDataProvider() = default;
std::string TsMeDataProvider::genericName() const { return std::string(); }
bool TsMeDataProvider::isVariable(const std::string&) const { return false; }
std::string TsMeDataProvider::variableValue(const std::string&) const { return std::string(); }
void TsMeDataProvider::variableNames(std::vector<std::string>&) const {}
