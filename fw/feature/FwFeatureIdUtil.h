#pragma once
// Helpers shared by the feature-id classes: which filers carry ids, the name
// order of features, and the debug line output.
#include "feature/TsFwFeature.h"

#include <cstdio>

class TsDbDwgFiler;

namespace FwFeatureIds {
// Ids are filed for file, undo, id translation, deep clone and write-block clone.
bool filesIds(const TsDbDwgFiler* filer);
// Byte-wise (unsigned, case-sensitive) order of the two features' names: -1, 0 or 1.
// When either feature cannot be opened, *opened (if given) is false and the answer is 0.
int compareFeatureNames(const DbRef__TsFwFeature& a, const DbRef__TsFwFeature& b, bool* opened = nullptr);
// The feature's name, or null when the reference cannot be opened (null or erased).
bool featureName(const DbRef__TsFwFeature& f, std::string& name);
// True when the feature's class is exactly the named class.
bool featureIsExactly(const DbRef__TsFwFeature& f, const char* className);
// 1 when the feature's class is the named class or derives from it, 0 when it is
// not, -1 when the class cannot be told (a null, erased or unopenable reference).
int featureIsKindOf(const DbRef__TsFwFeature& f, const char* className);
// One line of a debug listing: to the kernel's debug output when a stream is given,
// else to the command line.
void printLine(FILE* fp, const char* line);
} // namespace FwFeatureIds
