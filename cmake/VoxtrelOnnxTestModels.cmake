# voxtrel_add_onnx_test_models(<target> <model name>...)
#
# Generates tiny ONNX models with fixed weights for the tests of <target> into
# ${CMAKE_CURRENT_BINARY_DIR}/<target>-onnx-models before <target> builds, and tells <target> where
# they are (VOXTREL_ONNX_TEST_MODELS; engine/testing/OnnxTestModels.h finds a model by name there).
# A model's name describes it (double_4_3, affine_4_5_3, conv_256_4_3, vocoder_4_2_3_1_1_1, ...):
# the families and the exact outputs they compute are listed at the top of
# engine/testing/make_onnx_test_models.py.
set(VOXTREL_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python with Debian's onnx and numpy, for the test models")
set(VOXTREL_ONNX_TEST_MODEL_SCRIPT "${PROJECT_SOURCE_DIR}/engine/testing/make_onnx_test_models.py")

function(voxtrel_add_onnx_test_models target)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}-onnx-models")
    # Lists of models may overlap; each is generated once.
    set(names ${ARGN})
    list(REMOVE_DUPLICATES names)
    set(models)
    foreach(name ${names})
        list(APPEND models "${folder}/${name}.onnx")
    endforeach()
    add_custom_command(OUTPUT ${models}
        COMMAND "${VOXTREL_PYTHON}" "${VOXTREL_ONNX_TEST_MODEL_SCRIPT}" "${folder}" ${names}
        DEPENDS "${VOXTREL_ONNX_TEST_MODEL_SCRIPT}"
        COMMENT "Generating ONNX test models for ${target}"
        VERBATIM)
    add_custom_target(${target}_onnx_models DEPENDS ${models})
    add_dependencies(${target} ${target}_onnx_models)
    target_compile_definitions(${target} PRIVATE VOXTREL_ONNX_TEST_MODELS="${folder}")
endfunction()

# The networks of the synthetic test voice (engine/testing/SyntheticVoice.cpp names the same models):
# a test target that builds the voice passes these to voxtrel_add_onnx_test_models, with its own.
set(VOXTREL_SYNTHETIC_VOICE_MODELS
    linear_1_3_3_0i0_1i1_2i2
    linear_1_5_3_0i0_1i1_2i2
    linear_1_6_3_0i0_1i1_2i2
    linear_256_6_6_0i0_1n1_1b1_3b6_4n1_4b1_5b4
    linear_256_12_31_7b1_8b1_9b1_10b1_11b1_12b1_13b1_14b1_15b1_16b1_17b1
    linear_1_5_2_0i3_1i4
    linear_1_5_1_0i2
    linear_1_2_8_0b4_1b4_2b4_0i0w10_1i0w10_2i0w10_3b1_4b1_5b1_6b12_6i0w30_7b4
    vocoder_8_240_35_3_2_1
    vocoder_8_240_2_1_2_1)
# The large synthetic voice of the benchmarks: networks of about 5 M weights.
set(VOXTREL_LARGE_SYNTHETIC_VOICE_MODELS
    linearmlp_1_3_1024_1_3_0i0_1i1_2i2
    linearmlp_512_6_1024_3_6_0i0_1n1_1b1_3b6_4n1_4b1_5b4
    linearmlp_512_12_1024_3_83_59b1_60b1_61b1_62b1_63b1_64b1_65b1_66b1_67b1_68b1_69b1
    linear_1_2_8_0b4_1b4_2b4_0i0w10_1i0w10_2i0w10_3b1_4b1_5b1_6b12_6i0w30_7b4)
