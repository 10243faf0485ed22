// The system header, then what the program's POSIX calls need on Windows (PosixCalls.h).
#ifdef VARNELIO_POSIX_WRAPPING
#include_next <fcntl.h>
#else
#define VARNELIO_POSIX_WRAPPING
#include_next <fcntl.h>
#undef VARNELIO_POSIX_WRAPPING
#include "../PosixCalls.h"
#endif
