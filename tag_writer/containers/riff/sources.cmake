# WAV (RIFF) and AIFF (FORM): this folder's files, named one by one
# (tag_writer/containers/CMakeLists.txt takes them in).
set(folder_sources
  aiff_file.cpp
  aiff_file.h
  riff_file.cpp
  riff_file.h
  riff_rows.cpp
  riff_rows.h
  riff_writer.cpp
  riff_writer.h
)
