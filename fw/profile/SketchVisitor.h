#pragma once
// What a profile's wire and sheet queries hand their work to: the visitor is
// given the profile, builds kernel bodies of its chains and answers them as a
// list. Made by its caller for one query and destroyed afterwards.
class KlvxOpenProfile;
class TsFwSketchFeat;

class SketchVisitor {
public:
    virtual ~SketchVisitor() = default;
    virtual void visit(TsFwSketchFeat* sketch) = 0;
    // Clears the list (a kernel ENTITY_LIST) and appends the bodies made, which
    // the caller then owns.
    virtual void getResult(void* entityList) = 0;
    virtual void visit(KlvxOpenProfile* profile) = 0;
};
