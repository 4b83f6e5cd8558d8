// Form validation: settles CARD.Form, CARD.Size and the public paper fields
// so that they name one driver form.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "settings/fields.h"
#include "settings/form_store.h"
#include "settings/settings.h"
#include "win/kernel.h"

namespace t65::settings {

namespace {

// A driver form and a request whose sizes differ by no more than this on both axes count as the
// same form in Match's second stage.
constexpr LONG kSizeTolerance = 353;  // thousandths of a millimetre
// dmPaperSize 257 selects driver form 0, 258 selects form 1, and so on; values 1..256 select
// spooler forms by position, counting from 1.
constexpr int kFirstDriverPaper = 257;

struct FormListDeleter {
  void operator()(FORM_INFO_1W* p) const { LocalFree(p); }
};
using FormListPtr = std::unique_ptr<FORM_INFO_1W, FormListDeleter>;

// Either owns a list read from the form store, or borrows a caller's list and leaves owned empty,
// as FormMatchesItself does. At returns null for any index outside 0..count-1.
struct Forms {
  FormListPtr owned;
  const FORM_INFO_1W* list = nullptr;
  DWORD count = 0;
  bool Read(HANDLE hPrinter, FormList which) {
    owned.reset(GetFormList(hPrinter, which, &count));
    list = owned.get();
    return list != nullptr;
  }
  const FORM_INFO_1W* At(LONG i) const { return i >= 0 && static_cast<DWORD>(i) < count ? &list[i] : nullptr; }
};

struct Request {
  DWORD flags;
  WCHAR name[CCHFORMNAME + 1];
  SIZEL size;
  RECTL area;
};

Request RequestOf(const FORM_INFO_1W& f) {
  Request r{f.Flags, {}, f.Size, f.ImageableArea};
  if (f.pName) lstrcpynW(r.name, f.pName, CCHFORMNAME + 1);
  return r;
}

// Equal when both strings match up to a shared NUL, or when all CCHFORMNAME units match and none
// is NUL.
bool SameName(const WCHAR* a, const WCHAR* b) {
  for (int i = 0; i < CCHFORMNAME; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// Index of the driver form that a request matches, or -1.
LONG Match(const Forms& driver, const Request& req, bool byNameOnly) {
  // First stage: the first driver form with the same name wins, so a name that repeats resolves to
  // the lower index.
  if (req.name[0])
    for (DWORD i = 0; i < driver.count; ++i)
      if (driver.At(i)->pName && SameName(driver.At(i)->pName, req.name)) return static_cast<LONG>(i);
  // A name-only request flagged FORM_PRINTER stops here; every other request goes on to match by
  // size.
  if (byNameOnly && (req.flags & FORM_PRINTER)) return -1;
  for (DWORD i = 0; i < driver.count; ++i) {
    const SIZEL& s = driver.At(i)->Size;
    if (std::labs(s.cx - req.size.cx) <= kSizeTolerance && std::labs(s.cy - req.size.cy) <= kSizeTolerance)
      return static_cast<LONG>(i);
  }
  // Third stage: the smallest driver form that holds the request on both axes, measured by summed
  // excess. E.g. a request of 80000x50000 against 86000x54000 (excess 10000) and 90000x60000
  // (excess 20000) picks the first. The result is -1 when no form is large enough.
  LONG best = -1;
  long bestExcess = 0;
  for (DWORD i = 0; i < driver.count; ++i) {
    const SIZEL& s = driver.At(i)->Size;
    if (s.cx < req.size.cx || s.cy < req.size.cy) continue;
    long excess = static_cast<long>(s.cx - req.size.cx) + (s.cy - req.size.cy);
    if (best < 0 || excess < bestExcess) {
      best = static_cast<LONG>(i);
      bestExcess = excess;
    }
  }
  return best;
}

void SetSize(FormSize& dst, const SIZEL& s) { dst = {s.cx, s.cy}; }
void SetArea(FormArea& dst, const RECTL& a) { dst = {a.left, a.top, a.right, a.bottom}; }

void Fill(PrivateDevmode& p, const FORM_INFO_1W& form, LONG index, const Request& req) {
  CardForm& f = p.CARD_Form;
  f.Flags = form.Flags;
  f.NameRef = 0;  // an address has no meaning in a stored record
  std::memset(f.Name, 0, sizeof f.Name);
  if (form.pName) lstrcpynW(f.Name, form.pName, CCHFORMNAME);
  f.Index = static_cast<DWORD>(index);
  SetSize(f.Size, form.Size);
  SetArea(f.ImageableArea, form.ImageableArea);
  SetSize(f.RequestedSize, req.size);
  SetArea(f.RequestedArea, req.area);
}

bool TryMatch(PrivateDevmode& p, const Forms& driver, const Request& req, bool byNameOnly) {
  LONG i = Match(driver, req, byNameOnly);
  if (i < 0) return false;
  Fill(p, *driver.At(i), i, req);
  return true;
}

bool UsesAlternateForms(const DEVMODEW& dm, const PrivateDevmode& p) {
  // Only records of version 0x0120 or later, with at least 384 private bytes and a full public
  // block, are read for the capability and device flags.
  return dm.dmDriverVersion >= 0x0120 && dm.dmDriverExtra >= 384 && dm.dmSize == kPublicSize &&
         Field(p, CAPABILITY_AlternateForms) == CAPABILITY_AlternateForms.mask && Get(p, DEVICE_AlternateForms);
}

// Converts thousandths to tenths of a millimetre, truncating; e.g. 85600 becomes 856.
SHORT Tenths(LONG thousandths) { return static_cast<SHORT>(thousandths / 100); }

}  // namespace

bool FormMatchesItself(const FORM_INFO_1W* forms, DWORD count, DWORD index) {
  if (index >= count) return false;
  Forms list;
  list.list = forms;
  list.count = count;
  Request req = RequestOf(forms[index]);
  // True only when the name lookup reaches this very index. An unnamed form fails, and so does a
  // form whose name an earlier form repeats.
  return req.name[0] && Match(list, req, true) == static_cast<LONG>(index);
}

BOOL ValidateForm(HANDLE hPrinter, DEVMODEW* record) {
  PrivateDevmode* p = PrivateOf(record);
  if (!p) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DEVMODEW& dm = *record;
  Forms driver;
  if (!driver.Read(hPrinter, FormList::Driver)) return FALSE;
  Forms spooler;
  // The spooler list is read only when a step first needs it.
  auto spoolerForms = [&]() -> const Forms& {
    if (!spooler.owned) spooler.Read(hPrinter, FormList::Spooler);
    return spooler;
  };

  bool byDimensions = false, bySelection = false, nameKept = false;
  bool matched = false;
  // 1. Dimensions.
  if ((dm.dmFields & DM_PAPERLENGTH) && (dm.dmFields & DM_PAPERWIDTH) && dm.dmPaperLength > 0 && dm.dmPaperWidth > 0) {
    // dmPaperWidth and dmPaperLength are in tenths of a millimetre; times 100 gives the
    // thousandths the forms use. The requested area is the whole sheet.
    Request req{0, {}, {dm.dmPaperWidth * 100, dm.dmPaperLength * 100}, {}};
    req.area = {0, 0, req.size.cx, req.size.cy};
    matched = byDimensions = TryMatch(*p, driver, req, false);
  }
  // 2. Paper size: a driver form above 256, a spooler form by position.
  if (!matched && (dm.dmFields & DM_PAPERSIZE) && dm.dmPaperSize != 0) {
    // E.g. 258 selects driver form 1, and 3 selects spooler form 2. Zero is excluded above, and
    // negative values select nothing.
    const FORM_INFO_1W* form = dm.dmPaperSize >= kFirstDriverPaper ? driver.At(dm.dmPaperSize - kFirstDriverPaper)
                               : dm.dmPaperSize > 0                ? spoolerForms().At(dm.dmPaperSize - 1)
                                                                   : nullptr;
    if (form && TryMatch(*p, driver, RequestOf(*form), false)) {
      matched = bySelection = true;
      dm.dmPaperWidth = Tenths(p->CARD_Form.Size.cx);
      dm.dmPaperLength = Tenths(p->CARD_Form.Size.cy);
    }
  }
  bool setDimensions = false;
  // 3. Form name: a driver form by name, else a spooler form by name.
  if (!matched && (dm.dmFields & DM_FORMNAME) && dm.dmFormName[0]) {
    // FORM_PRINTER makes Match stop after the name lookup, so an unknown name does not fall
    // through to size matching.
    Request req{FORM_PRINTER, {}, {}, {}};
    // dmFormName fills the first CCHFORMNAME units of name; the last unit stays zero from the
    // initialisation.
    std::memcpy(req.name, dm.dmFormName, sizeof dm.dmFormName);
    if (TryMatch(*p, driver, req, true)) {
      CardForm& f = p->CARD_Form;
      // A form chosen by its driver name is recorded as if it had been requested at exactly its
      // own size and area.
      f.Flags = 0;
      f.RequestedSize = f.Size;
      f.RequestedArea = f.ImageableArea;
      dm.dmPaperSize = static_cast<SHORT>(f.Index + kFirstDriverPaper);
      matched = bySelection = nameKept = setDimensions = true;
    } else {
      const Forms& sp = spoolerForms();
      // Only the first spooler form with this name is tried; the break ends the search whether it
      // matched or not.
      for (DWORD i = 0; i < sp.count && !matched; ++i) {
        if (!sp.At(i)->pName || !SameName(sp.At(i)->pName, req.name)) continue;
        if (TryMatch(*p, driver, RequestOf(*sp.At(i)), false)) {
          dm.dmPaperSize = static_cast<SHORT>(i + 1);
          matched = bySelection = setDimensions = true;
        }
        break;
      }
    }
  }
  // 4. Fall back to the card size index.
  if (!matched) {
    // CARD_Size values above 1 fall back to driver form 0.
    LONG index = p->CARD_Size > 1 ? 0 : static_cast<LONG>(p->CARD_Size);
    const FORM_INFO_1W* form = driver.At(index);
    if (!form || !TryMatch(*p, driver, RequestOf(*form), false)) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    dm.dmPaperSize = static_cast<SHORT>(p->CARD_Form.Index + kFirstDriverPaper);
    matched = bySelection = setDimensions = true;
  }
  // 5.
  if (setDimensions) {
    dm.dmPaperWidth = Tenths(p->CARD_Form.Size.cx);
    dm.dmPaperLength = Tenths(p->CARD_Form.Size.cy);
  }
  // 6.
  dm.dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
  // After a dimension match, dmPaperSize names the driver form that was found: 257 plus its index.
  if (!bySelection) dm.dmPaperSize = static_cast<SHORT>(p->CARD_Form.Index + kFirstDriverPaper);
  if (!nameKept) std::memcpy(dm.dmFormName, p->CARD_Form.Name, sizeof dm.dmFormName);
  p->CARD_Size = p->CARD_Form.Index;
  // 7. The final size and area come from the driver form itself.
  const LONG index = static_cast<LONG>(p->CARD_Form.Index);
  // Only driver forms 0 and 1 pass this step; any other index fails with ERROR_INVALID_DATA.
  const FORM_INFO_1W* form = index <= 1 ? driver.At(index) : nullptr;
  Forms alternate;
  // When alternate forms are in use, the final size and area come from the alternate list at the
  // same index. A failed read fails the whole validation.
  if (form && UsesAlternateForms(dm, *p))
    form = alternate.Read(hPrinter, FormList::Alternate) ? alternate.At(index) : nullptr;
  if (!form) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  SetSize(p->CARD_Form.Size, form->Size);
  SetArea(p->CARD_Form.ImageableArea, form->ImageableArea);
  // For a driver-form selection, the requested size and area become the form's final ones; spooler
  // selections keep what they asked for.
  if (bySelection && dm.dmPaperSize > 256) {
    p->CARD_Form.RequestedSize = p->CARD_Form.Size;
    p->CARD_Form.RequestedArea = p->CARD_Form.ImageableArea;
  }
  // A dimension match keeps the caller's own width and length; every other path reports the final
  // form's size.
  if (!byDimensions) {
    dm.dmPaperWidth = Tenths(p->CARD_Form.Size.cx);
    dm.dmPaperLength = Tenths(p->CARD_Form.Size.cy);
  }
  return TRUE;
}

}  // namespace t65::settings
