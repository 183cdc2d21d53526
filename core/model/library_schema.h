// The object-store schema of a session's library: "Song" records (key "id",
// to-one "playlist") and "Playlist" records (key "id", to-many "songs").
// Only the key and the relationship are declared; every other value is
// read and written by name.
#ifndef TULK_CORE_MODEL_LIBRARY_SCHEMA_H_
#define TULK_CORE_MODEL_LIBRARY_SCHEMA_H_

#include "core/store/entity_description.h"

namespace Tulk {

Base::EntityDescription songEntityDescription();
Base::EntityDescription playlistEntityDescription();

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_LIBRARY_SCHEMA_H_
