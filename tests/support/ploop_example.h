// The example scheme examples/ploop.dalv, made by the project's own code: a P-loop
// K/(s(s+1)) with the input point "in" and the output point "out", K = 0.1.
#pragma once
#include <string>

class BlockHarness;

// The source feeds "in" and the subtractor; the subtractor's error goes through the gain "K",
// an integral and a lag 1/(s+1) to "out" and back to the subtractor.
void BuildPLoopExample(BlockHarness& h);
// examples/ploop.dalv.
std::u16string PLoopExamplePath();
