// The response container of a bidirectional request, allocated through the
// router so that the spooler can free it.
#pragma once
#include "win/winsplp.h"

class CBidiRespContainer {
 public:
  CBidiRespContainer() = default;
  CBidiRespContainer(const CBidiRespContainer&) = delete;
  CBidiRespContainer& operator=(const CBidiRespContainer&) = delete;
  ~CBidiRespContainer();

  // A container of count entries, each answering its request with no data.
  bool Allocate(DWORD count);
  bool SetBlob(DWORD index, const BYTE* bytes, DWORD size);
  // Hands the container out; this object forgets it.
  PBIDI_RESPONSE_CONTAINER Take();
  // Gives a container not handed out back to the router.
  void Release();

 private:
  PBIDI_RESPONSE_CONTAINER m_pContainer = nullptr;
};
