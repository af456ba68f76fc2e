# Writes a C++ file that hands every shader source file to the shader
# registry at static initialisation. Run by nh_embed_shaders at build time:
#   cmake -DOUT=file.cpp -DSOURCES="a.shader|b.shader" -P EmbedShaders.cmake
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(body "// Generated from the .shader files; do not edit.\n#include \"engine/render/Shader.h\"\n\nnamespace {\n")
set(i 0)
foreach(src ${SOURCES})
  file(READ ${src} text)
  get_filename_component(fname ${src} NAME)
  string(APPEND body "const bool embedded${i} = (engine::Shader::AddEmbeddedSource(\"${fname}\", R\"nhshader(${text})nhshader\"), true);\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND body "}  // namespace\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
