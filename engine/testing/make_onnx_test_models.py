#!/usr/bin/python3
"""Writes tiny ONNX models with fixed weights whose outputs tests can compute exactly.

Usage: make_onnx_test_models.py OUTPUT_FOLDER NAME...

Each NAME describes its model and becomes OUTPUT_FOLDER/NAME.onnx. Every tensor is float32; X is
the input, Y the output, shapes are row-major and one row is one frame.

  double_R_C              X[R,C] -> Y[R,C] = 2 X
  scalar                  X[] -> Y[] = X + 1                            (a tensor without dimensions)
  symbolic_C              X[N,C] -> Y[N,C] = X                          (N is not fixed)
  naninf_R_C              X[R,C] -> Y = X / 0                           (+-Inf, NaN where X is 0)
  affine_S_I_O            X[S,I] -> Y[t,o] = sum_i (i + 1) X[t,i] + o   (FFNN, DURNN, context networks)
  conv_S_I_O              X[S,I] -> Y[t,o] = sum_c (X[t-1,c] + 2 X[t,c] + X[t+1,c]) + o,
                          rows outside [0,S) read as 0                   (CNN1, CNN2)
  vocoder_S_P_F_D_L_R     inputs SAMPLES[S*P*D] then FRAMES[S,F] -> Y[(S-L-R)*P]:
                          Y[k] = SAMPLES[(L*P + k)*D] + 10 FRAMES[L + k/P, 0]
                          (segment S frames, P samples per frame, frame feature dimension F,
                          sample feature dimension D >= 1, margins L and R)
  reshape_C_O             X[C] -> Y[O], X reshaped to O elements: it loads, and every run fails
                          unless O = C
  mlp_S_I_H_N_O           X[S,I] -> N hidden ReLU layers of H, then O outputs; weights drawn
                          from a fixed seed (for benchmarks, not exact checks)
  linear_S_I_O_TERM...    X[S,I] -> Y[t,o] = sum_i W[i,o] X[t,i] + B[o], all zero but the terms:
                          <o>i<i> W[i,o] = 1, <o>n<i> W[i,o] = -1, <o>i<i>w<v> W[i,o] = v,
                          <o>b<v> B[o] = v; a value v is digits with p for the point and a leading
                          m for minus (m2p5 is -2.5). A network of the synthetic test voice.
  linearmlp_S_I_H_N_O_TERM...
                          an mlp_S_I_H_N_O whose outputs are added to those of linear_S_I_O_TERM...
                          scaled by 1/1000: the linear part's values with the cost of a large network
"""

import os
import re
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 13


def constant(name, values):
    return numpy_helper.from_array(np.asarray(values, dtype=np.float32), name)


def int64s(name, values):
    return numpy_helper.from_array(np.asarray(values, dtype=np.int64), name)


def value(name, shape):
    return helper.make_tensor_value_info(name, TensorProto.FLOAT, shape)


def model(name, nodes, inputs, outputs, initializers):
    graph = helper.make_graph(nodes, name, inputs, outputs, initializers)
    result = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)], producer_name="voxtrel-tests")
    result.ir_version = 7
    onnx.checker.check_model(result)
    return result


def double(rows, columns):
    return model("double", [helper.make_node("Mul", ["X", "two"], ["Y"])],
                 [value("X", [rows, columns])], [value("Y", [rows, columns])], [constant("two", 2.0)])


def scalar():
    return model("scalar", [helper.make_node("Add", ["X", "one"], ["Y"])],
                 [value("X", [])], [value("Y", [])], [constant("one", 1.0)])


def symbolic(columns):
    return model("symbolic", [helper.make_node("Identity", ["X"], ["Y"])],
                 [value("X", ["N", columns])], [value("Y", ["N", columns])], [])


def naninf(rows, columns):
    return model("naninf", [helper.make_node("Div", ["X", "zero"], ["Y"])],
                 [value("X", [rows, columns])], [value("Y", [rows, columns])], [constant("zero", 0.0)])


