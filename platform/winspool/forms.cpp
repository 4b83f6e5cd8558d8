// Forms of the spooler.
#include <cstring>

#include "client.h"

using namespace t65::spooler;
using namespace t65::spooler::client;

BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return Guarded<BOOL>(FALSE, [&] {
    // pcReturned is zeroed first so that it reads 0 on every later failure.
    if (!pcbNeeded || !pcReturned) return Result(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    std::vector<BYTE> body;
    wire::Reader in;
    DWORD error = CallOnHandle(
        hPrinter, wire::Request::EnumForms, [&](wire::Writer& w) { w.U32(Level); }, body, in);
    if (error != ERROR_SUCCESS) return Result(error);
    // 8 * 4 is the smallest size of one form on the wire: its name's count and seven 32-bit
    // numbers. It bounds how many forms the body can hold.
    std::vector<FormRecord> forms(in.Count(8 * 4));
    for (auto& f : forms) f = ReadForm(in);
    // One check after all reads catches a short or malformed body anywhere in the list.
    if (!in.Ok()) return Result(ERROR_INVALID_DATA);

    // Records form an array at the buffer's start, and the names follow it. With a null buffer the
    // lambda only measures.
    auto pack = [&](BYTE* buffer) {
      Packer packer(buffer, forms.size() * sizeof(FORM_INFO_1W));
      for (size_t i = 0; i < forms.size(); ++i) {
        FORM_INFO_1W info{};
        info.Flags = forms[i].flags;
        info.pName = packer.String(forms[i].name);
        info.Size = {forms[i].width, forms[i].length};
        info.ImageableArea = {forms[i].left, forms[i].top, forms[i].right, forms[i].bottom};
        if (buffer) std::memcpy(buffer + i * sizeof info, &info, sizeof info);
      }
      return packer.Used();
    };
    // Measured first, so the needed size is reported before anything is written.
    if (!CheckFits(pack(nullptr), cbBuf, pcbNeeded)) return FALSE;
    if (!pForm) return Result(ERROR_INVALID_PARAMETER);
    pack(pForm);
    *pcReturned = static_cast<DWORD>(forms.size());
    return Result(ERROR_SUCCESS);
  });
}
