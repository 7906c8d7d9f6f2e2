/*
 * Turns command lines into checked values in two stages. Arguments are first matched against a
 * program's option table and handed back as text in the order given, and the number readers then
 * convert that text strictly, refusing input with anything left over. The same table feeds the
 * usage text, so what is parsed and what is listed come from one place.
 */
#include "command_line.h"

#include "host/files/input_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace bf {

std::optional<std::vector<GivenOption>> parseCommandLine(
    const std::vector<std::string>& arguments, std::span<const OptionSpec> specs, std::string& error)
{
    // Names in the result are views of the table's own text, so that text must outlive them. A
    // repeated option is kept each time it is given.
    std::vector<GivenOption> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto spec =
            std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == argument; });
        if (spec == specs.end()) {
            error = "unknown option '" + quotedInput(argument) + "' (--help lists the options)";
            return std::nullopt;
        }
        if (spec->valueName.empty()) {
            given.push_back({spec->name, {}});
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like, even another option's name;
        // stepping past it keeps it from being matched as an option.
        given.push_back({spec->name, arguments[++i]});
    }
    return given;
}

std::string usageText(std::string_view program, std::string_view purpose, std::span<const OptionSpec> specs)
{
    constexpr std::size_t HELP_COLUMN = 24;
    std::string text = "Usage: " + std::string(program) + " [options]\n" + std::string(purpose) + "\n";
    for (const OptionSpec& spec : specs) {
        if (spec.help.empty())
            continue;  // a second name of an option already listed
        std::string line = "  " + std::string(spec.name);
        if (!spec.valueName.empty())
            line += " " + std::string(spec.valueName);
        // At least one blank parts name and help: a 30-character line grows to 31, so its help
        // starts past column 24.
        line.resize(std::max(line.size() + 1, HELP_COLUMN), ' ');
        // The later lines of a help stand under its first.
        std::string help(spec.help);
        for (std::size_t end = help.find('\n'); end != std::string::npos; end = help.find('\n', end + 1))
            help.insert(end + 1, HELP_COLUMN, ' ');
        text += line + help + "\n";
    }
    return text;
}

bool parseWholeNumber(std::string_view text, int& value)
{
    // A minus sign is taken but a plus is not. On "12x" the result is false though value is
    // already 12, so callers must go by the result.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parseSeconds(const std::string& text, double& value)
{
    // The stream would skip blanks before the number, and refuses them after it: a number is
    // written without either, as parseWholeNumber takes it.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0)
        return false;
    std::istringstream in(text);
    in >> value;
    // The stream is tested before the peek, because peeking at the end can itself set the fail
    // state.
    return in && in.peek() == std::char_traits<char>::eof() && std::isfinite(value);
}

}  // namespace bf
