// Writing whole files safely: the new contents go to a new file beside the target, reach the
// disk, and only then take the target's name, so a failure leaves the old file whole.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace brm {

// Replaces (or creates) `path` with `size` bytes; the file gets `mode`. False on any failure,
// with errno's value in *error when given; then nothing but the old file is left.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size, mode_t mode, int* error = nullptr);

// Makes every missing folder of `path` with `mode`; true when it is (now) a folder.
bool MakeDirectories(const std::string& path, mode_t mode);

}  // namespace brm
