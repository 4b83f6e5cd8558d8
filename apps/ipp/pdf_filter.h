// PDF documents printed as cards: each page drawn by poppler at the card's
// resolution, fitted to the card and centred.
#pragma once
#include <pappl/pappl.h>

namespace t65::ipp {

// The MIME filter for "application/pdf" (papplSystemAddMIMEFilter).
bool PrintPdf(pappl_job_t* job, pappl_device_t* device, void* data);

}  // namespace t65::ipp
