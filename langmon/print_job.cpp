#include <algorithm>
#include <cstring>

#include "print_job.h"

namespace {

constexpr BYTE kMarker = 0x8F;  // starts every line record
constexpr DWORD kMarkerSize = 2;
constexpr DWORD kLineRecordRest = 474;  // a line record after its marker and repeat byte
constexpr DWORD kCommandSize = 4;

bool IsCommand(const BYTE* bytes) { return bytes[0] == 0x1B && bytes[1] == 0x00 && bytes[2] == 0x02; }

}  // namespace

const BYTE* CDataPrintJob::Command(DWORD* count) {
  *count = m_cbPending;
  return m_cbPending ? m_pPending : nullptr;
}

bool CDataPrintJob::Prepare(LPCWSTR valueName) {
  m_pFramer->SetRemaining(0);
  m_pPending = nullptr;
  m_cbPending = 0;
  m_cbConsumed = 0;
  m_cbHeld = 0;
  m_cbHeldStart = 0;
  m_Framing = JOB_FRAMING_UNKNOWN;
  m_bCardData = false;
  m_cCardEnds = m_cPendingCardEnds = m_cCardsSent = m_cSkip = 0;
  return CData::Prepare(valueName);
}

void CDataPrintJob::Sent(DWORD count) {
  count = std::min(count, m_cbPending);
  m_cbSent = count;
  m_pPending += count;
  m_cbPending -= count;
  if (m_cbPending == 0) m_cCardsSent = m_cPendingCardEnds;
}

bool CDataPrintJob::SetText(const char* bytes, DWORD count) {
  if (m_cbPending == 0 && m_cbConsumed == 0) Stage(reinterpret_cast<const BYTE*>(bytes), count);
  return true;
}

bool CDataPrintJob::AtBlockBoundary() const { return m_pFramer->Remaining() == 0; }

DWORD CDataPrintJob::TakeConsumed() {
  if (m_cbPending) return 0;
  DWORD consumed = m_cbConsumed;
  m_cbConsumed = 0;
  return consumed;
}

void CDataPrintJob::Flush() {
  // A unit already cut from the hold buffer carries bytes reported taken:
  // it stays, and the held bytes right behind it go with it. A unit cut
  // from the spooler's buffer was never reported taken.
  if (m_cbPending && m_pPending >= m_Hold && m_pPending < m_Hold + JOB_HOLD_SIZE) {
    m_cbPending += m_cbHeld;
  } else {
    m_pPending = m_Hold + m_cbHeldStart;
    m_cbPending = m_cbHeld;
  }
  m_cbHeld = 0;
  m_cbHeldStart = 0;
  m_cbSent = 0;
  m_cPendingCardEnds = m_cCardEnds;
}

void CDataPrintJob::Stage(const BYTE* bytes, DWORD count) {
  // Whether anything goes out for this unit is told by what Sent records.
  m_cbSent = 0;
  if (m_cbHeld) {
    if (m_cbHeldStart) {
      std::memmove(m_Hold, m_Hold + m_cbHeldStart, m_cbHeld);
      m_cbHeldStart = 0;
    }
    const DWORD taken = std::min<DWORD>(JOB_HOLD_SIZE - m_cbHeld, count);
    std::memcpy(m_Hold + m_cbHeld, bytes, taken);
    const DWORD available = m_cbHeld + taken;
    DWORD unit = CutUnit(m_Hold, available);
    if (unit == 0 && available == JOB_HOLD_SIZE) {
      // No command ends within the hold buffer (only a damaged block does
      // that): its bytes go as they are rather than being lost, and the
      // scan starts again at the next command.
      m_pFramer->SetRemaining(m_pFramer->Remaining() - std::min(m_pFramer->Remaining(), available));
      Resync();
      unit = available;
    }
    if (unit == 0) {
      m_cbConsumed = taken;
      m_cbHeld = available;
      return;
    }
    m_pPending = m_Hold;
    m_cbPending = unit;
    m_cPendingCardEnds = m_cCardEnds;
    if (unit >= m_cbHeld) {
      // The spooler's bytes past the unit are presented again.
      m_cbConsumed = unit - m_cbHeld;
      m_cbHeld = 0;
    } else {
      // A short command completed within the held bytes: every byte taken
      // in is accounted for, the rest stays held behind the unit.
      m_cbConsumed = taken;
      m_cbHeldStart = unit;
      m_cbHeld = available - unit;
    }
    return;
  }
  const DWORD unit = CutUnit(bytes, count);
  if (unit) {
    // Sent from the spooler's own buffer: it presents the same bytes again
    // until they are reported taken.
    m_pPending = bytes;
    m_cbPending = unit;
    m_cbConsumed = unit;
    m_cPendingCardEnds = m_cCardEnds;
    return;
  }
  m_cbHeld = std::min<DWORD>(count, JOB_HOLD_SIZE);
  std::memcpy(m_Hold, bytes, m_cbHeld);
  m_cbConsumed = m_cbHeld;
}

