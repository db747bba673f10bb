# The tags at the end of a file (APE tag, ID3v1 record), shared by the containers that keep them there: this folder's files, named one by one
# (tag_writer/containers/CMakeLists.txt takes them in).
set(folder_sources
  end_tags.cpp
  end_tags.h
  end_tags_writer.cpp
  end_tags_writer.h
)
