#pragma once
// KVDRAFT: a face draft of picked faces of the active part about a draft plane, or about
// picked edges of each face; and the draft's angle and pull direction asked at the
// command line, which the face-draft edit (KVEDITFEAT Options) asks the same way.
class TsEdCommandStack;
class TsFwFaceTaperTraits;

void registerKvDraft(TsEdCommandStack* stack, const char* group);

// The angle (its text offered on Enter, checked in the part's scope) and the flip of
// the pull direction asked into the traits; 0 when answered, 5014 on cancel.
int askDraftSettings(TsFwFaceTaperTraits& traits);
// The face-draft edit: "Keep" or "Change" the draft plane (picked as KVDRAFT picks it for
// the draft's type), then the angle and the flip; 0 when answered, 5014 on cancel.
int askDraftEdit(TsFwFaceTaperTraits& traits);
