/*
 * Gives the HEIF code a single table of libheif functions for the whole process, and deleters that
 * let unique_ptr own libheif's objects. Calls go through Libheif(), and so does each deleter, so
 * an object is released by the same library that made it. Libheif() does not call heif_init; a
 * caller that needs the decoder plugins opened ahead of time does so itself.
 */
#pragma once
// libheif, opened by the first HEIF or AVIF photo read (with the HEVC and AV1 decoders it loads),
// with the functions the reader calls, and owners that release what it hands out.
//
//   std::unique_ptr<heif_image_handle, HandleFreer> handle(...);
//   Libheif().heif_image_handle_get_width(handle.get());

#include "platform/core/LoadedLibrary.h"

#include <libheif/heif.h>
#include <libheif/heif_items.h>
#include <libheif/heif_properties.h>

#include <memory>

namespace varnelio {

struct HeifLibrary {
    HeifLibrary();

    // Stays first: members are initialised in declaration order, so the library is constructed
    // before the function members declared from it below.
    LoadedLibrary library;
    VARNELIO_LOADED_FUNCTION(library, heif_context_alloc)
    VARNELIO_LOADED_FUNCTION(library, heif_context_free)
    VARNELIO_LOADED_FUNCTION(library, heif_context_get_image_handle)
    VARNELIO_LOADED_FUNCTION(library, heif_context_get_primary_image_handle)
    VARNELIO_LOADED_FUNCTION(library, heif_context_read_from_reader)
    VARNELIO_LOADED_FUNCTION(library, heif_context_set_maximum_image_size_limit)
    VARNELIO_LOADED_FUNCTION(library, heif_decode_image)
    VARNELIO_LOADED_FUNCTION(library, heif_decoding_options_alloc)
    VARNELIO_LOADED_FUNCTION(library, heif_decoding_options_free)
    VARNELIO_LOADED_FUNCTION(library, heif_image_get_height)
    VARNELIO_LOADED_FUNCTION(library, heif_image_get_plane_readonly)
    VARNELIO_LOADED_FUNCTION(library, heif_image_get_width)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_auxiliary_image_handle)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_auxiliary_type)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_color_profile_type)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_height)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_ispe_height)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_ispe_width)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_item_id)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_list_of_auxiliary_image_IDs)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_list_of_metadata_block_IDs)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_luma_bits_per_pixel)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_metadata)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_metadata_size)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_nclx_color_profile)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_number_of_auxiliary_images)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_raw_color_profile)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_raw_color_profile_size)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_get_width)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_has_alpha_channel)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_is_premultiplied_alpha)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_release)
    VARNELIO_LOADED_FUNCTION(library, heif_init)
    VARNELIO_LOADED_FUNCTION(library, heif_image_handle_release_auxiliary_type)
    VARNELIO_LOADED_FUNCTION(library, heif_image_release)
    VARNELIO_LOADED_FUNCTION(library, heif_item_get_item_data)
    VARNELIO_LOADED_FUNCTION(library, heif_item_get_property_transform_mirror)
    VARNELIO_LOADED_FUNCTION(library, heif_item_get_property_transform_rotation_ccw)
    VARNELIO_LOADED_FUNCTION(library, heif_item_get_property_type)
    VARNELIO_LOADED_FUNCTION(library, heif_item_get_transformation_properties)
    VARNELIO_LOADED_FUNCTION(library, heif_nclx_color_profile_free)
    VARNELIO_LOADED_FUNCTION(library, heif_release_item_data)
};

// The function-local static makes concurrent first calls wait for one construction. If that
// construction throws, the next call tries again.
const HeifLibrary& Libheif();

// libheif refuses a side longer than this before decoding anything (its own default is larger).
inline constexpr int kMaxHeifSide = 1 << 16;

// HeifReader::State declares its context before its handle and image, so members destroyed in
// reverse order release those two first and the context last.
struct ContextFreer {
    void operator()(heif_context* context) const noexcept { Libheif().heif_context_free(context); }
};
// OpenHeif passes the handle to its owner only after Require has accepted the result; unique_ptr
// skips the deleter while it holds null.
struct HandleFreer {
    void operator()(heif_image_handle* handle) const noexcept { Libheif().heif_image_handle_release(handle); }
};
// The row pointer from heif_image_get_plane_readonly points into the image, so it is invalid once
// this runs, as after HeifReader::Finish.
struct ImageFreer {
    void operator()(heif_image* image) const noexcept { Libheif().heif_image_release(image); }
};
// libheif allocates the options itself, so they must go back to it rather than to delete.
struct OptionsFreer {
    void operator()(heif_decoding_options* options) const noexcept {
        Libheif().heif_decoding_options_free(options);
    }
};
// DescribeColours takes ownership before it looks at the error, so a profile handed out along with
// an error is still freed.
struct NclxFreer {
    void operator()(heif_color_profile_nclx* nclx) const noexcept {
        Libheif().heif_nclx_color_profile_free(nclx);
    }
};

} // namespace varnelio
