#pragma once

// The parameters forms of the administration reports.

#include "core/screens/vqeReportForm.h"
