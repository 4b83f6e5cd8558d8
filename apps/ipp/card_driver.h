// The T65 as PAPPL's printer driver: what the IPP printer offers (cards,
// sides, resolution, formats) and its raster callbacks, which draw each job
// page as a page of a GDI document on the T65 printer of the same name.
#pragma once
#include <pappl/pappl.h>

#include "apps/ipp/card_document.h"

namespace t65::ipp {

extern const char kDriverName[];    // "t65"
extern const char kDeviceScheme[];  // "t65": the spooler's printer, reached through GDI, not through a device
// The driver's own format: the target of this program's filters, which PAPPL
// then prefers to its built-in ones. A document sent in it is not printed.
extern const char kCardFormat[];

// Registers the device scheme whose devices stand for the spooler's printers.
void AddDeviceScheme();

// The driver callback given to papplSystemSetPrinterDrivers.
bool CardDriver(pappl_system_t* system, const char* driverName, const char* deviceUri, const char* deviceId,
                pappl_pr_driver_data_t* data, ipp_t** attrs, void* cbdata);

// The card options of an IPP job.
CardOptions OptionsOf(const pappl_pr_options_t& options);

// Ends the document and follows the spooler's job until the printer has
// its cards, keeping the printer's state current and passing an IPP cancel
// on; true when the cards were printed.
bool FinishJob(pappl_job_t* job, CardDocument& document);

// The MIME filter for a document whose content is none of the formats the
// printer takes (PAPPL calls it "application/octet-stream"): refused.
bool RefuseUnknownDocument(pappl_job_t* job, pappl_device_t* device, void* data);

// A job's document refused: the job ends aborted with the reason, nothing printed.
void RefuseDocument(pappl_job_t* job, const std::string& why);

}  // namespace t65::ipp
