#pragma once

// The parameters form of the audit report.

#include "core/screens/vqeReportForm.h"
