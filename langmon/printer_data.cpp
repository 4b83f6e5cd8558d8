/*
 * Carries one record's exchange with the printer. Send takes the record's command bytes and either
 * writes them through the lower port or only counts them. It then reports the count to the record
 * and waits the record's delay. Receive reads the answer in buffer-sized chunks from the port or
 * from the device id, joins them, and delivers the whole text to the record. Exchange runs Send
 * then Receive and skips Receive after a failed send; the answer buffer is allocated on the first
 * receive and kept for the object's life.
 */
#include <cstring>
#include <new>
#include <string>

#include "printer_data.h"
#include "data.h"
#include "port.h"

CPrinterData::~CPrinterData() { delete[] m_pBuffer; }

bool CPrinterData::Exchange(PortRecord* port, CData* record) { return Send(port, record) && Receive(port, record); }

bool CPrinterData::Send(PortRecord* port, CData* record) {
  DWORD count = 0;
  const BYTE* bytes = record->Command(&count);
  // A null command counts as empty, so nothing is written and Sent gets 0.
  if (!bytes) count = 0;
  DWORD written = 0;
  BOOL ok = TRUE;
  if (count) {
    // Other write modes put nothing on the port but still report every byte as written.
    if (record->WriteMode() == DATA_WRITE_PORT)
      ok = PortWrite(port, bytes, count, &written);
    else
      written = count;
  }
  record->Sent(written);
  if (!ok) return false;
  // A record without bytes to send still gives the printer its time.
  Sleep(record->Delay());
  return true;
}

bool CPrinterData::Receive(PortRecord* port, CData* record) {
  if (!m_pBuffer) {
    m_pBuffer = new (std::nothrow) char[ANSWER_CHUNK + 1];
    if (!m_pBuffer) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
  }
  std::string answer;
  DWORD n;
  do {
    n = ANSWER_CHUNK;
    switch (record->ReadMode()) {
      case DATA_READ_NONE:
        n = 0;
        break;
      case DATA_READ_PORT:
        if (!PortReadWait(port, reinterpret_cast<BYTE*>(m_pBuffer), n, &n, ANSWER_TIMEOUT)) return false;
        break;
      case DATA_READ_DEVICE_ID: {
        std::memset(m_pBuffer, 0, n);
        DWORD returned = 0;
        // One byte less than the buffer, together with the memset above, leaves a NUL for the
        // strlen below.
        if (!PortDeviceId(port, reinterpret_cast<BYTE*>(m_pBuffer), n - 1, &returned)) return false;
        if (returned == 0) {
          SetLastError(ERROR_INVALID_DATA);
          return false;
        }
        n = static_cast<DWORD>(std::strlen(m_pBuffer));
        break;
      }
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (n > 0) {
      // A long answer comes in several reads; the record gets it whole.
      if (answer.size() + n > ANSWER_LIMIT) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
      }
      try {
        answer.append(m_pBuffer, n);
      } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
      }
    }
  } while (n == ANSWER_CHUNK);
  if (!answer.empty() && !record->Deliver(answer.c_str(), static_cast<DWORD>(answer.size()))) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

bool PortReadWait(PortRecord* port, BYTE* buffer, DWORD size, DWORD* count, DWORD limit) {
  *count = 0;
  const DWORD start = GetTickCount();
  bool failed = false;
  for (;;) {
    DWORD read = 0;
    if (PortRead(port, buffer, size, &read)) {
      failed = false;
      if (read) {
        *count = read;
        return true;
      }
    } else {
      failed = true;
    }
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
    if (GetTickCount() - start >= limit) break;
    Sleep(10);
  }
  // A port that could not read keeps its own reason.
  if (!failed) SetLastError(ERROR_TIMEOUT);
  return false;
}
