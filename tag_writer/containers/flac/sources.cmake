# FLAC: this folder's files, named one by one
# (tag_writer/containers/CMakeLists.txt takes them in).
set(folder_sources
  flac_file.cpp
  flac_file.h
  flac_row.cpp
  flac_row.h
  flac_writer.cpp
  flac_writer.h
)
