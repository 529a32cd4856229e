#pragma once
// What the operations use of the annotations: attaching one they made, so that
// api_clear_annotations finds it again.
#include <gkr/annotation.h>

void gkr_annotate_by_operation(ENTITY* about, ANNOTATION* annotation);
