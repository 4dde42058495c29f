#pragma once

// Running commands and programs, their output, opening files with their program.
