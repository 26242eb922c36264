#pragma once
// The interface lives in the list room, where list windows include it:
// forms/list/report_chooser_link.h. This name is kept for code outside src/forms.
#include "forms/list/report_chooser_link.h"
