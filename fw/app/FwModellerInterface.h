#pragma once
// Free functions that reach across the modeller's classes.
#include "part/TsFwPartInstance.h"

#include <tsme/DbRef.h>

class TsFwPart;

namespace FwModellerInterface {
// Some occurrence of a local part of the current drawing: a part placed in
// model space first, else the first part reached through block references.
// 1 found, 0 not.
int findAnyPartInst(TsFwPartInstance& instance);
// Some occurrence of the part: itself when it lies in model space, else the
// first chain of block references from model space down to its block.
int findAnyPartInst(const DbRef<TsFwPart>& part, TsFwPartInstance& instance);
} // namespace FwModellerInterface
