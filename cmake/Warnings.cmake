# Shared compile settings for every target of the project.
add_library(orvane_warnings INTERFACE)
if(MSVC)
  target_compile_options(orvane_warnings INTERFACE /W4 /permissive- /utf-8)
else()
  # -ffp-contract=off: a fused multiply-add would skip a rounding step that the battle results depend on.
  target_compile_options(orvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                   -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wno-missing-field-initializers
                                                   -ffp-contract=off)
endif()
target_compile_definitions(orvane_warnings INTERFACE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