DWORD CDataPrintJob::CutUnit(const BYTE* bytes, DWORD count) {
  if (m_Framing == JOB_FRAMING_NONE) return count;
  DWORD unit = 0;
  if (m_pFramer->Remaining() == 0) {
    if (!m_pFramer->ParseHeader(bytes, count, &unit)) {
      m_Framing = JOB_FRAMING_NONE;
      return count;
    }
    if (unit == 0) return 0;
    m_Framing = JOB_FRAMING_BLOCKS;
  }
  const DWORD left = m_pFramer->Remaining();
  const DWORD n = std::min(left, count - unit);
  if (n == 0) return unit;
  DWORD scanned = m_pFramer->Opaque() ? n : ScanPayload(bytes + unit, n);
  if (scanned == 0 && n == left) {
    // The rest of the block is here and still no command completes: the
    // block is damaged. Its bytes go as they are.
    scanned = n;
    Resync();
  }
  m_pFramer->SetRemaining(left - scanned);
  return unit + scanned;
}

DWORD CDataPrintJob::ScanPayload(const BYTE*, DWORD count) { return count; }

bool CDataPrintJobCard::Prepare(LPCWSTR valueName) {
  m_cPanels = 0;
  m_State = SCAN_COMMANDS;
  return CDataPrintJob::Prepare(valueName);
}

DWORD CDataPrintJobCard::ScanPayload(const BYTE* bytes, DWORD count) {
  const DWORD blockLeft = m_pFramer->Remaining();
  DWORD pos = 0;
  while (pos < count) {
    const DWORD r = count - pos;
    if (m_State == SCAN_RECORD_MARKER) {
      if (bytes[pos] != kMarker) {
        m_State = SCAN_COMMANDS;  // the panel's line records end here
        continue;
      }
      if (r < kMarkerSize) break;
      pos += kMarkerSize;
      m_State = SCAN_LINE_RECORD;
    } else if (m_State == SCAN_LINE_RECORD) {
      if (r < kLineRecordRest) break;
      pos += kLineRecordRest;
      m_State = SCAN_RECORD_MARKER;
    } else {
      DWORD taken = 0;
      const bool more = CommandStep(bytes + pos, r, blockLeft, count == blockLeft, &taken);
      pos += taken;
      if (!more) break;
    }
  }
  return pos;
}

bool CDataPrintJobCard::CommandStep(const BYTE* bytes, DWORD r, DWORD blockLeft, bool sliceEndsBlock, DWORD* taken) {
  *taken = 0;
  if (blockLeft < kCommandSize) {
    // The tail of a block too short for a command (the arguments after a
    // ribbon command, the full-overlay byte): it goes as it is.
    *taken = std::min(blockLeft, r);
    return true;
  }
  if (r < kCommandSize) return false;
  if (!IsCommand(bytes)) {
    m_State = SCAN_COMMANDS;
    *taken = 1;
    return true;
  }
  switch (bytes[3]) {
    case 'C': {
      // A panel header runs up to the first line-record marker. It is
      // counted once, when it is taken, so that a header met again after
      // more bytes arrived does not flip the parity of the count.
      const BYTE* marker = static_cast<const BYTE*>(std::memchr(bytes + kCommandSize, kMarker, r - kCommandSize));
      if (!marker && !sliceEndsBlock) return false;
      m_bCardData = true;
      ++m_cPanels;
      if (!marker) {
        // A panel without line records: the whole rest of its block.
        m_State = SCAN_COMMANDS;
        *taken = r;
        return true;
      }
      m_State = SCAN_RECORD_MARKER;
      *taken = static_cast<DWORD>(marker - bytes);
      return true;
    }
    case 'J':
      // The ribbon's arguments are taken with the next scan.
      m_State = SCAN_AFTER_RIBBON;
      *taken = kCommandSize;
      return false;
    case 'X':
      if (r < kCommandSize + 1) return false;
      if (bytes[4] == 'Z') m_State = SCAN_AFTER_CARD_START;
      *taken = kCommandSize + 1;
      return true;
    case 'j':
      m_bCardData = true;
      CardEnded();
      m_State = SCAN_AFTER_CARD_END;
      m_cPanels = 0;
      *taken = kCommandSize;
      return true;
    case 'm': {
      // A magnetic track: its length byte follows the track and density.
      if (r < 7) return false;
      const DWORD size = DWORD(bytes[6]) + 7;
      if (r < size) return false;
      *taken = size;
      return true;
    }
    default:
      m_State = SCAN_COMMANDS;
      *taken = kCommandSize;
      return true;
  }
}
