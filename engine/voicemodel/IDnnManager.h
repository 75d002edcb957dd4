#pragma once
// A voice's table of DNN models: for a model kind (FFNN, CNN1, ... see ModelName.h) and a language it
// hands out the model and the label compiler that makes the model's input vectors. Loaded and
// cleared only while the voice is loaded or released; lookups may come from any thread after that.

#include <cstdint>

namespace hvsinger2
{

class DnnModel;
class DnnLabelCompiler;

class IDnnManager
{
public:
    // Runs one segment of one model: reads a segment of input floats, writes a segment of output.
    // Run is called from several threads at once (every synthesizer of the voice, their workers).
    class IProcessor
    {
    public:
        virtual ~IProcessor() = default;
        virtual bool Run(const float* input, float* output) = 0;
    };

    virtual ~IDnnManager() = default;
    virtual void Clear() = 0;
    // Null when the voice has no such model.
    virtual DnnModel* GetModel(int32_t kind, int32_t language) = 0;
    virtual const DnnModel* GetModel(int32_t kind, int32_t language) const = 0;
    virtual const DnnLabelCompiler* GetLabelCompiler(int32_t kind, int32_t language) const = 0;
};

} // namespace hvsinger2
