/* The little of iconv that ZBar's QR decoder uses (into UTF-8 from UTF-8, Latin-1, Shift JIS and
 * Big5), on Windows' own code pages, since MinGW has no iconv. */
#ifndef CALVETRA_ICONV_H
#define CALVETRA_ICONV_H
#include <stddef.h>

typedef void *iconv_t;
iconv_t iconv_open(const char *to, const char *from);
size_t iconv(iconv_t cd, char **in, size_t *inLeft, char **out, size_t *outLeft);
int iconv_close(iconv_t cd);
#endif
