/* The two outside device libraries a terminal loads at run time, as the program calls them and as
 * a library (real or simulated) exports them: the POS device library of a terminal with an
 * integrated device controller, and the USB cash-drawer library. Plain C, so that a library can be
 * built from this header alone. Every entry is exported under its plain name. */
#ifndef POS_SHELL_DEVICES_POS_DEVICE_LIBRARY_H
#define POS_SHELL_DEVICES_POS_DEVICE_LIBRARY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- POS device library ------------------------------------------------------------------- */

/* One named parameter of a call: a name and a pointer-sized value. */
typedef struct PosParam {
    const char* name;
    intptr_t value;
} PosParam;

/* Where the library sends its events. The "queueHandle" parameter of PosInitialize and PosOpen
 * carries a pointer to one of these (as its value). The library may call post from any thread; the
 * program hands the event to its device window, which handles it on the window thread. */
typedef struct PosEventSink {
    void (*post)(struct PosEventSink* self, uint32_t message, uintptr_t wparam, intptr_t lparam);
} PosEventSink;

/* The events, with the parameters packed byte by byte from the low end:
 * - device on line: wparam bytes 0-3 = type, device number, port, slot; lparam byte 0 = subtype;
 * - device off line: wparam byte 0 = type;
 * - card data waiting: wparam byte 0 = device number; lparam low 16 bits = bytes available. */
#define POS_MSG_DEVICE_ONLINE 0x420Du
#define POS_MSG_DEVICE_OFFLINE 0x420Cu
#define POS_MSG_MSR_DATA 0x4203u

/* Device types of the on-line and off-line events. */
#define POS_DEV_DISPLAY 2
#define POS_DEV_PRINTER 3
#define POS_DEV_SCANNER 4
#define POS_DEV_MSR 5
#define POS_DEV_DRAWER 6
#define POS_DEV_ALARM 7
#define POS_DEV_NVRAM 8
#define POS_DEV_KEYBOARD 9
#define POS_DEV_RS232 10
#define POS_DEV_SCALE 11
#define POS_DEV_POWER 12
#define POS_DEV_TOUCH 13

/* Control codes of PosIOCtl. */
#define POS_IOCTL_CLAIM 301
#define POS_IOCTL_LOCK 303
#define POS_IOCTL_RELEASE 304
#define POS_IOCTL_SET_PROPERTY 305
#define POS_IOCTL_UNLOCK 306

/* The error number when the library or one of its entries is missing. */
#define POS_ERR_NO_LIBRARY 337

/* Card data read by PosRead: records one after the other, each a 32-bit track id (1 = track 1,
 * 2 = track 2, 4 = track 3), 16 bits not used, a 16-bit byte count, then that many bytes (track 1
 * bytes are the character less 0x20, track 2 and 3 bytes the character less 0x30). Integers are
 * little-endian. */
#define POS_CARD_DATA_SIZE 256

/* Negative results are errors; PosErrno then gives the error number. */
typedef int (*PosInitializeFn)(const char* application, const char* vendor, int reserved1, int reserved2,
                               const PosParam* params, int count);
typedef int (*PosOpenFn)(const char* display_name, const char* device_class, const PosParam* params, int count);
typedef int (*PosIOCtlFn)(int handle, int code, const PosParam* params, int count);
typedef int (*PosReadFn)(int handle, void* buffer, int size);
typedef int (*PosWriteFn)(int handle, const void* buffer, int size);
typedef int (*PosVersionFn)(int handle, char* buffer, int size);
typedef int (*PosCloseFn)(int handle);
typedef int (*PosErrnoFn)(void);
typedef int (*PosTermFn)(void);

/* ---- USB cash-drawer library -------------------------------------------------------------- */

typedef int (*UsbOpenDrawerFn)(int handle);          /* 2 or 3: the drawer opened */
typedef int (*UsbGetDrawerStatusFn)(int handle);     /* 2: the drawer stands open */
typedef int (*UsbReleaseDrawerHandleFn)(int handle); /* not looked at */
typedef int (*UsbGetDrawerHandleFn)(int number);     /* drawer 0 or 1; 0: none */

#ifdef __cplusplus
}
#endif

#endif
