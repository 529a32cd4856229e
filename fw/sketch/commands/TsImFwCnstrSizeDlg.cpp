/*
 * Carries one number through a dialog run: the initial value in mValue goes to the slider and the
 * preview, slider moves redraw only the preview, and OK reads the slider back into mValue. mStatus
 * starts as cancelled and only onOk clears it, so closing the dialog by another way yields no
 * size.
 */
#include "sketch/commands/TsImFwCnstrSizeDlg.h"

namespace {
constexpr int kMinSize = 1, kMaxSize = 19;
}

TsImFwCnstrSizeDlg::TsImFwCnstrSizeDlg(const char* dclFile) : TsImDialog(dclFile) {}

bool TsImFwCnstrSizeDlg::onInitDialog()
{
    if (!TsImDialog::onInitDialog())
        return false;
    mSlider.initControl(this, "consize_slider", 0);
    mSlider.actionTile(&TsImFwCnstrSizeDlg::onSliderChanged);
    mSlider.setRange(kMinSize, kMaxSize);
    mSlider.setValue(std::to_string(mValue));
    mImage.init(this, "consize_image");
    drawCnstr(mValue);
    return true;
}

void TsImFwCnstrSizeDlg::onSliderChanged(TsImCallbackPacket* packet)
{
    // A null packet gives no dialog, and so does one of another class, through the cast.
    auto* dialog = packet != nullptr ? dynamic_cast<TsImFwCnstrSizeDlg*>(packet->dialog) : nullptr;
    if (dialog != nullptr)
        dialog->drawCnstr(dialog->mSlider.intValue());
}

void TsImFwCnstrSizeDlg::onOk()
{
    mValue = mSlider.intValue();
    mStatus = 0;
    endDialog(1);
}

void TsImFwCnstrSizeDlg::onCancel()
{
    TsImDialog::onCancel();
    mStatus = static_cast<int>(Fw::eCancelled);
}

Fw::Status TsImFwCnstrSizeDlg::returnValues(int& size) const
{
    if (mStatus != 0)
        return Fw::eCancelled;
    size = mValue;
    return Fw::eOk;
}
