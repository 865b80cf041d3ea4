/*
 * Binds libjpeg's functions at run time and hands callers a table of pointers to them, or null. A
 * caller such as DecodeJpegFile asks Jpeg() first and makes its libjpeg calls through the result.
 * Two helpers bind the reading and the writing half of the table, and both must succeed.
 */
#include "engine/media/JpegLibrary.h"

#include "platform/SharedLibrary.h"

namespace {

bool BindDecompression(SharedLibrary& library, JpegApi& api) {
  // The chain stops at the first name that cannot be bound, so true means that every pointer of
  // this half is set.
  return library.Bind(api.stdError, "jpeg_std_error") &&
         library.Bind(api.createDecompress, "jpeg_CreateDecompress") &&
         library.Bind(api.memorySource, "jpeg_mem_src") && library.Bind(api.readHeader, "jpeg_read_header") &&
         library.Bind(api.calcOutputDimensions, "jpeg_calc_output_dimensions") &&
         library.Bind(api.startDecompress, "jpeg_start_decompress") &&
         library.Bind(api.readScanlines, "jpeg_read_scanlines") &&
         library.Bind(api.finishDecompress, "jpeg_finish_decompress") &&
         library.Bind(api.destroyDecompress, "jpeg_destroy_decompress");
}

bool BindCompression(SharedLibrary& library, JpegApi& api) {
  return library.Bind(api.createCompress, "jpeg_CreateCompress") &&
         library.Bind(api.stdioDestination, "jpeg_stdio_dest") && library.Bind(api.setDefaults, "jpeg_set_defaults") &&
         library.Bind(api.setQuality, "jpeg_set_quality") && library.Bind(api.startCompress, "jpeg_start_compress") &&
         library.Bind(api.writeScanlines, "jpeg_write_scanlines") &&
         library.Bind(api.finishCompress, "jpeg_finish_compress") &&
         library.Bind(api.destroyCompress, "jpeg_destroy_compress");
}

}  // namespace

const JpegApi* Jpeg() {
  return OpenLibraryOnce<JpegApi>("libjpeg.so.62", "JPEG pictures and screenshots",
                                  [](SharedLibrary& library, JpegApi& api) {
                                    // A library that lacks the writing half is refused for reading
                                    // too, so callers need not test single pointers.
                                    return BindDecompression(library, api) && BindCompression(library, api);
                                  });
}
