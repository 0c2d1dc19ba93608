#pragma once
// Serial speeds that have no Bxxx constant (256000 baud), set through the kernel's termios2.
// Kept apart because <asm/termbits.h> cannot be included beside <termios.h>.

#include <cstdint>

// Sets input and output speed of the open terminal fd to `baud`. Returns 0 or errno.
int setSerialSpeed(int fd, uint32_t baud);

// Reads the output speed of the open terminal fd into *baud. Returns 0 or errno.
int getSerialSpeed(int fd, uint32_t* baud);
