// A printer configuration module for the printer DC tests: notes every
// document event the engine sends, with the job id of STARTDOCPOST, in the
// test program's job capture. A device named "Refuse CreateDC" or a document
// named "Refused" makes the PRE event fail.
#include <string>

#include "t65/platform.h"
#include "tests/support/jobcapture.h"
#include "win/winddiui.h"
#include "win/wingdi.h"

extern "C" __attribute__((visibility("default"))) int WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc,
                                                                              ULONG cbIn, PVOID pvIn, ULONG, PVOID) {
  std::string note = "DrvDocumentEvent " + std::to_string(iEsc);
  if (!hPrinter || (!hdc && iEsc != DOCUMENTEVENT_CREATEDCPRE)) note += " without handles";
  if (iEsc == DOCUMENTEVENT_STARTDOCPOST && cbIn == sizeof(LONG))
    note += " job " + std::to_string(*static_cast<LONG*>(pvIn));
  t65::test::jobcapture::Note(note);
  if (iEsc == DOCUMENTEVENT_CREATEDCPRE && cbIn == sizeof(DOCEVENT_CREATEDCPRE) &&
      std::u16string(static_cast<DOCEVENT_CREATEDCPRE*>(pvIn)->pszDevice) == u"Refuse CreateDC")
    return DOCUMENTEVENT_FAILURE;
  if (iEsc == DOCUMENTEVENT_STARTDOCPRE && std::u16string((*static_cast<DOCINFOW**>(pvIn))->lpszDocName) == u"Refused")
    return DOCUMENTEVENT_FAILURE;
  return DOCUMENTEVENT_SUCCESS;
}
