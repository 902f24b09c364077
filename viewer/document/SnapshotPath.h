// Which loader a path goes to: a snapshot is known by its name alone, a path whose last three
// characters are "dat" without regard to case; every other name goes to the image library,
// which tells a picture by its bytes.
#pragma once

bool IsSnapshotPath(const char* path);
