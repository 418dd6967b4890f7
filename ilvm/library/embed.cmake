# Writes a C++ file holding the bytes of INPUT as ilvm::kLibraryImage (empty
# when INPUT is not given): the library assembly every domain loads.
set(bytes "0")
set(size 0)
if(INPUT)
  file(READ ${INPUT} hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
endif()
file(WRITE ${OUTPUT}.tmp "// Generated from the library's C# sources; do not edit.\n#include \"ilvm/runtime/library_image.h\"\n\nnamespace ilvm {\nconst unsigned char kLibraryImage[] = {\n${bytes}};\nconst size_t kLibraryImageSize = ${size};\n}  // namespace ilvm\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
