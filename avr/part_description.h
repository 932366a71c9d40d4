// Part descriptions: the pull reader over XML text, the walk that fills an AVR with package pins,
// memory sizes, interrupt vectors and I/O modules, the module factory and register resolution.
//
// The reader works on one zero-terminated text and a cursor into it that every operation moves
// forward. Attributes are never read; tags named "?..." or "!..." are passed over; quoted strings
// are skipped whole while scanning for "<" or ">"; an unterminated quote, comment or tag ends at
// the terminating zero.
#pragma once
#include <cstddef>
#include <cstdint>

namespace avr {

class AVR;
class IO_Module;

// Moves to the next tag that is not passed over and copies its name (cut to length - 1) into the
// buffer; the cursor stops right after the name. False at the end of the text.
bool XmlNextTag(const char*& cursor, char* buffer, int length);
// Whether the tag ending at the next ">" from the position ends with "/>"; a tag that a "<"
// (outside quotes) comes before its ">" is not empty.
bool XmlIsEmptyElement(const char* position);
// Moves past the current tag's ">" and copies the element text (white space trimmed, entities
// replaced, cut to length - 1) into the buffer; the cursor stays at the "<" that ends the text.
char* XmlReadText(const char*& cursor, char* buffer, int length);
// Replaces &quot; &lt; &gt; and &amp; (in that order) in place.
void XmlDecodeEntities(char* text, int length);
// The element text as a number: hexadecimal after "0x" or "$", else decimal (leading digits; none
// gives 0); `fallback` when it does not fit in int32.
int32_t XmlReadInt(const char*& cursor, int32_t fallback);
// When the current element (the cursor right after its name) is not empty, passes over its
// children through its closing tag; false when the text ends before that tag.
bool XmlSkipElement(const char*& cursor);
// Whether the text's first element is the part element (PART), complete: empty, or closed by its
// own closing tag with every element inside it closed by a tag of its own name. Any other first
// element is not a part description.
bool HoldsCompletePart(const char* text);

// The walk over the text from the cursor (the AVR is filled, not cleared first).
void LoadPartDescription(AVR& avr, const char*& cursor);
// Clears what a previous description set (AVR::ClearPartDescription) and reads the bytes; a zero
// byte ends the text.
void LoadPartDescriptionText(AVR& avr, const char* text, size_t length);

// The module of the ID (ports, the converter, USARTs, external interrupts and, by the ID child of a
// TIMER_COUNTER_n element, the timers), configured by the caller; pushed
// at the head of the owner's list. Null for an unknown ID.
IO_Module* CreateIoModule(AVR& avr, const char* id);

// Reads a register element (cursor right after its name) through its closing tag: its byte in
// the owner's data space (IO_ADDR + 0x20 wins over MEM_ADDR), or null when it gives neither.
uint8_t* ResolveRegister(IO_Module* module, const char*& cursor);
// As ResolveRegister for the low byte of a 16-bit register: also null at data address 0xFFFF,
// whose high byte would lie outside the data space.
uint8_t* ResolveRegister16(IO_Module* module, const char*& cursor);
// Data address of a register pointer that ResolveRegister gave.
uint16_t RegisterAddress(const AVR& avr, const uint8_t* reg);

}  // namespace avr
