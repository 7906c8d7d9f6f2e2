/*
 * Carries the settings between a file on disk and a Settings value, leaving the parsing and the
 * text itself to readSettings, settingsText and rememberedText. loadSettings fills in a
 * SettingsFile first; makeSettingsFile and rememberWindow then go by its path and present, so it
 * has to run before them. Failures come back as text for the caller to show.
 */
#include "settings_file.h"

#include "host/files/input_file.h"
#include "host/files/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

namespace bf {

namespace {

// Far above any settings file a player writes.
constexpr std::size_t MOST_SETTINGS_BYTES = 1 << 20;

// The span borrows the string's bytes. A temporary argument lives only to the end of the full
// expression, which is enough for a write made in that same call.
std::span<const uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Makes each missing folder on the way to path's file, private to the user as a config folder
// should be.
bool makeFolders(const std::string& path, std::string& problem)
{
    // The search starts at 1 to pass over a leading slash: "/a/b/c.conf" gives "/a", then "/a/b",
    // and never the file's own name.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = escapedInput(folder) + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

std::string defaultSettingsPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/brimfrost/brimfrost.conf";
    // A home folder that is not there (a system user's /nonexistent) is meant to stay so.
    const char* home = std::getenv("HOME");
    struct stat status { };
    if (home != nullptr && home[0] == '/' && ::stat(home, &status) == 0 && S_ISDIR(status.st_mode))
        return std::string(home) + "/.config/brimfrost/brimfrost.conf";
    return "";
}

bool loadSettings(
    const std::optional<std::string>& named, Settings& settings, SettingsFile& file, std::vector<std::string>& problems)
{
    file.path = named ? *named : defaultSettingsPath();
    file.present = false;
    if (file.path.empty())
        return true;
    struct stat status { };
    // Only a default file that does not exist is passed over in silence; any other stat error goes
    // on to the read.
    if (!named && ::stat(file.path.c_str(), &status) != 0 && errno == ENOENT)
        return true;
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!readInputFile(file.path, bytes, problem, MOST_SETTINGS_BYTES)) {
        problems.push_back(escapedInput(file.path) + ": " + problem);
        // An unreadable default file is reported but still gives true, and present stays false, so
        // rememberWindow leaves it alone.
        return !named;
    }
    file.present = true;
    readSettings(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file.path, settings, problems);
    return true;
}

bool makeSettingsFile(SettingsFile& file, std::string& problem)
{
    if (file.path.empty() || file.present)
        return true;
    struct stat status { };
    // present is also false for a file that exists but could not be read; this check keeps it from
    // being overwritten with defaults.
    if (::stat(file.path.c_str(), &status) == 0 || errno != ENOENT)
        return true;
    if (!makeFolders(file.path, problem))
        return false;
    file.present = writeOutputFile(file.path, bytesOf(settingsText(defaultSettings())), problem);
    return file.present;
}

bool rememberWindow(const SettingsFile& file, const Settings& settings, std::string& problem)
{
    if (!file.present)
        return true;
    // Read afresh, so that edits made since loading are kept.
    std::vector<uint8_t> bytes;
    if (!readInputFile(file.path, bytes, problem, MOST_SETTINGS_BYTES)) {
        problem = escapedInput(file.path) + ": " + problem;
        return false;
    }
    const std::string before(bytes.begin(), bytes.end());
    const std::string after = rememberedText(before, settings);
    return after == before || writeOutputFile(file.path, bytesOf(after), problem);
}

}  // namespace bf
