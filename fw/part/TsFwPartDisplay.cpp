// Hiding and showing a part.
#include "part/TsFwPart.h"

namespace {
// The part's entity goes with its work points, axes and planes; cosmetic
// threads keep their own visibility.
void setShown(TsFwPart* part, bool shown)
{
    part->assertWriteEnabled();
    const TsDb::Visibility v = shown ? TsDb::kVisible : TsDb::kInvisible;
    part->setVisibility(v, true);
    // Frozen layers are the caller's to report: the entity shows what it can.
    part->setWorkPointVisibility(v);
    part->setWorkAxisVisibility(v);
    part->setWorkPlaneVisibility(v);
    part->draw();
}
} // namespace

void TsFwPart::blank() { setShown(this, false); }
void TsFwPart::unblank() { setShown(this, true); }
