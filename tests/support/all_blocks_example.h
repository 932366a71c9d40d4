// The example scheme examples/all_blocks.dalv, made by the project's own code: one block of every
// standard class, a view point, a junction, a comment and a macro with an input and an output
// port, then the variants that change the pictures and the two UART ends, laid out in rows.
#pragma once
#include <string>

class BlockHarness;

// Builds the example into the harness's scheme (ids 1..n in list order, as a load leaves them).
void BuildAllBlocksExample(BlockHarness& h);
// examples/all_blocks.dalv.
std::u16string AllBlocksExamplePath();
