#pragma once

#include "IniDocument.h"

#include <QString>

#include <functional>

// The layout file on disk: sys.ini in the executable's folder, worked out
// afresh by each command.
QString LayoutFilePath();

// The file as it is on disk. Reading never fails: a missing or unreadable
// file reads as an empty one.
layout::IniDocument ReadLayoutFile(const QString &path);

// Applies `update` to the file's text in memory, then replaces the file in one
// step: written to a temporary file in the same folder, flushed to the disk,
// renamed over the old one. On any failure the old file stays as it was, and
// AppError "Unable to write to <path>" is raised. A file that cannot be read
// is not replaced (its contents would be lost), nor is a file without any
// write permission, even for a user who could write it (root).
void UpdateLayoutFile(const QString &path, const std::function<void(layout::IniDocument &)> &update);
