// The desktop program in a real X session: a virtual display (Xvfb) with a small window manager
// (evilwm, for fullscreen and focus), keys and focus sent as a player's would be (xdotool), and
// SDL's dummy audio driver. Tests skip, saying what is missing, where those programs are not
// installed (scripts/install-dependencies installs them).
#pragma once

#include "e2e/run_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bf::test {

// Whether the cursor that the X server at `display` draws where the pointer is has no pixel that
// is not wholly transparent (Xlib's macros kept out of the tests).
bool pointerShowsNothing(const std::string& display);

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class DesktopSession : public RunnerTest {
protected:
    static constexpr int SCREEN_WIDTH = 1280;
    static constexpr int SCREEN_HEIGHT = 1024;

    void SetUp() override
    {
        RunnerTest::SetUp();
        for (const char* tool : {"Xvfb", "xdotool", "evilwm", "xprop", "xwininfo"})
            if (std::system(("command -v " + std::string(tool) + " > /dev/null").c_str()) != 0)
                GTEST_SKIP() << tool << " is not installed (scripts/install-dependencies installs it)";
        startDisplay();
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        windowManager_ = spawn({"evilwm", "-fn", "fixed"}, "evilwm.txt");
        // SDL looks for the window manager once, when it starts: the game must not come first.
        for (int tries = 0; tries < 100 && tool("xprop -root _NET_SUPPORTING_WM_CHECK").find('#') == std::string::npos;
             ++tries)
            pause(50);
    }

    void TearDown() override
    {
        for (pid_t* pid : {&game_, &windowManager_, &server_})
            stop(*pid);
        RunnerTest::TearDown();
    }

    // Starts brimfrost in the scratch folder with the given options, on SDL's dummy sound
    // driver or on whatever sound the machine has.
    void startGame(const std::vector<std::string>& options, bool machinesSound = false)
    {
        machinesSound_ = machinesSound;
        window_.clear();
        std::vector<std::string> command{programBeside("brimfrost")};
        command.insert(command.end(), options.begin(), options.end());
        game_ = spawn(command, "game-err.txt", "game-out.txt");
    }

    // The game's window, once it is shown and has the focus; empty after 20 seconds without.
    std::string waitForWindow()
    {
        for (int tries = 0; tries < 200 && window_.empty(); ++tries) {
            window_ = tool("xdotool search --onlyvisible --name '^Brimfrost'");
            if (window_.find('\n') != std::string::npos)
                window_ = window_.substr(0, window_.find('\n'));
            if (window_.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!window_.empty())
            focus(true);
        return window_;
    }

    // Gives the focus to the game's window, or takes it away to the desktop behind it. The
    // pointer goes along, since the window manager gives the focus to the window under it.
    void focus(bool toGame)
    {
        if (toGame) {
            tool("xdotool mousemove --window " + window_ + " 10 10");
            tool("xdotool windowfocus --sync " + window_);
        } else {
            tool("xdotool mousemove 2 2");
            tool("xdotool windowfocus $(xwininfo -root | awk '/Window id/ {print $4}')");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    WindowGeometry geometry()
    {
        const std::string shell = tool("xdotool getwindowgeometry --shell " + window_);
        WindowGeometry g;
        auto value = [&](const std::string& name) {
            const auto at = shell.find(name + "=");
            return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
        };
        g.x = value("X");
        g.y = value("Y");
        g.width = value("WIDTH");
        g.height = value("HEIGHT");
        return g;
    }

    // The geometry once it has settled to `wanted` (a toggle takes a moment), or as it stands
    // after two seconds.
    WindowGeometry geometryBecoming(int width, int height)
    {
        WindowGeometry g = geometry();
        for (int tries = 0; tries < 40 && (g.width != width || g.height != height); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            g = geometry();
        }
        return g;
    }

    std::string windowName() { return tool("xdotool getwindowname " + window_); }

    // Makes the window this size, as a player dragging its edge does.
    void resize(int width, int height)
    {
        tool("xdotool windowsize --sync " + window_ + " " + std::to_string(width) + " " + std::to_string(height));
        pause(200);
    }

    // The window's name once it starts with `start`, or as it stands after `seconds`.
    std::string windowNameBecoming(const std::string& start, int seconds)
    {
        std::string name = windowName();
        for (int tries = 0; tries < seconds * 20 && name.rfind(start, 0) != 0; ++tries) {
            pause(50);
            name = windowName();
        }
        return name;
    }

    // A property of the window as xprop prints it.
    std::string windowProperty(const std::string& property) { return tool("xprop -id " + window_ + " " + property); }

    // Whether the pointer, where it is, shows nothing (desktop_pointer.cpp).
    bool pointerHidden() const { return pointerShowsNothing(display_); }

    // Whether the game is still running.
    bool gameRunning()
    {
        int status = 0;
        if (game_ > 0 && waitpid(game_, &status, WNOHANG) == game_) {
            gameStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            game_ = -1;
        }
        return game_ > 0;
    }

    // A key held as long as a player's press, so that a frame or two sees it down: the game
    // reads the key table once a frame.
    void press(const std::string& key, int milliseconds = 150)
    {
        tool("xdotool keydown " + key);
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        tool("xdotool keyup " + key);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Gives up the game with Esc and, once the window waits at its end, quits with Esc again. A
    // press made while the game was still starting (its keyboard handler not yet in place) does
    // not give it up, so Esc goes again until the end shows.
    void giveUpAndQuit()
    {
        for (int tries = 0; tries < 3; ++tries) {
            press("Escape", 300);
            if (windowNameBecoming("Brimfrost - Enter", 5).rfind("Brimfrost - Enter", 0) == 0)
                break;
        }
        press("Escape");
    }

    void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    // Waits for a file the game writes; false after `seconds`.
    bool waitForFile(const std::string& name, int seconds)
    {
        for (int tries = 0; tries < seconds * 20 && !exists(name); ++tries)
            pause(50);
        return exists(name);
    }

    // The game's exit status once it has ended by itself; -1 (and the game killed) after
    // `seconds`.
    int waitForGame(int seconds)
    {
        if (game_ <= 0)
            return gameStatus_;
        for (int tries = 0; tries < seconds * 20; ++tries) {
            int status = 0;
            if (waitpid(game_, &status, WNOHANG) == game_) {
                game_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            pause(50);
        }
        stop(game_);
        return -1;
    }

    // Asks the game to end, as closing its window does (SDL turns the signal into the same
    // request), and returns its exit status.
    int closeGame()
    {
        ::kill(game_, SIGTERM);
        return waitForGame(20);
    }

    // Ends the game as a crash or a kill would, with no chance to tidy up.
    void killGame()
    {
        ::kill(game_, SIGKILL);
        waitpid(game_, nullptr, 0);
        game_ = -1;
    }

    // Files in the scratch folder whose names start with `prefix`.
    std::vector<std::string> filesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path("")))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

private:
    void startDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        server_ = fork();
        if (server_ == 0) {
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }

    // Runs a program with the session's environment in the scratch folder.
    pid_t spawn(const std::vector<std::string>& command, const std::string& errFile, const std::string& outFile = "")
    {
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        if (chdir(path("").c_str()) != 0)
            _exit(127);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        const int out = open(outFile.empty() ? "/dev/null" : outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        environment();
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    void environment() const
    {
        setenv("DISPLAY", display_.c_str(), 1);
        // The game's settings file goes in the scratch folder, never the user's own.
        setenv("HOME", path("").c_str(), 1);
        setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        if (machinesSound_)
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        // SDL's own renderer: no GL emulated on the processor for a test.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        // The X, D-Bus and GL libraries behind a real window keep memory of their own to the end
        // of the process, which the sanitize build's leak check would blame on the game. Every
        // headless test still checks the game itself for leaks.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":detect_leaks=0").c_str(), 1);
    }

    // Runs a shell command of the session's tools and returns its output, trimmed.
    std::string tool(const std::string& command)
    {
        const std::string line = "export DISPLAY=" + display_ + "; " + command + " 2>/dev/null";
        std::string output;
        if (std::FILE* pipe = popen(line.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                output += buffer;
            pclose(pipe);
        }
        while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
            output.pop_back();
        return output;
    }

    static void stop(pid_t& pid)
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        for (int tries = 0; tries < 40; ++tries) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    std::string display_;
    std::string window_;
    bool machinesSound_ = false;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    pid_t game_ = -1;
    int gameStatus_ = -1;  // once gameRunning has seen it end
};

}  // namespace bf::test
