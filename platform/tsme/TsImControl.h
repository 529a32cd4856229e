#pragma once
// A control of an engine-library dialog, bound to one tile of the dialog by
// its key. The host has no dialog windows: a control keeps its tile key and
// its action routine, and the host (or a test) fires the action with a
// callback packet as a dialog would when the user acts on the tile. A
// control that was never initialised on a tile refuses to fire.
#include <string>

class TsImDialog;
class TsImControl;

// What the host hands an action routine: the tile acted on (empty when the
// call names no tile), the value the tile holds and the control as client data.
struct TsImCallbackPacket {
    TsImDialog* dialog = nullptr;
    std::string tile;
    std::string value;
    TsImControl* clientData = nullptr;
};

using TsImTileAction = void (*)(TsImCallbackPacket* packet);

class TsImControl {
public:
    virtual ~TsImControl() = default;

    // Binds the control to the tile `key` of the dialog; false for an empty key.
    bool initControl(TsImDialog* dialog, const char* key, int flags);
    // The routine the host calls when the user acts on the tile.
    void actionTile(TsImTileAction action) { mAction = action; }

    const std::string& key() const { return mKey; }
    TsImDialog* dialog() const { return mDialog; }
    TsImTileAction action() const { return mAction; }
    // Calls the action as the host does for the user's act on the tile (no
    // tile named when `namesTile` is false); false without a tile or action.
    bool fire(const std::string& value, bool namesTile = true);

    // The tile's value; a numeric tile (a slider) takes only whole numbers
    // within its range.
    const std::string& value() const { return mValue; }
    void setRange(int low, int high)
    {
        mNumeric = true;
        mLow = low;
        mHigh = high;
    }
    bool isNumeric() const { return mNumeric; }
    // False with the reason when the tile cannot hold the value.
    bool acceptsValue(const std::string& value, std::string& why) const;
    bool setValue(const std::string& value);
    int intValue() const;

private:
    std::string mValue;
    bool mNumeric = false;
    int mLow = 0, mHigh = 0;
    TsImDialog* mDialog = nullptr;
    std::string mKey;
    TsImTileAction mAction = nullptr;
};
