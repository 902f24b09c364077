// Which loader a path goes to: its last three characters, compared without regard to case.
#pragma once

enum class ImageFileKind { Snapshot, Jpeg, Bmp, Tiff, Unknown };

ImageFileKind ImageFileKindFromPath(const char* path);

// The library's format code for a picture file: 1 BMP, 3 JPEG, 6 TIFF; 0 otherwise.
int ImageFormatCode(ImageFileKind kind);