def affine(frames, inputs, outputs):
    weights = np.repeat(np.arange(1, inputs + 1, dtype=np.float32)[:, None], outputs, axis=1)
    bias = np.arange(outputs, dtype=np.float32)
    nodes = [helper.make_node("MatMul", ["X", "W"], ["XW"]), helper.make_node("Add", ["XW", "B"], ["Y"])]
    return model("affine", nodes, [value("X", [frames, inputs])], [value("Y", [frames, outputs])],
                 [constant("W", weights), constant("B", bias)])


def conv(frames, inputs, outputs):
    kernel = np.tile(np.asarray([1.0, 2.0, 1.0], dtype=np.float32), (outputs, inputs, 1))
    bias = np.arange(outputs, dtype=np.float32)
    nodes = [
        helper.make_node("Transpose", ["X"], ["XT"], perm=[1, 0]),
        helper.make_node("Unsqueeze", ["XT", "axis0"], ["XB"]),
        helper.make_node("Conv", ["XB", "W", "B"], ["YB"], kernel_shape=[3], pads=[1, 1]),
        helper.make_node("Squeeze", ["YB", "axis0"], ["YT"]),
        helper.make_node("Transpose", ["YT"], ["Y"], perm=[1, 0]),
    ]
    return model("conv", nodes, [value("X", [frames, inputs])], [value("Y", [frames, outputs])],
                 [constant("W", kernel), constant("B", bias), int64s("axis0", [0])])


def vocoder(frames, period, frame_dim, sample_dim, left, right):
    kept = frames - left - right
    nodes = [
        helper.make_node("Reshape", ["SAMPLES", "sample_rows"], ["S2"]),
        helper.make_node("Slice", ["S2", "s_starts", "s_ends"], ["S3"]),
        helper.make_node("Reshape", ["S3", "flat"], ["SF"]),
        helper.make_node("Slice", ["FRAMES", "f_starts", "f_ends"], ["F2"]),
        helper.make_node("Expand", ["F2", "spread"], ["F3"]),
        helper.make_node("Reshape", ["F3", "flat"], ["F4"]),
        helper.make_node("Mul", ["F4", "ten"], ["F5"]),
        helper.make_node("Add", ["SF", "F5"], ["Y"]),
    ]
    initializers = [
        int64s("sample_rows", [frames * period, sample_dim]),
        int64s("s_starts", [left * period, 0]),
        int64s("s_ends", [(frames - right) * period, 1]),
        int64s("flat", [kept * period]),
        int64s("f_starts", [left, 0]),
        int64s("f_ends", [frames - right, 1]),
        int64s("spread", [kept, period]),
        constant("ten", 10.0),
    ]
    return model("vocoder", nodes, [value("SAMPLES", [frames * period * sample_dim]),
                                    value("FRAMES", [frames, frame_dim])],
                 [value("Y", [kept * period])], initializers)


def reshape(inputs, outputs):
    return model("reshape", [helper.make_node("Reshape", ["X", "shape"], ["Y"])],
                 [value("X", [inputs])], [value("Y", [outputs])], [int64s("shape", [outputs])])


def mlp(frames, inputs, hidden, layers, outputs):
    generator = np.random.default_rng(20)
    widths = [inputs] + [hidden] * layers + [outputs]
    nodes, initializers, current = [], [], "X"
    for n in range(len(widths) - 1):
        scale = 1.0 / np.sqrt(widths[n])
        initializers.append(constant(f"W{n}", generator.uniform(-scale, scale, (widths[n], widths[n + 1]))))
        initializers.append(constant(f"B{n}", generator.uniform(-0.1, 0.1, widths[n + 1])))
        last = n == len(widths) - 2
        nodes.append(helper.make_node("MatMul", [current, f"W{n}"], [f"M{n}"]))
        nodes.append(helper.make_node("Add", [f"M{n}", f"B{n}"], ["Y" if last else f"A{n}"]))
        if not last:
            nodes.append(helper.make_node("Relu", [f"A{n}"], [f"H{n}"]))
            current = f"H{n}"
    return model("mlp", nodes, [value("X", [frames, inputs])], [value("Y", [frames, outputs])], initializers)


