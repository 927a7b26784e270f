#pragma once
// The MCDU screen image "MCDU_Dspl.png" for a remote MCDU display: the main instance's surface as PNG,
// written under a temporary name and renamed into place, so that the reader never sees half a file.
#include <string>

#include "platform/gauge/gauge.h"

// The image path (module path), set at install.
void SetScreenImagePath(const std::string& modulePath);
// Writes the surface; 0 on success, else a non-zero status (logged).
int StoreImageFile(const gauge::Surface& surface, bool retryAllowed);
// The cadence of POST_DRAW: adds the frame's interval to the accumulator and stores the image when due.
void ScreenImageCadence(const gauge::Surface& surface, double frameInterval, double* accumulator);
