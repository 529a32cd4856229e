#include "fwui_kvsketch.h"
#include "fwui_input.h"

#include "sketch/commands/FwAddConstraint.h"
#include "sketch/commands/FwConstraintGlyphs.h"
#include "sketch/commands/FwCopySketch.h"
#include "sketch/commands/FwDeleteConstraints.h"
#include "sketch/commands/FwShowConstraints.h"
#include "sketch/commands/FwFixPoint.h"
#include "sketch/commands/FwModifyDimension.h"
#include "sketch/commands/FwParametricDimension.h"
#include "sketch/commands/FwPartEdgePickLoop.h"
#include "sketch/commands/FwSketchCommand.h"
#include "sketch/commands/FwSplitLineCommand.h"
#include "sketch/commands/FwTextCommand.h"
#include "sketch/commands/FwWorkPointCommand.h"
#include "profile/FwPartEdgePick.h"

#include <tsrn/TsEdCommandStack.h>

namespace {
// KVPROFILE: the selected curves become a sketch of the active part.
void cmdKvProfile()
{
    onSketchTDS(true);
    fwui::failIfRefused("KVPROFILE");
}
// KVSKETCH: the same command under its older name.
void cmdKvSketch()
{
    onSketchTDS();
    fwui::failIfRefused("KVSKETCH");
}
// KV2DPATH: the selected curves of one chain become a 2D sweep path of the active part.
void cmdKv2dPath()
{
    onPathTDS();
    fwui::failIfRefused("KV2DPATH");
}
// KVSPLITLINE: the selected curves (or part edges only) become a split line of the active part.
void cmdKvSplitLine()
{
    onSplitLine();
    fwui::failIfRefused("KVSPLITLINE");
}

// KVCOPYSKETCH: a profile (Sketch) or the sketch of a feature (Feature) copied onto the
// current sketch plane with copies of its parameters, placed by its centre.
void cmdKvCopySketch()
{
    onCopySketch();
    fwui::failIfRefused("KVCOPYSKETCH");
}
// KVMODDIM: pick a sketch dimension, type its new value; the sketches follow.
void cmdKvModDim() { onModDimTDS(); }
// KVPARDIM: pick sketch curves, place a dimension, type its value; the sketch follows.
void cmdKvParDim() { onParDimTDS(); }
// KVTEXT: a text in a TrueType font becomes a text profile of the active part.
void cmdKvText()
{
    onTextProfileTDS();
    fwui::failIfRefused("KVTEXT");
}
// KVADDCON: pick sketch curves and constrain them (horizontal, parallel, mirror...).
void cmdKvAddCon() { onAddConstraint(); }
// KVFIXPT: pick a sketch line (its nearer end) or circle (its centre): the sketch's new fixed point.
void cmdKvFixPt() { fixPoint(); }
// KVSHOWCON: the constraint glyphs of a sketch: All, Select, or Next curve by curve.
void cmdKvShowCon() { onShowCon(); }
// KVDELCON: pick constraint glyphs to delete them (or All); Size sets KVCONDSPSZ.
void cmdKvDelCon() { onDelCon(); }
// KVCONGLYPHS: a sketch's glyphs as entities until the next KVCONGLYPHS (Off: none).
void cmdKvConGlyphs() { onConstraintGlyphs(); }
// KVWORKPT: a sketched work point of the active part at a picked location.
void cmdKvWorkPt()
{
    onWorkPointTDS();
    fwui::failIfRefused("KVWORKPT");
}
} // namespace

void registerKvSketch(TsEdCommandStack* stack, const char* group)
{
    // An open sketch is closed (or a split line extended) with edges picked here.
    FwProfile::setPartEdgePicker(&pickPartEdgesInModel);
    stack->addCommand(group, "KVPROFILE", "KVPROFILE", TsRx::kModal, &cmdKvProfile);
    stack->addCommand(group, "KVSKETCH", "KVSKETCH", TsRx::kModal, &cmdKvSketch);
    stack->addCommand(group, "KVMODDIM", "KVMODDIM", TsRx::kModal, &cmdKvModDim);
    stack->addCommand(group, "KV2DPATH", "KV2DPATH", TsRx::kModal, &cmdKv2dPath);
    stack->addCommand(group, "KVSPLITLINE", "KVSPLITLINE", TsRx::kModal, &cmdKvSplitLine);
    stack->addCommand(group, "KVCOPYSKETCH", "KVCOPYSKETCH", TsRx::kModal, &cmdKvCopySketch);
}

void registerKvParDim(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVPARDIM", "KVPARDIM", TsRx::kModal, &cmdKvParDim);
}

void registerKvText(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVTEXT", "KVTEXT", TsRx::kModal, &cmdKvText);
}

void registerKvAddCon(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVADDCON", "KVADDCON", TsRx::kModal, &cmdKvAddCon);
    stack->addCommand(group, "KVFIXPT", "KVFIXPT", TsRx::kModal, &cmdKvFixPt);
    stack->addCommand(group, "KVSHOWCON", "KVSHOWCON", TsRx::kModal, &cmdKvShowCon);
    stack->addCommand(group, "KVDELCON", "KVDELCON", TsRx::kModal, &cmdKvDelCon);
    stack->addCommand(group, "KVCONGLYPHS", "KVCONGLYPHS", TsRx::kModal, &cmdKvConGlyphs);
}

void registerKvWorkPt(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVWORKPT", "KVWORKPT", TsRx::kModal, &cmdKvWorkPt);
}
