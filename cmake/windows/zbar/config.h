/* What ZBar's configure would find when building its image scanner for Windows. */
#define ENABLE_EAN 1
#define ENABLE_DATABAR 1
#define ENABLE_CODE128 1
#define ENABLE_CODE93 1
#define ENABLE_CODE39 1
#define ENABLE_CODABAR 1
#define ENABLE_I25 1
#define ENABLE_QRCODE 1
#define HAVE_ERRNO_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_SYS_TIME_H 1
#define HAVE_UNISTD_H 1
#define ICONV_CONST
#define ZBAR_VERSION_MAJOR 0
#define ZBAR_VERSION_MINOR 23
#define ZBAR_VERSION_PATCH 92
#define VERSION "0.23.92"
#define PACKAGE_VERSION VERSION
#define NO_STATS 1
