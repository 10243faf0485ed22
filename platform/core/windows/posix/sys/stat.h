// The system header, then what the program's POSIX calls need on Windows (PosixCalls.h).
#ifdef VARNELIO_POSIX_WRAPPING
#include_next <sys/stat.h>
#else
#define VARNELIO_POSIX_WRAPPING
#include_next <sys/stat.h>
#undef VARNELIO_POSIX_WRAPPING
#include "../../PosixCalls.h"
#endif
