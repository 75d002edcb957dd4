#pragma once
// Finds the ONNX test models that voxtrel_add_onnx_test_models generated for this test target, and
// builds model-set sections of a voice file from them.

#include "engine/foundation/Configuration.h"
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace hvsinger2::test
{

// The model's bytes from a folder of generated models; std::runtime_error when it is not there.
inline std::string ReadOnnxTestModel(const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name + ".onnx";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("no ONNX test model " + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A model-set section: the settings image, the model count, then each model's length and bytes.
inline void WriteOnnxModelSet(const std::string& folder, IOutputStream& output, const Configuration& settings,
                              const std::vector<std::string>& names)
{
    settings.ToStream(output);
    output << static_cast<uint8_t>(names.size());
    for (const std::string& name : names)
    {
        const std::string model = ReadOnnxTestModel(folder, name);
        output << static_cast<uint64_t>(model.size());
        WriteExactly(output, model.data(), model.size());
    }
}

// The same for the models of the calling test target (only there is the folder known).
#ifdef VOXTREL_ONNX_TEST_MODELS
inline std::string OnnxTestModelFolder()
{
    return VOXTREL_ONNX_TEST_MODELS;
}

inline std::string OnnxTestModelPath(const std::string& name)
{
    return OnnxTestModelFolder() + "/" + name + ".onnx";
}

// The model's bytes; std::runtime_error when the target did not ask for it.
inline std::string ReadOnnxTestModel(const std::string& name)
{
    return ReadOnnxTestModel(OnnxTestModelFolder(), name);
}

inline void WriteOnnxModelSet(IOutputStream& output, const Configuration& settings,
                              const std::vector<std::string>& names)
{
    WriteOnnxModelSet(OnnxTestModelFolder(), output, settings, names);
}
#endif

// Settings with NUM_THREADS 1, so that tests (and ThreadSanitizer) meet no runtime worker threads.
inline Configuration OneThreadSettings()
{
    Configuration settings;
    settings.Set("NUM_THREADS", "1");
    return settings;
}

} // namespace hvsinger2::test
