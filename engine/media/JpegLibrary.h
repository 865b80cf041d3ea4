#pragma once

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

// libjpeg's functions the program calls, to read pictures and to write
// screenshots. The library loads with the first JPEG read or written, not
// with the program.
struct JpegApi {
  decltype(&jpeg_std_error) stdError;
  decltype(&jpeg_CreateDecompress) createDecompress;
  decltype(&jpeg_mem_src) memorySource;
  decltype(&jpeg_read_header) readHeader;
  decltype(&jpeg_calc_output_dimensions) calcOutputDimensions;
  decltype(&jpeg_start_decompress) startDecompress;
  decltype(&jpeg_read_scanlines) readScanlines;
  decltype(&jpeg_finish_decompress) finishDecompress;
  decltype(&jpeg_destroy_decompress) destroyDecompress;
  decltype(&jpeg_CreateCompress) createCompress;
  decltype(&jpeg_stdio_dest) stdioDestination;
  decltype(&jpeg_set_defaults) setDefaults;
  decltype(&jpeg_set_quality) setQuality;
  decltype(&jpeg_start_compress) startCompress;
  decltype(&jpeg_write_scanlines) writeScanlines;
  decltype(&jpeg_finish_compress) finishCompress;
  decltype(&jpeg_destroy_compress) destroyCompress;
};

// Null when the library or one of its functions is missing. Safe from any thread.
const JpegApi* Jpeg();
