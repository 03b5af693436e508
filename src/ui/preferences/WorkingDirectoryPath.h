#pragma once
// What a working-folder path must be, and when two name the same folder.

#include <QString>

// With "/" appended when missing (nothing for an empty text).
QString WithTrailingSlash(const QString& path);
// An absolute path with no empty component, each component a valid file name.
bool IsValidWorkingDirectoryPath(const QString& path);
// Exactly the same path, blanks around it and a trailing "/" aside.
bool IsSameWorkingDirectory(const QString& a, const QString& b);
