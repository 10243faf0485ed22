/*
 * Gathers the libpng entry points in one object, so that the PNG reader makes its library calls
 * through Libpng(). The png.h header supplies the types, constants and macros that go with them.
 * The png_jmpbuf() macro would name png_set_longjmp_fn directly, so the reader calls that function
 * through this table instead.
 */
#pragma once
// libpng, opened once by the first PNG photo read, never at start-up, with the functions the
// PNG reader calls.
//
//   png_structp png = Libpng().png_create_read_struct(...);   // Exception when it cannot be opened

#include "platform/core/LoadedLibrary.h"

#include <png.h>

namespace varnelio {

struct PngLibrary {
    PngLibrary();

    // Each line below names this member, and members are initialised in declaration order, so it
    // stays ahead of them.
    LoadedLibrary library;
    // A further libpng function called as Libpng().name(...) needs its own line here.
    VARNELIO_LOADED_FUNCTION(library, png_create_info_struct)
    VARNELIO_LOADED_FUNCTION(library, png_create_read_struct)
    VARNELIO_LOADED_FUNCTION(library, png_destroy_read_struct)
    VARNELIO_LOADED_FUNCTION(library, png_error)
    VARNELIO_LOADED_FUNCTION(library, png_get_IHDR)
    VARNELIO_LOADED_FUNCTION(library, png_get_bit_depth)
    VARNELIO_LOADED_FUNCTION(library, png_get_cHRM)
    VARNELIO_LOADED_FUNCTION(library, png_get_color_type)
    VARNELIO_LOADED_FUNCTION(library, png_get_eXIf_1)
    VARNELIO_LOADED_FUNCTION(library, png_get_error_ptr)
    VARNELIO_LOADED_FUNCTION(library, png_get_gAMA)
    VARNELIO_LOADED_FUNCTION(library, png_get_iCCP)
    VARNELIO_LOADED_FUNCTION(library, png_get_io_ptr)
    VARNELIO_LOADED_FUNCTION(library, png_get_rowbytes)
    VARNELIO_LOADED_FUNCTION(library, png_get_sRGB)
    VARNELIO_LOADED_FUNCTION(library, png_get_valid)
    VARNELIO_LOADED_FUNCTION(library, png_longjmp)
    VARNELIO_LOADED_FUNCTION(library, png_read_end)
    VARNELIO_LOADED_FUNCTION(library, png_read_image)
    VARNELIO_LOADED_FUNCTION(library, png_read_info)
    VARNELIO_LOADED_FUNCTION(library, png_read_row)
    VARNELIO_LOADED_FUNCTION(library, png_read_update_info)
    VARNELIO_LOADED_FUNCTION(library, png_set_chunk_malloc_max)
    VARNELIO_LOADED_FUNCTION(library, png_set_expand_gray_1_2_4_to_8)
    VARNELIO_LOADED_FUNCTION(library, png_set_interlace_handling)
    VARNELIO_LOADED_FUNCTION(library, png_set_longjmp_fn)
    VARNELIO_LOADED_FUNCTION(library, png_set_palette_to_rgb)
    VARNELIO_LOADED_FUNCTION(library, png_set_read_fn)
    VARNELIO_LOADED_FUNCTION(library, png_set_swap)
    VARNELIO_LOADED_FUNCTION(library, png_set_tRNS_to_alpha)
    VARNELIO_LOADED_FUNCTION(library, png_set_user_limits)
};

// The same object at each call, so the reference may be kept; PngReader's state also goes through
// it to free its libpng structures.
const PngLibrary& Libpng();

} // namespace varnelio
