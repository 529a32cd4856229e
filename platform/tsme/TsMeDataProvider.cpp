#include "TsMeDataProvider.h"

TsMeDataProvider::~TsMeDataProvider() = default;
bool TsMeDataProvider::isVariable(const std::string&) const { return false; }
std::string TsMeDataProvider::variableValue(const std::string&) const { return std::string(); }
void TsMeDataProvider::variableNames(std::vector<std::string>&) const {}
