/*
 * Keeps the menu item names that each rule governs as plain text and hands them out either raw or
 * split into structured lines. A rule number selects one of six string constants; parse() breaks
 * that text at newlines, colons, slashes and commas into Line records. lines() does this for all
 * six texts on its first call and serves the stored results from then on, so editing a constant is
 * enough to change a rule. A number outside the enum gives empty text or an empty list, not an
 * error.
 */
#include "FwMenuItemLists.h"

#include <array>
#include <sstream>

namespace FwMenuItemLists {
namespace {

// Text for ActivePart. Adjacent literals join into one string, so the \n ending each row is what
// separates the lines. Without it, the next row's popup would be read as part of the last item
// name, since parse() cuts only at the first colon.
const char* const kList1 =
    "ID_PartPop: ID_2dconPop, ID_SkFeatPop, ID_PlFeatPop, ID_edfeat, ID_copyfeat, ID_ROfeat, ID_delfeat, ID_FtSuppPop, ID_updatep, ID_visible\n"
    "ID_PartPop / ID_PPartPop: ID_listpart, ID_kvreplay, ID_partprop, ID_mkbase\n"
    "ID_PartPop / ID_SkchPop: ID_re_solve, ID_append, ID_breakln, ID_cutline, ID_splitline, ID_cpysk, ID_3dedge, ID_3dhelix\n"
    "ID_PartPop / ID_dimsning: ID_addim, ID_moddim\n"
    "ID_DrawPop: ID_updatep\n"
    "ID_AnnotPop / ID_DimEdit: ID_moddim\n"
    "ID_PDefPop: ID_2dconPop, ID_PlFeatPop, ID_FtPop\n"
    "ID_PDefPop / ID_PPartPop: ID_kvreplay, ID_partprop\n"
    "ID_PDefPop / ID_SkchPop: ID_re_solve, ID_append, ID_breakln, ID_cutline, ID_splitline, ID_cpysk, ID_3dedge, ID_3dhelix\n"
    "ID_PDefPop / ID_dimsning: ID_addim, ID_moddim\n"
    "ID_PDefPop / ID_SkWkPop: ID_Kvextrude, ID_Kvrevolve, ID_sweep, ID_Kvrib, ID_Kvbend, ID_Kvloft, ID_Kvfacespl\n"
    "ID_DDEFPop: ID_updatep\n"
    "ID_NDEFPop / ID_DimEdit: ID_moddim\n";

// Text for SketchPlane. Its first row parses to popup "ID_PartPop", an empty item and the single
// name "ID_copyfeat"; the second has the same popup but item "ID_SkchPop".
const char* const kList2 =
    "ID_PartPop: ID_copyfeat\n"
    "ID_PartPop / ID_SkchPop: ID_3dhelix\n"
    "ID_PDefPop / ID_FtPop: ID_copyfeat\n";

// Text for FeatureEdit. One popup may head several rows, as ID_PartPop does four times here;
// parse() does not merge them, so a reader of the result must go through all the lines to collect
// a popup's items.
const char* const kList3 =
    "ID_SurfPop: ID_Vis\n"
    "ID_PartPop: ID_skpln, ID_2dconPop, ID_SkFeatPop, ID_PlFeatPop, ID_WkFeatPop, ID_copyfeat, ID_ROfeat, ID_delfeat, ID_FtSuppPop\n"
    "ID_PartPop / ID_PPartPop: ID_newpart, ID_convsolid, ID_actpart, ID_instance, ID_kvcopyp, ID_kvmirror, ID_kvPartatt, ID_CopyIn, ID_CopyOut, ID_kvreplay, ID_partprop, ID_mkbase\n"
    "ID_PartPop / ID_SkchPop: ID_1profile, ID_re_solve, ID_append, ID_profile, ID_path, ID_breakln, ID_cutline, ID_splitline, ID_textsketch, ID_cpysk, ID_HiliteSk, ID_Proj2Pln, ID_3dedge, ID_3dhelix, ID_3dpipe, ID_3dspline\n"
    "ID_PartPop / ID_dimsning: ID_addim, ID_moddim\n"
    "ID_AssmPop: ID_AssmCatlog, ID_3dManip, ID_AssmConst, ID_kvAssemble, ID_kvAssmVis\n"
    "ID_AssmPop / ID_AssmComp: ID_kvNew, ID_kvAttachRef, ID_kvTarget, ID_instance, ID_CopyA, ID_kvPattDef, ID_kvAssign, ID_CopyIn, ID_CopyOut, ID_kvReplace, ID_kvWhereUsed, ID_kvListAssm, ID_kvAudit, ID_kvRefresh\n"
    "ID_ADefPop / ID_AssmComp: ID_kvPattDef, ID_kvAssign\n"
    "ID_AssmPop / ID_AssmQuery: ID_kvMassProp, ID_kvInterfere\n"
    "ID_AssmPop / ID_AssmScene: ID_kvNewScene, ID_asact\n"
    "ID_TbodyPop: ID_TbodyCat, ID_3dManip, ID_ToolConst, ID_UpdPos, ID_VISTool\n"
    "ID_TbodyPop / ID_ToolSPop: ID_NewTbod, ID_kvAttachRef, ID_ActTbod, ID_PartInst, ID_CopyA, ID_CpyInTbody, ID_CpyOtTbody, ID_kvReplace, ID_WhereTbody, ID_ListTbody, ID_TbodAudit\n"
    "ID_TbodyPop / ID_ToolQuery: ID_TbodIntf\n"
    "ID_DrawPop: ID_crview, ID_multview, ID_mvview, ID_cpview, ID_delview, ID_dwgout\n"
    "ID_DDEFPop: ID_mvview, ID_cpview, ID_delview\n"
    "ID_AnnotPop / ID_DimEdit: ID_moddim\n";

// Text for SketchEdit. Much of it matches the FeatureEdit text, but the two are separate: this one
// has ID_edfeat and leaves out ID_2dconPop, ID_re_solve and ID_append, for instance. A name
// changed in one has to be checked in the other.
const char* const kList4 =
    "ID_SurfPop: ID_Vis\n"
    "ID_PartPop: ID_skpln, ID_SkFeatPop, ID_PlFeatPop, ID_WkFeatPop, ID_edfeat, ID_copyfeat, ID_ROfeat, ID_delfeat, ID_FtSuppPop\n"
    "ID_PartPop / ID_PPartPop: ID_newpart, ID_convsolid, ID_actpart, ID_instance, ID_kvcopyp, ID_kvPartatt, ID_CopyIn, ID_CopyOut, ID_kvreplay, ID_partprop, ID_mkbase\n"
    "ID_PartPop / ID_SkchPop: ID_1profile, ID_profile, ID_path, ID_breakln, ID_cutline, ID_splitline, ID_textsketch, ID_cpysk, ID_HiliteSk, ID_Proj2Pln, ID_3dedge, ID_3dhelix, ID_3dpipe, ID_3dspline\n"
    "ID_AssmPop: ID_AssmCatlog, ID_3dManip, ID_AssmConst, ID_kvAssemble, ID_kvAssmVis\n"
    "ID_AssmPop / ID_AssmComp: ID_kvNew, ID_kvAttachRef, ID_kvTarget, ID_instance, ID_CopyA, ID_kvPattDef, ID_kvAssign, ID_CopyIn, ID_CopyOut, ID_kvReplace, ID_kvWhereUsed, ID_kvListAssm, ID_kvAudit, ID_kvRefresh\n"
    "ID_ADefPop / ID_AssmComp: ID_kvPattDef, ID_kvAssign\n"
    "ID_AssmPop / ID_AssmQuery: ID_kvMassProp, ID_kvInterfere\n"
    "ID_AssmPop / ID_AssmScene: ID_kvNewScene, ID_asact\n"
    "ID_TbodyPop: ID_TbodyCat, ID_3dManip, ID_ToolConst, ID_UpdPos, ID_VISTool\n"
    "ID_TbodyPop / ID_ToolSPop: ID_NewTbod, ID_kvAttachRef, ID_ActTbod, ID_PartInst, ID_CopyA, ID_CpyInTbody, ID_CpyOtTbody, ID_kvReplace, ID_WhereTbody, ID_ListTbody, ID_TbodAudit\n"
    "ID_TbodyPop / ID_ToolQuery: ID_TbodIntf\n"
    "ID_DrawPop: ID_crview, ID_multview\n";

// Text for XrefEdit. Names starting with p_ or m_ are handled like the ID_ ones, as parse() gives
// no meaning to prefixes. The last row yields popup "ID_Cont2dPop", item "m_shaft" and eight
// names.
const char* const kList5 =
    "ID_PartPop / ID_SkchPop: ID_cutline\n"
    "ID_AssmPop: ID_3dManip, ID_AssmScene, ID_AssmXViews, ID_kvUpScene, ID_kvVisScene, ID_ScOpts\n"
    "ID_AssmPop / ID_AssmComp: ID_kvPattDef\n"
    "ID_TbodyPop: ID_3dManip\n"
    "ID_DrawPop: ID_crview, ID_multview, ID_NewLayout, ID_edview, ID_mvview, ID_cpview, ID_delview, ID_dwglist, ID_dwgout, ID_UpdLayout, ID_UpdView, ID_updatep, ID_DrwPar, ID_dwgvis1, ID_DwgOpts\n"
    "ID_AnnotPop: ID_Symbols, ID_PLTPop, ID_AnnotOpt\n"
    "ID_ADefPop: ID_3dManip, ID_kvNewScene, ID_asact\n"
    "ID_ADefPop / ID_AssmComp: ID_kvPattDef, ID_kvAssign\n"
    "ID_TDefPop: ID_3dManip\n"
    "ID_Cont2dPop: p_kvstdplib, p_kvscrewcon, m_fasteners, m_kvdrillbus, p_kvshaft2d, p_kvstlshap, p_kvstdprep\n"
    "ID_Cont2dPop / m_shaft: p_kvrolbear, p_kvplbear, p_kvshaftkey, p_kvgroove, p_kvseals, p_kvshimring, p_kvshaftlnut, p_kvadjrings\n";

// Text for UpdateFailure. ID_SkchPop stands here among the popup's own items, so the rule names
// the submenu entry itself; a "Popup / Item" row would name the entries inside it instead.
const char* const kList6 =
    "ID_SurfPop: ID_Vis\n"
    "ID_PartPop: ID_skpln, ID_SkchPop, ID_2dconPop, ID_param, ID_SkFeatPop, ID_PlFeatPop, ID_WkFeatPop, ID_edfeat, ID_copyfeat, ID_ROfeat\n"
    "ID_PartPop / ID_PPartPop: ID_newpart, ID_convsolid, ID_actpart, ID_instance, ID_kvcopyp, ID_kvPartatt, ID_CopyIn, ID_CopyOut, ID_kvreplay, ID_partprop, ID_mkbase\n"
    "ID_PartPop / ID_dimsning: ID_addim, ID_moddim\n"
    "ID_PartPop / ID_FtSuppPop: ID_UnsupFeat, ID_UnsupTyp\n"
    "ID_AssmPop: ID_AssmCatlog, ID_3dManip, ID_AssmConst, ID_kvAssemble, ID_kvAssmVis\n"
    "ID_AssmPop / ID_AssmComp: ID_kvNew, ID_kvAttachRef, ID_kvTarget, ID_instance, ID_CopyA, ID_kvPattDef, ID_kvAssign, ID_CopyIn, ID_CopyOut, ID_kvReplace, ID_kvWhereUsed, ID_kvListAssm, ID_kvAudit\n"
    "ID_ADefPop / ID_AssmComp: ID_kvPattDef, ID_kvAssign\n"
    "ID_AssmPop / ID_AssmQuery: ID_kvMassProp, ID_kvInterfere\n"
    "ID_AssmPop / ID_AssmScene: ID_kvNewScene, ID_asact\n"
    "ID_TbodyPop: ID_TbodyCat, ID_3dManip, ID_ToolConst, ID_UpdPos, ID_VISTool\n"
    "ID_TbodyPop / ID_ToolSPop: ID_NewTbod, ID_kvAttachRef, ID_ActTbod, ID_PartInst, ID_CopyA, ID_CpyInTbody, ID_CpyOtTbody, ID_kvReplace, ID_WhereTbody, ID_ListTbody, ID_TbodAudit\n"
    "ID_TbodyPop / ID_ToolQuery: ID_TbodIntf\n"
    "ID_AnnotPop / ID_DimEdit: ID_moddim\n";

// Strips spaces, and no other white space, from both ends. For " ID_x " b is 1 and e is 4, giving
// substr(1, 4). A string of spaces only must be caught first, because substr() throws when its
// start is npos.
std::string trimmed(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(' ');
    const std::size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Makes one Line per row that has a colon, in text order; empty text gives an empty vector.
std::vector<Line> parse(const char* text)
{
    std::vector<Line> out;
    std::stringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::size_t colon = raw.find(':');
        // A row without a colon has no popup to belong to and is dropped, so blank rows do no
        // harm.
        if (colon == std::string::npos)
            continue;
        Line line;
        const std::string head = raw.substr(0, colon);
        const std::size_t slash = head.find('/');
        // With no slash, slash is npos and substr(0, npos) takes the whole head, so this one
        // expression covers both row forms. "ID_PartPop / ID_addim" would be cut at index 11 and
        // the space left before the slash trimmed off.
        line.popup = trimmed(head.substr(0, slash));
        if (slash != std::string::npos)
            line.item = trimmed(head.substr(slash + 1));
        std::stringstream names(raw.substr(colon + 1));
        std::string name;
        // Names keep their written order. A doubled comma would add an empty name, while a comma
        // at the end of a row adds none.
        while (std::getline(names, name, ','))
            line.items.push_back(trimmed(name));
        out.push_back(std::move(line));
    }
    return out;
}

} // namespace

// Returns a pointer to constant text that stays valid for the whole run; it is never null, so
// parse() can take it directly.
const char* text(Rule rule)
{
    // The order here must follow the Rule enum. Rules count from 1 and the array from 0, so
    // FeatureEdit, which is 3, reads index 2, kList3.
    static const std::array<const char*, 6> kTexts = {kList1, kList2, kList3, kList4, kList5, kList6};
    return rule >= ActivePart && rule <= UpdateFailure ? kTexts[static_cast<std::size_t>(rule - 1)] : "";
}

// The reference stays valid for the life of the process, and the vectors behind it do not change
// after the first call builds them.
const std::vector<Line>& lines(Rule rule)
{
    // Slot 0 is an empty list, so a rule indexes this array directly, without the shift by one
    // that text() needs. A new rule needs an entry here, one in kTexts and a wider range check in
    // both functions.
    static const std::array<std::vector<Line>, 7> kLines = {
        std::vector<Line>(),    parse(text(ActivePart)), parse(text(SketchPlane)), parse(text(FeatureEdit)),
        parse(text(SketchEdit)), parse(text(XrefEdit)),  parse(text(UpdateFailure))};
    // Unknown rules are sent to the empty slot 0, which gives them a lasting object to refer to.
    return kLines[rule >= ActivePart && rule <= UpdateFailure ? static_cast<std::size_t>(rule) : 0];
}

} // namespace FwMenuItemLists