LINEAR_TERM = re.compile(r"^(\d+)(?:([in])(\d+)(?:w(m?\d+(?:p\d+)?))?|b(m?\d+(?:p\d+)?))$")


def term_value(text):
    return float(text.replace("m", "-").replace("p", "."))


def linear_weights(inputs, outputs, terms):
    weights = np.zeros((inputs, outputs), dtype=np.float32)
    bias = np.zeros(outputs, dtype=np.float32)
    for term in terms:
        match = LINEAR_TERM.match(term)
        if match is None:
            raise SystemExit(f"bad linear term {term!r}")
        out, sign, column, weight, constant_value = match.groups()
        out = int(out)
        if out >= outputs or (column is not None and int(column) >= inputs):
            raise SystemExit(f"linear term {term!r} lies outside {inputs} inputs and {outputs} outputs")
        if constant_value is not None:
            bias[out] = term_value(constant_value)
        else:
            value = term_value(weight) if weight is not None else 1.0
            weights[int(column), out] = -value if sign == "n" else value
    return weights, bias


def linear(frames, inputs, outputs, *terms):
    weights, bias = linear_weights(inputs, outputs, terms)
    nodes = [helper.make_node("MatMul", ["X", "W"], ["XW"]), helper.make_node("Add", ["XW", "B"], ["Y"])]
    return model("linear", nodes, [value("X", [frames, inputs])], [value("Y", [frames, outputs])],
                 [constant("W", weights), constant("B", bias)])


def linearmlp(frames, inputs, hidden, layers, outputs, *terms):
    network = mlp(frames, inputs, hidden, layers, outputs).graph
    weights, bias = linear_weights(inputs, outputs, terms)
    nodes = list(network.node)
    nodes[-1].output[0] = "MLP"
    nodes += [helper.make_node("Mul", ["MLP", "thousandth"], ["SMALL"]),
              helper.make_node("MatMul", ["X", "LW"], ["LXW"]),
              helper.make_node("Add", ["LXW", "LB"], ["LIN"]),
              helper.make_node("Add", ["LIN", "SMALL"], ["Y"])]
    initializers = list(network.initializer) + [constant("thousandth", 0.001), constant("LW", weights),
                                                constant("LB", bias)]
    return model("linearmlp", nodes, [value("X", [frames, inputs])], [value("Y", [frames, outputs])], initializers)


FAMILIES = {
    "double": (double, 2),
    "scalar": (scalar, 0),
    "symbolic": (symbolic, 1),
    "naninf": (naninf, 2),
    "affine": (affine, 3),
    "conv": (conv, 3),
    "vocoder": (vocoder, 6),
    "reshape": (reshape, 2),
    "mlp": (mlp, 5),
    "linear": (linear, 3),
    "linearmlp": (linearmlp, 5),
}


def build(name):
    family, *numbers = name.split("_")
    if family not in FAMILIES:
        raise SystemExit(f"unknown test model family in {name!r}")
    function, count = FAMILIES[family]
    # The linear families take terms after their numbers.
    terms = numbers[count:] if family in ("linear", "linearmlp") else []
    numbers = numbers[:count] if terms else numbers
    if len(numbers) != count or not all(n.isdigit() for n in numbers):
        raise SystemExit(f"{name!r} needs {count} numbers after {family!r}")
    return function(*map(int, numbers), *terms)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in sys.argv[2:]:
        path = os.path.join(folder, name + ".onnx")
        with open(path + ".part", "wb") as file:
            file.write(build(name).SerializeToString())
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
