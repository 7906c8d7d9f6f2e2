// Where the desktop game's settings file is, reading it, making it on the first run, and writing
// the window back into it at the end.
#pragma once

#include "settings.h"

#include <optional>
#include <string>
#include <vector>

namespace bf {

struct SettingsFile {
    std::string path;      // empty where there is none: no home folder to keep it in
    bool present = false;  // whether it is there: read, or made on this run
};

// $XDG_CONFIG_HOME/brimfrost/brimfrost.conf, or ~/.config/brimfrost/brimfrost.conf where
// XDG_CONFIG_HOME is unset or not an absolute path; empty without a home folder that is there.
std::string defaultSettingsPath();

// Reads the settings file over the defaults: the one named (--config), or the default one. A
// problem in a line is one line of problems, and the rest is still read. A file named that cannot
// be read is false, with one line in problems; the default one missing is no problem.
bool loadSettings(const std::optional<std::string>& named, Settings& settings, SettingsFile& file,
    std::vector<std::string>& problems);

// Makes the default settings file, with its folders, where it is missing. False, with one line in
// problem, when it cannot be written.
bool makeSettingsFile(SettingsFile& file, std::string& problem);

// Writes the window's fullscreen and size of `settings` into the settings file, every other line
// of it as it stands now. False, with one line in problem, when the file cannot be read or
// written; true with nothing done for a file that is not there.
bool rememberWindow(const SettingsFile& file, const Settings& settings, std::string& problem);

}  // namespace bf
