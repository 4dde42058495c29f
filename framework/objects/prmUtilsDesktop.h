#pragma once

// Clipboard, keyboard, screen units, drop-down positions, paint lock, machine and session information.
