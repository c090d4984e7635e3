# Warnings and sanitizers shared by every target of the project.
add_library(calvetra_compile_options INTERFACE)
target_compile_options(calvetra_compile_options INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(calvetra_compile_options INTERFACE
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
)
if(CALVETRA_WERROR)
    target_compile_options(calvetra_compile_options INTERFACE -Werror)
endif()
if(CALVETRA_SANITIZE)
    set(_calvetra_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(calvetra_compile_options INTERFACE ${_calvetra_san})
    target_link_options(calvetra_compile_options INTERFACE ${_calvetra_san})
endif()
if(WIN32)
    # windows.h without its min and max macros, and with the wide-character API.
    target_compile_definitions(calvetra_compile_options INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
endif()
