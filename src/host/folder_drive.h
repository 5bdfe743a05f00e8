// SPDX-License-Identifier: GPL-2.0-or-later
// A drive on a folder of the host, as a PC emulator mounts one: a host name
// that is no valid 8.3 name is invisible to DOS, names match whatever their
// case, a created file gets its upper-case DOS name, and nothing outside the
// folder can be reached (symbolic links that lead out are left out).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/drive.h"

namespace host {

// How a file a program creates or empties reaches the folder: written beside
// the old one and put in its place when it is closed, so that a run cut short
// leaves the old file whole; or in place, where the folder itself is kept
// whole file by file at each close (the web page's storage).
enum class FileWrites { kWholeAtClose, kInPlace };

// What the drive did to an entry of the folder, told as soon as it is done,
// with the entry's host path: a file written (at the close of a file opened
// for writing or created, whose time or bytes may have changed) or a folder
// made; a file removed. The web page keeps the browser's storage in step by it.
enum class FileChange { kWritten = 1, kRemoved = 2 };
using FileChanges = std::function<void(FileChange change, const std::string& hostPath)>;

// `folder`: the host directory; a missing one is a drive that is not ready.
// `changes`, when set, hears of every change the drive makes.
std::shared_ptr<pc::dos::Drive> MakeFolderDrive(const std::string& folder,
                                                FileWrites writes = FileWrites::kWholeAtClose,
                                                FileChanges changes = nullptr);

}  // namespace host
