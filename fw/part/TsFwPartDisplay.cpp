// Hiding and showing a part.
#include "part/TsFwPart.h"

namespace {
void setShown(TsFwPart* part, bool shown)
{
    part->assertWriteEnabled();
    part->setVisibility(shown ? TsDb::kVisible : TsDb::kInvisible, true);
    part->draw();
}
} // namespace

void TsFwPart::blank() { setShown(this, false); }
void TsFwPart::unblank() { setShown(this, true); }
