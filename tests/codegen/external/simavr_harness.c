/* Runs a generated AVR controller in simavr: InitControl once, then Control once for every input
   (a signed number a line on stdin) with the input in r16 (r16:r17 when the width is 16); prints
   the signed output after each call. The program carries two stubs at fixed addresses that set the
   stack, call the routine and stop the core (cli; sleep). Usage: harness file.hex 8|16 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <simavr/sim_avr.h>
#include <simavr/sim_hex.h>

enum { kInitStub = 0x3E00, kControlStub = 0x3E10, kMaxCycles = 1000000 };

static int Call(avr_t* avr, uint32_t stub) {
  avr->pc = stub * 2;
  avr->state = cpu_Running;
  for (long i = 0; i < kMaxCycles; ++i) {
    int state = avr_run(avr);
    if (state == cpu_Done) return 1;
    if (state == cpu_Crashed) return 0;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int wide = atoi(argv[2]) == 16;
  ihex_chunk_p chunks = NULL;
  const int count = read_ihex_chunks(argv[1], &chunks);
  if (count <= 0) return 3;
  avr_t* avr = avr_make_mcu_by_name("atmega328p");
  if (!avr) return 4;
  avr_init(avr);
  avr->log = LOG_NONE;
  /* The program and the stubs are separate chunks of the flash. */
  for (int i = 0; i < count; ++i) avr_loadcode(avr, chunks[i].data, chunks[i].size, chunks[i].baseaddr);
  if (!Call(avr, kInitStub)) return 5;
  long x;
  while (scanf("%ld", &x) == 1) {
    avr->data[16] = (uint8_t)(x & 0xFF);
    if (wide) avr->data[17] = (uint8_t)((x >> 8) & 0xFF);
    if (!Call(avr, kControlStub)) return 6;
    if (wide)
      printf("%d\n", (int16_t)(avr->data[16] | (avr->data[17] << 8)));
    else
      printf("%d\n", (int8_t)avr->data[16]);
  }
  return 0;
}
