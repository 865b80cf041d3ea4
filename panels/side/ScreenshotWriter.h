#pragma once
// Screenshots of the client's window as JPEG files. The capture reads what
// the window shows (the paint module's presented frame) into packed RGB,
// bottom row first as a screen capture gives it; the writer compresses such
// a buffer with libjpeg, turning it the right way up.

#include <cstdint>
#include <string>

class CEngineActor;

namespace panels {

// 1 when the file was written. A missing buffer, a file that cannot be
// created and a failed write all answer 0; a partly written file is removed.
int WriteJpegFile(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height, int quality);

// The client's own window (the paint module's present frame, scaled as the
// screen shows it; never the rest of the desktop) to a JPEG file; false when there is nothing to capture or
// the writer failed.
bool SaveDesktopAsJpeg(CEngineActor& actor, const std::string& path, int quality);

// folder + title + ".jpg", or with "_2", "_3" … before ".jpg" when a file of
// that name exists already (two shots within one second).
std::string UnusedShotPath(const std::string& folder, const std::string& title);

}  // namespace panels
