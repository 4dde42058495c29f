#pragma once

// Version information of module files.
