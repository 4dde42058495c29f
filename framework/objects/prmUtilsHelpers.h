#pragma once

// Names derived from class names, suffixes, links and small integer helpers.
