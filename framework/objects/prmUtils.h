#pragma once

// The framework's utility routines, free functions of namespace prmUtils. Callers
// include this header; each topic has its own header and source.

#include "framework/objects/prmUtilsDesktop.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/objects/prmUtilsHelpers.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/objects/prmUtilsProcesses.h"
#include "framework/objects/prmUtilsRegistry.h"
#include "framework/objects/prmUtilsVersion.h"
#include "framework/objects/prmUtilsWords.h"
