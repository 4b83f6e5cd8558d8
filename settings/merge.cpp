#include <cstring>

#include "settings/fields.h"
#include "settings/schema.h"
#include "settings/settings.h"
#include "win/kernel.h"

namespace t65::settings {

namespace {

void TakeString(WCHAR* dest, const WCHAR* src, int units) {
  if (src[0] == 0) return;
  int len = 0;
  while (len < units && src[len]) ++len;
  if (len == units) return;
  std::memset(dest, 0, units * sizeof(WCHAR));
  std::memcpy(dest, src, len * sizeof(WCHAR));
}

// Whole rectangles of left, top, right, bottom.
void TakeAreas(void* dest, const void* src, const FieldSpec& f) {
  for (int r = 0; r < f.count / 4; ++r) {
    const int64_t left = ReadElement(src, f, 4 * r), top = ReadElement(src, f, 4 * r + 1);
    const int64_t right = ReadElement(src, f, 4 * r + 2), bottom = ReadElement(src, f, 4 * r + 3);
    if (left > f.hi || right > f.hi || top > f.alongHi || bottom > f.alongHi) continue;
    for (int i = 0; i < 4; ++i) WriteElement(dest, f, 4 * r + i, ReadElement(src, f, 4 * r + i));
  }
}

// Both values of a pair within their ranges, or both 0 to clear them.
void TakeSizePair(void* dest, const void* src, const FieldSpec& a, const FieldSpec& b) {
  const int64_t x = ReadElement(src, a, 0), y = ReadElement(src, b, 0);
  if ((x == 0 && y == 0) || (a.Accepts(x) && b.Accepts(y))) {
    WriteElement(dest, a, 0, x);
    WriteElement(dest, b, 0, y);
  }
}

// Takes one row from `src` into `dest` (blocks of the same kind) as far as
// its rule accepts the caller's value.
void TakeField(void* dest, const void* src, const FieldSpec& f) {
  switch (f.taken) {
    case Taken::Whole:
      for (int i = 0; i < f.count; ++i) WriteElement(dest, f, i, ReadElement(src, f, i));
      break;
    case Taken::Range:
      for (int i = 0; i < f.count; ++i)
        if (int64_t v = ReadElement(src, f, i); f.Accepts(v)) WriteElement(dest, f, i, v);
      break;
    case Taken::TrackWord:
      if (int64_t v = ReadElement(src, f, 0); IsValidTrackWord(static_cast<DWORD>(v))) WriteElement(dest, f, 0, v);
      break;
    case Taken::Areas:
      TakeAreas(dest, src, f);
      break;
    case Taken::String:
      TakeString(reinterpret_cast<WCHAR*>(static_cast<BYTE*>(dest) + f.offset),
                 reinterpret_cast<const WCHAR*>(static_cast<const BYTE*>(src) + f.offset), f.count);
      break;
    default:  // never taken, settled elsewhere, or taken as a pair
      break;
  }
}

// Public fields whose DM bit both records carry, when acceptable.
void MergePublic(DEVMODEW& dest, const DEVMODEW& src) {
  const DWORD both = src.dmFields & dest.dmFields;
  for (const FieldSpec& f : Schema())
    if (f.block == Block::Public && f.taken == Taken::Range && (both & f.dmBit)) TakeField(&dest, &src, f);
}

void MergePaper(DEVMODEW& dest, const DEVMODEW& src) {
  const bool dims = (src.dmFields & DM_PAPERLENGTH) && (src.dmFields & DM_PAPERWIDTH) && src.dmPaperLength > 0 &&
                    src.dmPaperWidth > 0;
  const bool size = (src.dmFields & DM_PAPERSIZE) && (dest.dmFields & DM_PAPERSIZE) && src.dmPaperSize != 0;
  const bool name = (src.dmFields & DM_FORMNAME) && (dest.dmFields & DM_FORMNAME) && src.dmFormName[0] != 0;
  if (!dims && !size && !name) return;
  if (dims) {
    dest.dmPaperLength = src.dmPaperLength;
    dest.dmPaperWidth = src.dmPaperWidth;
    dest.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  } else {
    dest.dmPaperLength = dest.dmPaperWidth = 0;
  }
  dest.dmPaperSize = size ? src.dmPaperSize : 0;
  if (name)
    std::memcpy(dest.dmFormName, src.dmFormName, sizeof dest.dmFormName);
  else
    std::memset(dest.dmFormName, 0, sizeof dest.dmFormName);
}

// The private fields group by group, each group only when the caller's
// record reaches its version and size and every earlier group was reached.
void MergePrivate(PrivateDevmode& d, const DEVMODEW& srcPub, const PrivateDevmode& s, DWORD srcBytes) {
  const auto versions = RecordVersions();
  if (srcBytes < versions[0].privateBytes || std::memcmp(s.Signature, kSignature, sizeof kSignature) != 0) return;
  WORD reached = 0;
  for (const RecordVersion& group : versions) {
    if (srcPub.dmDriverVersion < group.version || srcPub.dmDriverExtra < group.privateBytes) break;
    reached = group.version;
    const auto rows = Schema();
    for (size_t i = 0; i < rows.size(); ++i) {
      const FieldSpec& f = rows[i];
      if (f.block != Block::Private || f.since != group.version) continue;
      if (f.taken == Taken::SizePair && i + 1 < rows.size() && rows[i + 1].taken == Taken::SizePair)
        TakeSizePair(&d, &s, f, rows[++i]);
      else
        TakeField(&d, &s, f);
    }
  }
  // Records between 0x0150 and 0x0153 had one heat set for both sides.
  if (reached == 0x0150)
    for (int i = 0; i < 8; ++i) d.IMAGE_KPanelHeatBack[i] = KPanelHeatFront(d, i);
}

}  // namespace

BOOL MergeRecord(HANDLE hPrinter, DEVMODEW* dest, const DEVMODEW* src) {
  PrivateDevmode* d = PrivateOf(dest);
  if (!d || !src) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Work on a bounded copy: a caller's record may be shorter than ours and
  // its private block may sit at any offset.
  DEVMODEW srcPub;
  PrivateDevmode srcPriv;
  DWORD srcBytes = 0;
  CopyCallerRecord(src, &srcPub, &srcPriv, &srcBytes);

  MergePublic(*dest, srcPub);
  MergePaper(*dest, srcPub);
  MergePrivate(*d, srcPub, srcPriv, srcBytes);
  if (ValidateForm(hPrinter, dest)) {
    ApplyResolution(dest);
    ApplyColorMethod(dest);
  }
  return TRUE;
}

}  // namespace t65::settings
