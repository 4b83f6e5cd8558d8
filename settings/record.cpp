/*
 * Locates and copies the driver's private block that follows a DEVMODEW. PrivateOf finds it dmSize
 * bytes past the record start and accepts it only when the signature matches. CopyCallerRecord
 * instead copies a caller's record into zero-filled full-size parts, bounded by the caller's own
 * size fields. KPanelHeatFront joins the two separate front heat arrays into one index 0..7.
 */
#include "settings/record.h"

#include <algorithm>
#include <cstring>

namespace t65::settings {

namespace {
bool HasSignature(const BYTE* p) { return std::memcmp(p, kSignature, sizeof kSignature) == 0; }
}  // namespace

PrivateDevmode* PrivateOf(DEVMODEW* dm) {
  return const_cast<PrivateDevmode*>(PrivateOf(static_cast<const DEVMODEW*>(dm)));
}

const PrivateDevmode* PrivateOf(const DEVMODEW* dm) {
  // dmDriverExtra must cover at least the four signature bytes.
  if (!dm || dm->dmDriverExtra < sizeof kSignature) return nullptr;
  auto* p = reinterpret_cast<const BYTE*>(dm) + dm->dmSize;
  return HasSignature(p) ? reinterpret_cast<const PrivateDevmode*>(p) : nullptr;
}

void CopyCallerRecord(const DEVMODEW* src, DEVMODEW* pub, PrivateDevmode* priv, DWORD* privBytes) {
  std::memset(pub, 0, sizeof *pub);
  std::memset(priv, 0, sizeof *priv);
  *privBytes = 0;
  // dmSize and dmDriverExtra themselves sit inside the smallest record any
  // caller can pass; everything else is bounded by them.
  WORD size = 0, extra = 0;
  std::memcpy(&size, reinterpret_cast<const BYTE*>(src) + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, reinterpret_cast<const BYTE*>(src) + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  // Copies at least the bytes before dmFields even when dmSize is smaller, and never more than a
  // full DEVMODEW.
  std::memcpy(pub, src, std::min<size_t>(std::max<size_t>(size, offsetof(DEVMODEW, dmFields)), sizeof *pub));
  *privBytes = std::min<DWORD>(extra, sizeof *priv);
  // The private part starts at the caller's dmSize, not at sizeof(DEVMODEW), and is capped at the
  // full private size.
  std::memcpy(priv, reinterpret_cast<const BYTE*>(src) + size, *privBytes);
}

LONG& KPanelHeatFront(PrivateDevmode& p, int i) {
  // For example, i = 5 reads IMAGE_KPanelHeatFront_4_7[1].
  return i < 4 ? p.IMAGE_KPanelHeatFront_0_3[i] : p.IMAGE_KPanelHeatFront_4_7[i - 4];
}

LONG KPanelHeatFront(const PrivateDevmode& p, int i) {
  return i < 4 ? p.IMAGE_KPanelHeatFront_0_3[i] : p.IMAGE_KPanelHeatFront_4_7[i - 4];
}

}  // namespace t65::settings
