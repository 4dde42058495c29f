#pragma once

// Records of the data-sync tables (unit dasElements; schema:
// resource/datasync.psq).

#include "modules/datasync/dasConsts.h"
