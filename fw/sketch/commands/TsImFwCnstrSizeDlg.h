#pragma once
// The glyph size dialog "consize_dialog": a slider (tile "consize_slider", 1 to
// 19) and a preview of the size (tile "consize_image") that follows the slider.
#include "depmgr/FwStatus.h"
#include "sketch/commands/TsImImageCnstrSize.h"

#include <tsme/TsImDialog.h>

class TsImFwCnstrSizeDlg : public TsImDialog {
public:
    explicit TsImFwCnstrSizeDlg(const char* dclFile);
    ~TsImFwCnstrSizeDlg() override = default;
    TsImFwCnstrSizeDlg(const TsImFwCnstrSizeDlg&) = default;
    TsImFwCnstrSizeDlg& operator=(const TsImFwCnstrSizeDlg&) = default;

    std::string name() const override { return mName; }
    bool onInitDialog() override;
    void onOk() override;
    void onCancel() override;

    void initialValues(int size) { mValue = size; }
    // 0 and the size chosen after OK; 5014 after Cancel (size untouched).
    Fw::Status returnValues(int& size) const;
    void drawCnstr(int size) { mImage.drawCnstr(size); }
    const TsImImageCnstrSize& image() const { return mImage; }

private:
    static void onSliderChanged(TsImCallbackPacket* packet);

    std::string mName = "consize_dialog";
    int mStatus = static_cast<int>(Fw::eCancelled);
    TsImImageCnstrSize mImage;
    TsImControl mSlider;
    int mValue = 5;
};
