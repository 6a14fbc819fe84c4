#pragma once
// The message dialog and the general error box on Windows, built from our
// own window rather than MessageBoxW, which cannot label its buttons, order
// them, or answer Escape and the close box as the program needs:
// title by type, the system icon, buttons in the order はい(&Y) いいえ(&N)
// OK ｷｬﾝｾﾙ, OK the default button if present (else Yes), Escape answering
// Cancel, else No, else OK, and the close box answering Cancel. Every other
// window of the program is disabled while it is open; timer ticks go on.
//
//   auto answer = ui::win32::RunMessageDialog(text, MsgType::Confirmation, mbYes | mbNo);
#include <windows.h>

#include <functional>
#include <string>

#include "platform/platform.h"

namespace ui::win32 {

// Shows the dialog and runs its loop until it is answered.
platform::ModalResult RunMessageDialog(const std::string& text, platform::MsgType type, unsigned buttons);
// The application's general error box: caption given, stop icon, one OK.
void RunErrorBox(const std::string& text, const std::string& caption);

// Called with each dialog window once it is shown (tests send it input).
extern std::function<void(HWND)> on_dialog_shown;

// Title of a dialog of this type (CP932).
std::string DialogTitle(platform::MsgType type);

}  // namespace ui::win32
