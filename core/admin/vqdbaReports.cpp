#include "core/admin/vqdbaReports.h"
