# mf_warnings: the warning flags every target of the project builds with.
add_library(mf_warnings INTERFACE)
if(MSVC)
  target_compile_options(mf_warnings INTERFACE /W4 $<$<BOOL:${MF_WERROR}>:/WX>)
else()
  target_compile_options(mf_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow
    $<$<COMPILE_LANGUAGE:CXX>:-Wconversion -Wsign-conversion>
    $<$<BOOL:${MF_WERROR}>:-Werror>)
endif()
