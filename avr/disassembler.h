// One line of AVR assembler for the instruction at a program address, with the map file's names.
#pragma once
#include <cstddef>
#include <cstdint>

namespace avr {

class AVR;

// Writes the instruction at the word address (cut to the buffer, always terminated) and advances
// the address past it: by 2 for JMP, CALL, LDS and STS, else by 1, modulo the program memory. A
// word the core does not execute gives an empty text and advances by 1; an address beyond the
// program memory gives an empty text and stays.
void Disassemble(const AVR& avr, uint32_t& address, char* buffer, size_t size);

}  // namespace avr
