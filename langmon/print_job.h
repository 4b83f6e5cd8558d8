// The job record: cuts the card job stream that the spooler hands to WritePort
// into send units that end at command boundaries, so that the monitor always
// knows where in the stream the printer is, and scans the commands to find
// the points where other traffic may go between the job's bytes.
#pragma once
#include "data.h"
#include "packet.h"

// Bytes kept back when they do not yet form a whole unit.
#define JOB_HOLD_SIZE 1024

// Framing of the stream, decided by its first bytes.
#define JOB_FRAMING_UNKNOWN 0
#define JOB_FRAMING_BLOCKS 1
#define JOB_FRAMING_NONE 2

class CDataPrintJob : public CData {
 public:
  explicit CDataPrintJob(CPacket* framer) : m_pFramer(framer) {}

  // The unit still to be written.
  const BYTE* Command(DWORD* count) override;
  bool Prepare(LPCWSTR valueName) override;
  DWORD Delay() override { return 0; }
  DWORD ReadMode() override { return DATA_READ_NONE; }
  void Sent(DWORD count) override;
  // Stages the next unit from the spooler's bytes; ignored while a unit is
  // pending or its bytes are not yet reported taken.
  bool SetText(const char* bytes, DWORD count) override;
  bool Parse() override { return true; }
  bool Format() override { return true; }

  virtual bool AtBlockBoundary() const;
  // The spooler's bytes the last unit accounts for, once it is sent.
  virtual DWORD TakeConsumed();
  // Makes the held bytes the pending unit.
  virtual void Flush();
  virtual bool CardStartSeen() const { return false; }
  // Header bytes plus scanned payload bytes that can go now; 0 when more
  // bytes are needed to decide.
  virtual DWORD CutUnit(const BYTE* bytes, DWORD count);
  virtual DWORD ScanPayload(const BYTE* bytes, DWORD count);

  DWORD Pending() const { return m_cbPending; }
  bool CardDataSeen() const { return m_bCardData; }
  // Cards whose end went to the printer in a unit that was sent whole.
  DWORD CardsSent() const { return m_cCardsSent; }
  // The stream's first `cards` cards reached the printer in an earlier run
  // of the job: their units are taken without being sent.
  void SkipCards(DWORD cards) { m_cSkip = cards; }
  bool Skipping() const { return m_cCardsSent < m_cSkip; }
  // Takes the pending unit as if it had been written.
  void SkipUnit() { Sent(m_cbPending); }
  int Framing() const { return m_Framing; }
  DWORD Held() const { return m_cbHeld; }

 protected:
  // The scanner lost its place: it starts again at the next command.
  virtual void Resync() {}
  void Stage(const BYTE* bytes, DWORD count);
  // The scanner passed a card end.
  void CardEnded() { ++m_cCardEnds; }

  CPacket* m_pFramer;
  const BYTE* m_pPending = nullptr;
  DWORD m_cbPending = 0;
  BYTE m_Hold[JOB_HOLD_SIZE] = {};
  DWORD m_cbHeld = 0;
  DWORD m_cbHeldStart = 0;  // held bytes begin here, behind a unit still to go
  DWORD m_cbConsumed = 0;
  bool m_bCardData = false;
  int m_Framing = JOB_FRAMING_UNKNOWN;
  DWORD m_cCardEnds = 0;         // card ends scanned
  DWORD m_cPendingCardEnds = 0;  // card ends scanned up to the end of the pending unit
  DWORD m_cCardsSent = 0;
  DWORD m_cSkip = 0;
};

// Scanner states.
#define SCAN_COMMANDS 0
#define SCAN_LINE_RECORD 1
#define SCAN_RECORD_MARKER 2
#define SCAN_AFTER_RIBBON 3
#define SCAN_AFTER_CARD_END 4
#define SCAN_AFTER_CARD_START 5

class CDataPrintJobCard : public CDataPrintJob {
 public:
  CDataPrintJobCard() : CDataPrintJob(&m_Packet) {}

  bool Prepare(LPCWSTR valueName) override;
  bool CardStartSeen() const override { return m_State == SCAN_AFTER_CARD_START; }
  DWORD ScanPayload(const BYTE* bytes, DWORD count) override;

  // Panel headers since the last card end.
  DWORD PanelHeaders() const { return m_cPanels; }
  int State() const { return m_State; }

 protected:
  void Resync() override { m_State = SCAN_COMMANDS; }

 private:
  // One command at bytes (r of them in the slice); false to end the scan.
  bool CommandStep(const BYTE* bytes, DWORD r, DWORD blockLeft, bool sliceEndsBlock, DWORD* taken);

  CPacketCard m_Packet;
  DWORD m_cPanels = 0;
  int m_State = SCAN_COMMANDS;
};
