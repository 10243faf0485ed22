#pragma once
// The batch tool's --help, written from the option table (BatchOptions.h): each option's line(s)
// under its group's heading, the value's name beside the option, the text wrapped at one column.
//
//   out << BatchHelpText();

#include <string>

namespace varnelio {

std::string BatchHelpText();

} // namespace varnelio
