// The editor-snapshot command: the plug-in's parameter values, after the
// program and settings of the command line, drawn as the editor shows them.

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "commands.h"
#include "editor_snapshot.h"
#include "errors.h"
#include "host_session.h"
#include "output_file.h"

namespace render {

// The extension is checked before anything is opened or loaded, so a bad name fails as a usage
// error at once.
int editorSnapshotCommand(const Options& options) {
    if (!hasPngExtension(options.editorSnapshot))
        throw UsageError("--editor-snapshot writes a PNG picture: give a name ending in .png");
    OutputFile output(options.editorSnapshot);
    std::vector<float> values;
    {
        HostSession session(pluginPath(options), 44100.0, options.blockSize);
        session.configure(options.program, options.settings);
        values = session.parameterValues();
    }
    // The snapshot takes eight values. Missing ones stay 0 and any beyond eight are dropped: five
    // values leave the last three at 0.
    float parameters[8] = {};
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), 8), parameters);

    // Failures while encoding or writing are rethrown with the output's name, and commit is
    // reached only after a successful write.
    try {
        const std::vector<std::uint8_t> png = picture_file::encode(editorSnapshot(parameters));
        if (png.empty()) throw std::runtime_error("the picture cannot be encoded");
        output.write(png.data(), png.size());
    } catch (const std::exception& error) {
        throw std::runtime_error("cannot write editor snapshot " + output.name() + ": " + error.what());
    }
    output.commit();
    if (!options.quiet) std::printf("wrote %s\n", output.name().c_str());
    return 0;
}

}  // namespace render
