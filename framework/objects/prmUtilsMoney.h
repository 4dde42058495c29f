#pragma once

// Money settings and masks, rounding rules, file sizes, ages, birthdays and day names.
