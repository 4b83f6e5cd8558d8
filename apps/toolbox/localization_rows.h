// The toolbox's table of localized texts.
#pragma once
#include "apps/common/localize.h"

const LOCALIZE_ROW* ToolboxLocalizationRows(size_t* count);
