// PNG documents printed as cards: read whole and checked before anything is
// printed (a damaged file is refused), then fitted to the card by PAPPL's
// image filter.
#pragma once
#include <pappl/pappl.h>

namespace t65::ipp {

// The MIME filter for "image/png" (papplSystemAddMIMEFilter).
bool PrintPng(pappl_job_t* job, pappl_device_t* device, void* data);

}  // namespace t65::ipp
