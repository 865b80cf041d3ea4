#pragma once
// Whole-buffer zlib wrappers (replay bodies, image frames, engine data).

#include <cstddef>
#include <cstdint>
#include <vector>

// The zlib stream of the n bytes at data, exactly as long as zlib made it.
std::vector<uint8_t> CompressBuffer(const void* data, size_t n);

// Inflates the zlib stream of n bytes at data into out, which is sized to
// `size` bytes (zero-filled) first and then cut to the bytes produced.
// Returns zlib's result: Z_OK (0) on success; on failure (damaged stream,
// or more than `size` bytes of output) out is left empty. `size` usually
// comes from a stored header: callers bound it before asking.
int UncompressBuffer(std::vector<uint8_t>& out, size_t size, const void* data, size_t n);

// Inflates into `size` bytes the caller holds at out (a part of a larger
// buffer: no copy afterwards); size becomes the bytes produced. zlib's result.
int UncompressInto(uint8_t* out, size_t& size, const void* data, size_t n);
