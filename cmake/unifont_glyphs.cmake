# Turns the part of Unifont's .hex file that code page 437 draws from (Latin, Greek, the
# arrows, the mathematical signs, the box and block shapes and the card suits) into a C++
# table, so the program carries its glyphs and reads no font when it runs. The renderer
# picks the 256 glyphs from it, and refuses to compile when one is missing.
#   cmake -DINPUT=unifont.hex -DOUTPUT=unifont_glyphs.h -P unifont_glyphs.cmake
file(STRINGS ${INPUT} glyphs REGEX "^(00|0[1-3]|2[0-6])[0-9A-F][0-9A-F]:")
list(SORT glyphs)  # by code point, as the renderer looks them up

set(text "// Made by cmake/unifont_glyphs.cmake from ${INPUT}.\n#pragma once\n\n")
string(APPEND text "#include \"platform/pixels/cp437_font.h\"\n\nnamespace nova {\n\n")
string(APPEND text "inline constexpr UnifontGlyph kUnifontGlyphs[] = {\n")
foreach(line IN LISTS glyphs)
  string(REGEX MATCH "^([0-9A-F]+):([0-9A-F]+)$" whole "${line}")
  set(point ${CMAKE_MATCH_1})
  set(bitmap ${CMAKE_MATCH_2})
  string(LENGTH "${bitmap}" digits)
  if(digits EQUAL 32)
    set(wide false)
    set(row "([0-9A-F][0-9A-F])")
  elseif(digits EQUAL 64)
    set(wide true)
    set(row "([0-9A-F][0-9A-F][0-9A-F][0-9A-F])")
  else()
    message(FATAL_ERROR "${INPUT}: the line of U+${point} is not a glyph")
  endif()
  string(REGEX REPLACE "${row}" "0x\\1," rows "${bitmap}")
  string(APPEND text "    {0x${point}, ${wide}, {${rows}}},\n")
endforeach()
string(APPEND text "};\n\n}  // namespace nova\n")
file(WRITE ${OUTPUT} "${text}")
