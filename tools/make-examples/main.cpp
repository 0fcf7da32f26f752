// make-examples: writes the example mechanisms (ExampleDesigns.h) as project files into a
// folder, examples/ of the source tree when they change:
//   build/tools/make-examples/make-examples examples
// Exit status: 0 written, 2 a bad command line, 1 a file that could not be written.

#include "ExampleDesigns.h"

#include "project/ProjectFile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-examples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make-examples: cannot make %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    for (const ExampleDesign& example : BuildExampleDesigns()) {
        const std::string path = folder + "/" + example.fileName;
        const SaveResult saved = SaveProjectFile(path, example.scene);
        if (!saved) {
            std::fprintf(stderr, "make-examples: %s\n", saved.failure->reason.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
