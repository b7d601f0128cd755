// Writing whole files safely: the new contents go to a new file beside the target, reach the
// disk, and only then take the target's name, so a failure leaves the old file whole.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace brm {

// Replaces (or creates) `path` with `size` bytes; the file gets `mode`. False on any failure,
// with errno's value in *error when given; then nothing but the old file is left.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size, mode_t mode, int* error = nullptr);

// Replaces (or creates) `path` with what `write` puts into the file whose name it is given: a new
// file beside the target with the same extension (writers that choose the format by extension
// still do). Only when `write` returns is it renamed over the target, keeping the old file's
// permissions; when `write` raises, the new file is removed, the old one is left whole and the
// exception passes on. A file that cannot be made or renamed raises EInOutError.
void ReplaceFileWith(const std::string& path, const std::function<void(const std::string& newFile)>& write);

// The read-only attribute as the program shows and honours it: the owner's write permission is
// off. It holds for every user, root included (whom the system lets write anyway).
bool ReadOnlyMode(mode_t mode);
// The attribute of the file at `path` (a link is followed); false when it cannot be examined.
bool FileIsReadOnly(const std::string& path);

// Makes every missing folder of `path` with `mode`; true when it is (now) a folder.
bool MakeDirectories(const std::string& path, mode_t mode);

}  // namespace brm
