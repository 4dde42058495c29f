#include "core/admin/plugin/repAdminForms.h"
