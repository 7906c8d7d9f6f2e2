// The command lines of Brimfrost's programs: each declares its options in a table, and one
// parser reads them all the same way, with the same one-line errors.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bf {

struct OptionSpec {
    std::string_view name;       // "--frames"
    std::string_view valueName;  // "N"; empty for an option that takes no value
    std::string_view help;       // empty for a second name of an option, left out of the usage text;
                                 // '\n' starts another line of it
};

struct GivenOption {
    std::string_view name;
    std::string value;
};

// The arguments as options of `specs`, in the order given; nothing, with one line in error, for
// an unknown option or a missing value. An argument the error quotes goes through quotedInput
// (host/files/input_file.h), as every program's errors about an option's value do.
std::optional<std::vector<GivenOption>> parseCommandLine(
    const std::vector<std::string>& arguments, std::span<const OptionSpec> specs, std::string& error);

// "Usage: PROGRAM [options]", what the program does, and a line for each option: the form
// help2man makes the manual pages from.
std::string usageText(std::string_view program, std::string_view purpose, std::span<const OptionSpec> specs);

// Whole numbers and seconds as the options write them, with no blank before or after; false for
// anything else.
bool parseWholeNumber(std::string_view text, int& value);
bool parseSeconds(const std::string& text, double& value);

}  // namespace bf
