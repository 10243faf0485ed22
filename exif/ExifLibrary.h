#pragma once
// libexif, opened once by the first photo whose camera data is read or laid out (the photo options'
// in photo-options/, a TIFF photo's in formats/), never at start-up, with the functions both call.
//
//   const ExifLibrary& exif = Libexif();            // Exception when it cannot be opened
//   ExifData* data = exif.exif_data_new_mem(memory);

#include "platform/core/LoadedLibrary.h"

#include <libexif/exif-data.h>

namespace varnelio {

struct ExifLibrary {
    ExifLibrary();

    LoadedLibrary library;
    VARNELIO_LOADED_FUNCTION(library, exif_content_add_entry)
    VARNELIO_LOADED_FUNCTION(library, exif_content_get_entry)
    VARNELIO_LOADED_FUNCTION(library, exif_content_remove_entry)
    VARNELIO_LOADED_FUNCTION(library, exif_data_get_byte_order)
    VARNELIO_LOADED_FUNCTION(library, exif_data_load_data)
    VARNELIO_LOADED_FUNCTION(library, exif_data_new_mem)
    VARNELIO_LOADED_FUNCTION(library, exif_data_save_data)
    VARNELIO_LOADED_FUNCTION(library, exif_data_set_byte_order)
    VARNELIO_LOADED_FUNCTION(library, exif_data_set_option)
    VARNELIO_LOADED_FUNCTION(library, exif_data_unref)
    VARNELIO_LOADED_FUNCTION(library, exif_data_unset_option)
    VARNELIO_LOADED_FUNCTION(library, exif_entry_new_mem)
    VARNELIO_LOADED_FUNCTION(library, exif_entry_unref)
    VARNELIO_LOADED_FUNCTION(library, exif_get_long)
    VARNELIO_LOADED_FUNCTION(library, exif_get_short)
    VARNELIO_LOADED_FUNCTION(library, exif_mem_alloc)
    VARNELIO_LOADED_FUNCTION(library, exif_mem_free)
    VARNELIO_LOADED_FUNCTION(library, exif_mem_new)
    VARNELIO_LOADED_FUNCTION(library, exif_mem_new_default)
    VARNELIO_LOADED_FUNCTION(library, exif_mem_unref)
    VARNELIO_LOADED_FUNCTION(library, exif_set_long)
    VARNELIO_LOADED_FUNCTION(library, exif_set_short)
};

const ExifLibrary& Libexif();

} // namespace varnelio
