# Keeps the part of Unifont's .hex file that code page 437 draws from (Latin, Greek, the
# arrows, the mathematical signs, the box and block shapes and the card suits), so the page
# downloads about 100 KB of font instead of 4 MB. The renderer still checks that all 256
# glyphs are there.
#   cmake -DINPUT=unifont.hex -DOUTPUT=subset.hex -P font_subset.cmake
file(STRINGS ${INPUT} glyphs REGEX "^(00|0[1-3]|2[0-6])[0-9A-F][0-9A-F]:")
list(JOIN glyphs "\n" text)
file(WRITE ${OUTPUT} "${text}\n")
