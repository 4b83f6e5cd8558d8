// The common control classes: registered as the library is loaded, as a
// dialog template may name them before any call reaches the library.
#include "platform/comctl/comctl.h"
#include "platform/user/internal.h"
#include "win/commctrl.h"

namespace t65::user {
namespace {

bool RegisterCommonClasses() {
  RegisterSystemClass(UPDOWN_CLASSW, UpDownProc, sizeof(void*));
  RegisterSystemClass(TRACKBAR_CLASSW, TrackbarProc, sizeof(void*));
  RegisterSystemClass(PROGRESS_CLASSW, ProgressProc, sizeof(void*));
  RegisterSystemClass(WC_LISTVIEWW, ListViewProc, sizeof(void*));
  RegisterSystemClass(WC_TABCONTROLW, TabProc, sizeof(void*));
  return true;
}

const bool g_registered = RegisterCommonClasses();

}  // namespace
}  // namespace t65::user

// The classes exist from the library's load on; the calls only make sure a
// program that names no other function of the library still loads it.
void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  return picce && picce->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
