#pragma once
// The formats the batch writes web versions in: one row each (pipeline/OutputFormat.h), found by
// the name --format takes. JPEG comes first and is the default; its bytes are the window's.
//
//   const OutputFormat* format = FindBatchOutputFormat("webp");   // null: no such format
//   std::string names = BatchOutputFormatNames();                  // "jpeg, webp, avif ou jxl"

#include "pipeline/OutputFormat.h"

#include <span>
#include <string>
#include <string_view>

namespace varnelio {

const OutputFormat& WebpOutputFormat();
const OutputFormat& AvifOutputFormat();
const OutputFormat& JxlOutputFormat();

std::span<const OutputFormat* const> BatchOutputFormats();

const OutputFormat* FindBatchOutputFormat(std::string_view name);

// The names as --format takes them, "or" before the last: for the help and the messages.
std::string BatchOutputFormatNames();

} // namespace varnelio
