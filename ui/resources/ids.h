// Resource ids of the driver user interface: dialogs, their controls, strings
// and pictures. The resource scripts (#include "ids.h") and the C++ code read
// the same names, so the two cannot drift apart.
#pragma once

// Sheet host, localization and pages.

// Companion programs, supplies and the raw file sender.
