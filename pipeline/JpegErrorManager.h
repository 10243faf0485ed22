#pragma once
// The program's error manager for libjpeg: errors escape with longjmp and keep their message code;
// warnings are ignored.
//
// Functions that call the library set up a JpegErrorManager, call setjmp on its escape buffer and
// hold no C++ object needing destruction below that point; after the library's frames are gone
// they destroy the jpeg_*_struct and throw EJPEG(code), or the program's own error for one of the
// codes below.

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace varnelio {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
};

// Installs the manager on a compressor or decompressor (before jpeg_create_*).
jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager);

// Escapes with one of the program's own codes in place of a library message code.
[[noreturn]] void JpegEscape(j_common_ptr cinfo, int code);

// The program's own codes, below the library's (which start at 0).
inline constexpr int kJpegTooManyScans = -1;  // a progressive file with more scans than allowed
inline constexpr int kJpegFileReadError = -2; // the file source could not read

} // namespace varnelio
