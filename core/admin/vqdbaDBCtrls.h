#pragma once

// The administration package's data-aware controls.

#include "core/screens/vqeDBCtrls.h"

#include <string>
