#include "iconv.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* A converter is the code page it reads, stored in the handle itself. */
iconv_t iconv_open(const char *to, const char *from)
{
    UINT page = 0;
    if (_stricmp(to, "UTF-8") != 0)
        page = 0;
    else if (_stricmp(from, "UTF-8") == 0)
        page = CP_UTF8;
    else if (_stricmp(from, "ISO8859-1") == 0 || _stricmp(from, "ISO-8859-1") == 0)
        page = 28591;
    else if (_stricmp(from, "SJIS") == 0 || _stricmp(from, "SHIFT_JIS") == 0)
        page = 932;
    else if (_stricmp(from, "BIG-5") == 0 || _stricmp(from, "BIG5") == 0)
        page = 950;
    if (page == 0) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    return (iconv_t)(size_t)page;
}

/* Converts the whole input at once, as ZBar asks; a byte sequence the code page does not know is
 * EILSEQ, so ZBar tries its next guess. */
size_t iconv(iconv_t cd, char **in, size_t *inLeft, char **out, size_t *outLeft)
{
    if (in == NULL || *in == NULL || *inLeft == 0)
        return 0;
    const UINT page = (UINT)(size_t)cd;
    const int wide = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, *in, (int)*inLeft, NULL, 0);
    if (wide <= 0) {
        errno = EILSEQ;
        return (size_t)-1;
    }
    WCHAR *buffer = malloc(sizeof(WCHAR) * (size_t)wide);
    if (buffer == NULL) {
        errno = ENOMEM;
        return (size_t)-1;
    }
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, *in, (int)*inLeft, buffer, wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, wide, NULL, 0, NULL, NULL);
    if (bytes <= 0 || (size_t)bytes > *outLeft) {
        free(buffer);
        errno = E2BIG;
        return (size_t)-1;
    }
    WideCharToMultiByte(CP_UTF8, 0, buffer, wide, *out, bytes, NULL, NULL);
    free(buffer);
    *in += *inLeft;
    *inLeft = 0;
    *out += bytes;
    *outLeft -= (size_t)bytes;
    return 0;
}

int iconv_close(iconv_t cd)
{
    (void)cd;
    return 0;
}
