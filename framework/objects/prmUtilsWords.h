#pragma once

// Numbers and money in words: the process-wide number-to-text slot and the English words.
