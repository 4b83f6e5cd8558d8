// The status monitor's table of localized texts.
#pragma once
#include "apps/common/localize.h"

const LOCALIZE_ROW* MonitorLocalizationRows(size_t* count);
