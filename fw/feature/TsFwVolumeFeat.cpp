#include "feature/TsFwVolumeFeat.h"

FW_DEFINE_RUNTIME(TsFwVolumeFeat, TsFwConstructionFeat)

TsFwVolumeFeat::TsFwVolumeFeat() = default;

TsFwVolumeFeat::TsFwVolumeFeat(const DbRef__TsFwPart& part, bool install) : TsFwConstructionFeat(part, install) {}

TsFwVolumeFeat::~TsFwVolumeFeat() = default;
