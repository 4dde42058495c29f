// The base form and wave sounds.

#include "framework/graphics/prmControls.h"

#include "platform/toolkit/tkSound.h"

#include <filesystem>
#include <system_error>

// ---------------------------------------------------------------- TprmCustomForm

TprmCustomForm::TprmCustomForm() {
    TakeApplicationFont();
}

void TprmCustomForm::TakeApplicationFont() {
    if (TCustomControlHelper(*this).DesigningState()) return;
    // Setting ParentFont sends the parent-font notification: the form and
    // its controls take the application's font at once.
    SetParentFont(true);
}

void TprmCustomForm::Loaded() {
    TCustomForm::Loaded();
    TakeApplicationFont();
}

void TprmCustomForm::ChangeScale(Integer M, Integer D, bool DpiChange) {
    DoBeforeChangeScale(M, D, DpiChange);
    TCustomForm::ChangeScale(M, D, DpiChange);
}

// ---------------------------------------------------------------- sounds

namespace prmControls {

void Play(const std::string& FileName, bool Interrupt, bool Wait) {
    std::error_code error;
    // status() follows symbolic links; a dangling link is a missing file.
    if (FileName.empty() || !std::filesystem::is_regular_file(std::filesystem::status(FileName, error))) return;
    TSoundBackend& backend = tkSound::Backend();
    if (!Interrupt && backend.IsPlaying()) return;
    backend.Start(FileName);
    if (Wait) backend.WaitForEnd();
}

} // namespace prmControls
