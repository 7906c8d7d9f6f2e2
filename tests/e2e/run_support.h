// Running the real brimfrost-run program from a test, in a scratch folder of its own. The build
// puts its programs beside the test programs.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace bf::test {

// The path of the build's program `name`, which lies beside this test program.
inline std::string programBeside(const char* name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
            ("brimfrost-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }

    void writeFile(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

    std::string readFile(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    nlohmann::json readJson(const std::string& name) const { return nlohmann::json::parse(readFile(name)); }

    // The scratch folder's names, less the two the runs' lines go to.
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            found.insert(entry.path().filename().string());
        found.erase("stdout.txt");
        found.erase("stderr.txt");
        return found;
    }

    // Runs brimfrost-run in the scratch folder with the given arguments.
    RunResult run(const std::string& arguments) const
    {
        const std::string program = programBeside("brimfrost-run");
        const std::string command =
            "cd '" + dir_.string() + "' && '" + program + "' " + arguments + " > stdout.txt 2> stderr.txt < /dev/null";
        const int status = std::system(command.c_str());
        RunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile("stdout.txt");
        result.err = readFile("stderr.txt");
        return result;
    }

private:
    std::filesystem::path dir_;
};

}  // namespace bf::test
