// Hosts scan plug-ins by loading and unloading them many times in one
// process: every unload must take the library out of the process and give
// back what its load took.

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plugin_instance.h"
#include "plugin_library.h"

namespace {

long residentBytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// dlopen, main, effOpen, effClose, dlclose.
void loadCreateCloseUnload(const std::string& path) {
    host::PluginLibrary library(path);
    host::PluginInstance instance(library);
    ASSERT_TRUE(instance);
    instance.dispatch(effOpen);
    instance.close();
}

TEST(LoadUnload, UnloadRemovesTheLibraryFromTheProcess) {
    const std::string path = host::PluginLibrary::defaultPath();
    loadCreateCloseUnload(path);
    void* stillLoaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(stillLoaded, nullptr) << "the library stayed loaded after its last dlclose";
    if (stillLoaded) dlclose(stillLoaded);
}

TEST(LoadUnload, ThousandCyclesKeepResidentMemoryFlat) {
    const std::string path = host::PluginLibrary::defaultPath();
    // The loader's and the allocator's own first-use growth is not the plug-in's.
    for (int i = 0; i < 20; ++i) loadCreateCloseUnload(path);
    const long before = residentBytes();
    for (int i = 0; i < 1000; ++i) loadCreateCloseUnload(path);
    const long growth = residentBytes() - before;
    std::printf("resident memory growth over 1000 load/unload cycles: %ld kB\n", growth / 1024);
    EXPECT_LT(growth, 4L << 20);
}

}  // namespace
