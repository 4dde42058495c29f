#pragma once

// Folders, listings, temporary names, files as text, downloads and the recycle bin.
