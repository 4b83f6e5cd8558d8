// Security descriptors: made and filled in by the caller, checked here.
#include <cstring>

#include "win/kernel.h"

// Zeroes the whole descriptor and then sets only the revision, so no DACL and no control flags
// remain.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  if (!pSecurityDescriptor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwRevision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  std::memset(pSecurityDescriptor, 0, sizeof *pSecurityDescriptor);
  pSecurityDescriptor->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, LPVOID pDacl,
                               BOOL bDaclDefaulted) {
  // The revision check refuses a descriptor that InitializeSecurityDescriptor has not set up.
  if (!pSecurityDescriptor || pSecurityDescriptor->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Both DACL flags are cleared first, so each call fully replaces the last one. When bDaclPresent
  // is false, pDacl is dropped and bDaclDefaulted is ignored.
  pSecurityDescriptor->Control &= static_cast<WORD>(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  pSecurityDescriptor->Dacl = bDaclPresent ? pDacl : nullptr;
  if (bDaclPresent) pSecurityDescriptor->Control |= SE_DACL_PRESENT;
  if (bDaclPresent && bDaclDefaulted) pSecurityDescriptor->Control |= SE_DACL_DEFAULTED;
  return TRUE;
}
