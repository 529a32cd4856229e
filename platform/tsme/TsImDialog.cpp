/*
 * Runs modal dialogs without windows by letting a runner play the user. doModal drops old
 * bindings, lets onInitDialog bind the controls, opens the dialog and hands it to the runner, by
 * default one that reads queued script lines. Runner and doModal communicate through the dialog's
 * open flag and result, which endDialog sets. The runner pointer is shared by all dialogs.
 */
#include <tsme/TsImControl.h>
#include <tsme/TsImDialog.h>

#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cctype>

namespace {
// The host's own runner: the queued "@dialog" lines of the script, in order,
// until one closes the dialog. A line the dialog cannot take cancels it and
// drops the lines meant for it.
void scriptRunner(TsImDialog& dialog)
{
    TsRnInput& in = TsRnInput::instance();
    const std::string name = dialog.name();
    // Each caller returns right after this, so no further line reaches the dialog even if an
    // onCancel override leaves it open; doModal then cancels it once more.
    auto refuse = [&](const std::string& line, const std::string& why) {
        tsutPrintf("\n[dialog] refused: %s (%s)", line.c_str(), why.c_str());
        in.dropDialogLinesToClose();
        dialog.onCancel();
    };
    std::string line;
    while (dialog.isOpen()) {
        if (!in.takeDialogLine(line)) {
            tsutPrintf("\n[dialog] %s cancelled: no directive", name.c_str());
            dialog.onCancel();
            return;
        }
        std::string verb = line.substr(0, line.find_first_of(" \t"));
        // The cast to unsigned char matters because tolower is undefined for negative char values.
        for (char& c : verb)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (verb == "ok" || verb == "cancel") {
            if (verb == "ok")
                dialog.onOk();
            else
                dialog.onCancel();
            // An onOk or onCancel override may keep the dialog open; the loop then goes on with
            // the next line and reports no closing.
            if (!dialog.isOpen())
                tsutPrintf("\n[dialog] %s closed %s", name.c_str(), verb == "ok" ? "OK" : "Cancel");
            continue;
        }
        if (verb != "set") {
            std::string rest = line.substr(verb.size());
            const std::size_t a = rest.find_first_not_of(" \t");
            rest = a == std::string::npos ? std::string() : rest.substr(a);
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
                rest.pop_back();
            std::string why;
            if (!dialog.onDirective(verb, rest, why)) {
                refuse(line, why);
                return;
            }
            continue;
        }
        std::string tile, value;
        {
            // Position 3 is just past "set". For "set width 12 " a is 4, b is 9 and c is 10,
            // giving tile "width" and, once the trailing blank is cut, value "12". Blanks inside
            // the value stay, and a missing value is passed on as empty.
            const std::size_t a = line.find_first_not_of(" \t", 3);
            const std::size_t b = a == std::string::npos ? a : line.find_first_of(" \t", a);
            if (a != std::string::npos)
                tile = line.substr(a, b == std::string::npos ? std::string::npos : b - a);
            const std::size_t c = b == std::string::npos ? b : line.find_first_not_of(" \t", b);
            if (c != std::string::npos)
                value = line.substr(c);
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
                value.pop_back();
        }
        TsImControl* control = tile.empty() ? nullptr : dialog.controlFor(tile);
        std::string why;
        if (control == nullptr) {
            refuse(line, "no tile '" + tile + "'");
            return;
        }
        // Checked here to get the reason for the message, which setValue would discard. The value
        // is stored before firing so that the action routine can already read it from the control.
        if (!control->acceptsValue(value, why)) {
            refuse(line, why);
            return;
        }
        control->setValue(value);
        control->fire(value);
    }
}

TsImDialog::Runner gRunner = &scriptRunner;
} // namespace

void TsImDialog::setRunner(Runner runner) { gRunner = runner; }

int TsImDialog::messageBox(const std::string& text)
{
    tsutPrintf("\n[dialog] message: %s", text.c_str());
    std::string line;
    // The answer comes from the same queue the runner reads, so it must directly follow the line
    // whose action showed the box. A refused line is used up too.
    if (!TsRnInput::instance().takeDialogLine(line)) {
        tsutPrintf("\n[dialog] message answered Cancel: no directive");
        return 0;
    }
    std::string verb = line.substr(0, line.find_first_of(" \t"));
    for (char& c : verb)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (verb == "ok" || verb == "cancel")
        return verb == "ok" ? 1 : 0;
    tsutPrintf("\n[dialog] refused: %s (a message box is open)", line.c_str());
    return 0;
}

int TsImDialog::doModal()
{
    // Bindings do not survive from one run to the next, so onInitDialog must initialise the
    // controls each time.
    mControls.clear();
    mResult = 0;
    if (!onInitDialog())
        return 0;
    mOpen = true;
    tsutPrintf("\n[dialog] %s opened", name().c_str());
    if (gRunner != nullptr)
        gRunner(*this);
    if (mOpen)
        onCancel(); // a runner that leaves it open, or none: the user never answered
    mOpen = false;
    return mResult;
}

TsImControl* TsImDialog::controlFor(const std::string& key) const
{
    for (TsImControl* c : mControls)
        if (c->key() == key)
            return c;
    return nullptr;
}

void TsImDialog::bindControl(TsImControl* control)
{
    if (control == nullptr)
        return;
    // Keeps one control per key: binding again replaces the earlier entry. The list holds plain
    // pointers and reads their keys, so bound controls must outlive their use by the dialog.
    mControls.erase(std::remove_if(mControls.begin(), mControls.end(),
                                   [&](TsImControl* c) { return c == control || c->key() == control->key(); }),
                    mControls.end());
    mControls.push_back(control);
}
