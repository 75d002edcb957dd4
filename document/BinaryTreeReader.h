#pragma once
// Reads a property tree from the bytes juce::ValueTree::writeToStream writes, without trusting them: a
// child, property or array count that the remaining bytes cannot hold is refused before anything is
// stored, nesting deeper than 64 levels is refused, and no read goes past the given bytes, so the
// work and memory are bounded by the input's size. Names and texts must be well-formed UTF-8 (JUCE
// writes nothing else, and cannot write anything else back). Bytes after the tree are ignored, and
// `used` (when given) receives how many bytes the tree took, so that a caller can refuse them. Any
// thread.

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

inline constexpr int kMaxBinaryTreeDepth = 64;

// The tree, or an invalid tree when the bytes are refused (truncated, corrupt, too deep).
juce::ValueTree readBinaryTree(const void* data, size_t size, size_t* used = nullptr);
