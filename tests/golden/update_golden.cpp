// golden-update: writes the fingerprints and the end state (every scalar field, each table as a
// CRC-32) of golden runs from their recordings.
// scripts/update-golden records the runs anew and then calls this for each.
#include "golden_run.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: golden-update RUN...   (RUN.rec is read; RUN.frames and RUN.end.json are written)\n";
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string base = argv[i];
        bf::Recording recording;
        std::string problem;
        if (!bf::readRecording(base + ".rec", recording, problem)) {
            std::cerr << "golden-update: " << problem << '\n';
            return 1;
        }
        const bf::golden::GoldenResult result = bf::golden::replayGolden(recording);
        if (!result.stopped.empty()) {
            std::cerr << "golden-update: " << base << ".rec: " << result.stopped << '\n';
            return 1;
        }
        std::ofstream(base + ".frames", std::ios::binary) << bf::golden::fingerprintText(result.frames);
        std::ofstream(base + ".end.json", std::ios::binary)
            << bf::golden::endStateText(bf::golden::keptEndState(result.endState));
        std::cout << base << ": " << result.frames.size() << " frames\n";
    }
    return 0;
}
