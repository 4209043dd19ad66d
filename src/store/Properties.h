// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/PropertiesList.h"

// The program's one properties list; exists only after CreateProperties().
TPropertiesList *Properties();
// Creates (or recreates) it empty.
TPropertiesList &CreateProperties();
// Destroys it.
void ResetPropertiesForTests();
