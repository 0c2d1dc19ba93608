/*
 * Sets or reads a terminal's baud rate as a plain number through the termios2 ioctls; each failure
 * returns that ioctl's errno.
 */
#include "instrument/SerialSpeed.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

int setSerialSpeed(int fd, uint32_t baud)
{
    struct termios2 tio { };
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    // BOTHER in both the output and input speed fields makes the kernel take c_ospeed and c_ispeed
    // as given.
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    if (ioctl(fd, TCSETS2, &tio) != 0)
        return errno;
    return 0;
}

int getSerialSpeed(int fd, uint32_t* baud)
{
    struct termios2 tio { };
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    *baud = tio.c_ospeed;
    return 0;
}
