// The settings editor's part of the toolbox's table of localized texts.
#pragma once
#include "apps/common/localize.h"

const LOCALIZE_ROW* SettingsEditorLocalizationRows(size_t* count);
