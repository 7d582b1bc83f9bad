// The X server goes away while the editor is open (it ends, a remote display
// drops): the plug-in's connection breaks, and Xlib's default reaction would
// end the whole host at the plug-in's next X call. Each case starts an Xvfb
// server of its own, opens the editor in a host window on it, ends the
// server, and then makes the host's calls in a different order. Every call
// must return: the editor is inert, processing and effClose go on. The test
// host installs no X error handler of its own, so Xlib's defaults (which end
// the process) stand behind the plug-in's.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "host_window.h"

extern char** environ;

namespace {

// An Xvfb server of the test's own on a free display, which DISPLAY names.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        // -noreset: no reset when the last client goes (a connection made
        // meanwhile would fail).
        std::vector<std::string> args = {"Xvfb",       "-displayfd", fd,         "-noreset", "-screen",
                                         "0",          "640x480x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Its messages (the displays it finds taken) are not the test's.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &quiet, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&quiet);
        close(fds[1]);
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (pid_ == 0 || number.empty()) return;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        running_ = true;
    }
    ~XServer() { end(); }

    bool running() const { return running_; }
    // Ends the server and waits until it is gone.
    void end() {
        if (pid_ == 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
        running_ = false;
    }

private:
    pid_t pid_ = 0;
    bool running_ = false;
};

enum class First { Idle, Close, SetParameter, CloseInstance };

TEST(XServerLoss, EveryCallReturnsAndTheHostLivesOn) {
    if (!ORVALUNE_NATIVE_WINDOWS) GTEST_SKIP() << "this build's plug-in opens no windows";
    for (First first : {First::Idle, First::Close, First::SetParameter, First::CloseInstance}) {
        SCOPED_TRACE(static_cast<int>(first));
        XServer server;
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        // The host's window goes with the server: it is never touched again
        // (a host would hear of it through its own connection), only kept.
        static HostWindow* gone[4] = {};  // no destructor: still held at exit
        HostWindow* window = gone[static_cast<int>(first)] = new HostWindow;
        ASSERT_TRUE(window->ok()) << window->error();
        auto plugin = openInstance();
        plugin->dispatch(effMainsChanged, 0, 1);
        ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, window->handle()), 1);
        plugin->dispatch(effEditIdle);

        server.end();

        float silence[64] = {}, left[64], right[64];
        float* inputs[2] = {silence, silence};
        float* outputs[2] = {left, right};
        switch (first) {
            case First::Idle: plugin->dispatch(effEditIdle); break;
            case First::Close: plugin->dispatch(effEditClose); break;
            case First::SetParameter: plugin->setParameter(kVolume, 0.5f); break;
            case First::CloseInstance: break;
        }
        if (first != First::CloseInstance) {
            plugin->dispatch(effEditIdle);
            plugin->setParameter(kVowel, 0.2f);
            EXPECT_EQ(plugin->getParameter(kVowel), 0.2f);
            plugin->processReplacing(inputs, outputs, 64);
            plugin->dispatch(effEditClose);
            EXPECT_EQ(plugin->dispatch(effEditOpen, 0, 0, window->handle()), 0) << "no window without a server";
            plugin->dispatch(effEditIdle);
        }
        EXPECT_EQ(plugin->close(), 1);
    }
}

}  // namespace
