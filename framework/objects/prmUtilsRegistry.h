#pragma once

// The settings store (in place of the registry) and system services.
